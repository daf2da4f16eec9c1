/*
 * Lets a traversal through to one chosen child, to every child or to none. The rule sits in
 * SnSwitchChoice, and both node classes hand it their own child list and whichChoice. Its eval
 * tells what the node stands for without walking; its two traverse overloads do the walking, one
 * plain and one recording the path. A change of whichChoice asks for a redraw and also reports a
 * structure change.
 */
#include "nodes/grouping/SnSwitch.h"

#include <cstring>

#include "geometry/GRaySelectTraversal.h"
#include "render/GNode.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNodeFieldTypes.h"

SN_NODE_IMPLEMENT(SnSwitch, SnChildNode)
SN_NODE_IMPLEMENT(SnSwitchX3D, SnGroup)

SnNode* SnSwitchChoice::eval(SnNode* self, const SnMFNode& choices, int which)
{
    // Has to come before the sign test, since this value is itself negative and would otherwise
    // select nothing.
    if (which == all)
        return self;
    // With three choices, 1 gives the second entry, while 3 and -2 both give null.
    return which >= 0 ? choices.get1(which) : nullptr;  // get1 is null out of range
}

int SnSwitchChoice::traverse(const SnMFNode& choices, int which, GTraversal& t)
{
    // Stays 0 when nothing is visited; after several children it holds the answer of the last one
    // only.
    int result = 0;
    // The flag overrides the selection: with three entries and whichChoice at 1, a visit-all walk
    // enters 0, 1 and 2, any other walk just 1.
    if (t.traverseAll || which == all) {
        for (int i = 0; i < choices.getNum(); i++)
            if (SnNode* child = choices.get1(i))
                result = child->Traverse(t);
    } else if (SnNode* child = which >= 0 ? choices.get1(which) : nullptr) {
        result = child->Traverse(t);
    }
    return result;
}

int SnSwitchChoice::traverse(SnNode* self, SnMFNode& choices, int which, GPathTraversal& t)
{
    // Pushed before the selection is looked at, so the push and the pop at the end stay paired
    // even when no child is visited.
    GPathElement here(self, t.currentPath);
    t.currentPath = &here;
    int result = 0;
    if (t.traverseAll || which == all) {
        here.field = &choices;
        for (int i = 0; i < choices.getNum(); i++) {
            // Set before the child is traversed, because the walk below sees its path through this
            // element. Null entries are counted too, so the index matches the place in choices.
            here.index = i;
            if (SnNode* child = choices.get1(i))
                result = child->Traverse(t);
        }
    } else if (SnNode* child = which >= 0 ? choices.get1(which) : nullptr) {
        here.field = &choices;
        here.index = which;
        result = child->Traverse(t);
    }
    t.currentPath = here.next;
    return result;
}

SnSwitch::SnSwitch() : whichChoice(-1)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("choice", choice, SnFieldKindExposedField);
    r.field("whichChoice", whichChoice, SnFieldKindExposedField);
    addMetadataField(r);
    setFlags(SnGroupingNode::standardNode);
}

int SnSwitch::Do(GTraversal& t)
{
    return SnSwitchChoice::traverse(choice, whichChoice.getValue(), t);
}

int SnSwitch::Do(GPathTraversal& t)
{
    return SnSwitchChoice::traverse(this, choice, whichChoice.getValue(), t);
}

SnField* SnSwitch::getField(const char* name) const
{
    SnField* field = SnChildNode::getField(name);
    // The field table is asked first, so a real field of that name would win. The cast is needed
    // because this const lookup hands out a writable field.
    if (!field && name && std::strcmp(name, "children") == 0)
        return const_cast<SnMFNode*>(&choice);
    return field;
}

int SnSwitch::addChild(SnNode* child)
{
    if (!child)
        return 0;
    // Tested first, so that a metadata node never becomes an entry here that whichChoice could
    // select.
    if (child->IsA(SnMetadataObject::info))
        return SnNodeMetadata::addChild(child);
    if (!SnFieldTakesNode(this, &choice, child))
        return 0;
    choice.append(child);
    // Notified after the append, so that whoever reacts finds the new child already in the list.
    choice.OnChanged();
    return 1;
}

SnNode* SnSwitch::Eval(GTraversal&)
{
    return Eval(false);
}

SnNode* SnSwitch::Eval(bool all)
{
    return all ? this : SnSwitchChoice::eval(this, choice, whichChoice.getValue());
}

int SnSwitch::OnFieldChanged(SnField* field)
{
    setRedrawBBox();
    if (field == &whichChoice)  // the walks that draw take another way: counted again
        noteStructureChange(this);
    return SnChildNode::OnFieldChanged(field);
}

SnSwitchX3D::SnSwitchX3D() : whichChoice(-1)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r, SnFieldEntry::x3dOnly);
    addMetadataField(r);
    r.field("whichChoice", whichChoice, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(true);
}

int SnSwitchX3D::Do(GTraversal& t)
{
    return SnSwitchChoice::traverse(children, whichChoice.getValue(), t);
}

int SnSwitchX3D::Do(GPathTraversal& t)
{
    return SnSwitchChoice::traverse(this, children, whichChoice.getValue(), t);
}

int SnSwitchX3D::Do(GglRenderTraversal& t)
{
    // Saved before cullDeclaredBox, which can change it, and put back on the culled path as well
    // as on the drawn one.
    const bool viewCulling = t.viewCulling;
    if (!(status & statusComputed))
        computeStatusFlags(t);
    // The cast picks the plain walk; passing t as it is would choose this same overload and
    // recurse without end.
    const int result = cullDeclaredBox(t) ? GDO_CULLED : Do(static_cast<GTraversal&>(t));
    t.viewCulling = viewCulling;
    return result;
}

SnNode* SnSwitchX3D::Eval(GTraversal&)
{
    return Eval(false);
}

SnNode* SnSwitchX3D::Eval(bool all)
{
    return all ? this : SnSwitchChoice::eval(this, children, whichChoice.getValue());
}

int SnSwitchX3D::OnFieldChanged(SnField* field)
{
    setRedrawBBox();
    if (field == &whichChoice)  // the walks that draw take another way: counted again
        noteStructureChange(this);
    return SnGroup::OnFieldChanged(field);
}

int SnSwitchX3D::Do(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    return Do(static_cast<GPathTraversal&>(t));
}
