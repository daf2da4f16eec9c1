#include "nodes/grouping/SnLOD.h"

#include <cstring>

#include "render/GBBoxTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT(SnLOD, SnChildNode)
SN_NODE_IMPLEMENT(SnLODX3D, SnGroup)

SnNode* SnLODLevels::eval(const SnMFNode& levels, int currentLevel)
{
    return currentLevel >= 0 ? levels.get1(currentLevel) : nullptr;
}

int SnLODLevels::traverse(const SnMFNode& levels, GTraversal& t)
{
    if (!t.traverseAll) {
        SnNode* first = levels.get1(0);
        return first ? first->Traverse(t) : 0;
    }
    int result = 0;
    for (int i = 0; i < levels.getNum(); i++)
        if (SnNode* child = levels.get1(i))
            result = child->Traverse(t);
    return result;
}

SnLOD::SnLOD()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("level", level, SnFieldKindExposedField);
    r.field("center", center, SnFieldKindField);
    r.field("range", range, SnFieldKindField);
    addMetadataField(r);
    setFlags(SnGroupingNode::standardNode);
}

int SnLOD::Do(GTraversal& t)
{
    return SnLODLevels::traverse(level, t);
}

int SnLOD::Do(GBBoxTraversal& t)
{
    int result = 0;
    for (int i = 0; i < level.getNum(); i++)
        if (SnNode* child = level.get1(i))
            result = child->Traverse(t);
    return result;
}

int SnLOD::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    here.field = &level;
    int result = 0;
    if (t.traverseAll) {
        for (int i = 0; i < level.getNum(); i++) {
            here.index = i;
            if (SnNode* child = level.get1(i))
                result = child->Traverse(t);
        }
    } else if (SnNode* child = SnLODLevels::eval(level, currentLevel)) {
        here.index = currentLevel;
        result = child->Traverse(t);
    }
    t.currentPath = here.next;
    return result;
}

SnField* SnLOD::getField(const char* name) const
{
    SnField* field = SnChildNode::getField(name);
    if (!field && name && std::strcmp(name, "children") == 0)
        return const_cast<SnMFNode*>(&level);
    return field;
}

int SnLOD::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnMetadataObject::info))
        return SnNodeMetadata::addChild(child);
    level.append(child);
    level.OnChanged();
    return 1;
}

bool SnLOD::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnChildNode::computeCopyOnInstance(ctx);
}

SnNode* SnLOD::Eval(GTraversal&)
{
    return SnLODLevels::eval(level, currentLevel);
}

int SnLOD::OnChanged()
{
    setRedrawBBox();
    return SnChildNode::OnChanged();
}

SnLODX3D::SnLODX3D() : forceTransitions(false), levelChanged(0)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r, SnFieldEntry::x3dOnly);
    addMetadataField(r);
    r.field("center", center, SnFieldKindExposedField);
    r.field("range", range, SnFieldKindExposedField);
    r.field("forceTransitions", forceTransitions, SnFieldKindExposedField);
    r.field("level", levelChanged, SnFieldKindEventOut);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(true);
}

int SnLODX3D::Do(GTraversal& t)
{
    return SnLODLevels::traverse(children, t);
}

SnNode* SnLODX3D::Eval(GTraversal&)
{
    return SnLODLevels::eval(children, currentLevel);
}
