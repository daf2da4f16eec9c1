#include "nodes/grouping/SnGroup.h"

#include <cstring>

#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnTransform.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnGroup, SnGroupingNode)

SnGroup::SnGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    registerBBoxFields(r);
    addMetadataField(r);
    setStandardNode(true);
}

int SnGroup::Do(GTraversal& t)
{
    return TraverseChildren(t);
}

int SnGroup::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = TraverseChildren(t);
    t.currentPath = here.next;
    return result;
}

int SnGroup::TraverseChildren(GTraversal& t)
{
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    return result;
}

int SnGroup::TraverseChildren(GPathTraversal& t)
{
    GPathElement* here = t.currentPath;
    if (here)
        here->field = &children;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        if (here)
            here->index = i;
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    return result;
}

namespace {

// The sensor and light classes live in libraries above this one; their records are found by
// name (all records exist before main runs), and a class that is not linked matches nothing.
const TypeInfo* findRecord(const char* name)
{
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (std::strcmp(t->name, name) == 0)
            return t;
    return nullptr;
}

}  // namespace

bool SnGroup::declaresBox() const
{
    const Point3<float>& size = bboxSize.getValue();
    return size.x > 0 || size.y > 0 || size.z > 0;
}

void SnGroup::computeStatusFlags(GTraversal& t)
{
    static const TypeInfo* const sensorRecord = findRecord("SnGeometrySensor");
    static const TypeInfo* const lightRecord = findRecord("SnDirectionalLight");
    uint8_t flags = statusComputed | (declaresBox() ? hasDeclaredBox : 0);
    for (int i = 0; i < children.getNum(); i++) {
        SnNode* child = children.get1(i);
        SnNode* node = child ? child->Eval(t) : nullptr;
        if (!node)
            continue;
        if (sensorRecord && node->IsA(sensorRecord))
            flags |= hasGeometrySensor;
        else if (lightRecord && node->IsA(lightRecord))
            flags |= hasDirectionalLight;
    }
    status = flags;
}

int SnGroup::OnFieldChanged(SnField* field)
{
    if (field == &children)
        status &= ~statusComputed;
    else if (field == &bboxSize)
        status = declaresBox() ? (status | hasDeclaredBox) : (status & ~hasDeclaredBox);
    setRedrawBBox();
    return SnNode::OnFieldChanged(field);
}

SnNode* SnGroup::EvalAs(TypeId type, int)
{
    if (Id() == type)
        return this;
    if (type != SnAnchor::info && type != SnTransform::info)
        return nullptr;
    auto* group = static_cast<SnGroup*>(type.New());
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            group->children.append(child);
    return group;
}

int SnGroup::traverseChildrenInLevel(GTraversal& t)
{
    t.level++;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    t.Unwind();
    return result;
}

int SnGroup::traverseChildrenInFrame(GPathTraversal& t, const Matrix& local)
{
    t.level++;
    GPathElement here(this, t.currentPath);
    here.field = &children;
    t.currentPath = &here;
    GMatrixStack::Push(t, local);
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        here.index = i;
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    t.currentPath = here.next;
    t.Unwind();
    return result;
}
