/*
 * Gives the grouping classes one child list and the field-table pieces that each registers in its
 * own order. Nodes arrive singly through addChild or as a list through the two event handlers, and
 * every edit made here ends by notifying children.
 */
#include "nodes/grouping/SnGroupingNode.h"

#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNodeFieldTypes.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnGroupingNode, SnChildNode)

SnGroupingNode::SnGroupingNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    if (r.declares())
        addMetadataField(r);  // adopted by the base's construction
    registerChildrenField(r);
    registerChildEvents(r);
}

void SnGroupingNode::registerBBoxFields(SnFieldRegistration& r, int flags)
{
    r.field("bboxSize", bboxSize, SnFieldKindExposedField, flags);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField, flags);
}

void SnGroupingNode::registerChildrenField(SnFieldRegistration& r)
{
    r.field("children", children, SnFieldKindExposedField);
}

void SnGroupingNode::registerChildEvents(SnFieldRegistration& r)
{
    r.eventIn("addChildren", SN_FIELD_HANDLER(SnGroupingNode::addChildren), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildren", SN_FIELD_HANDLER(SnGroupingNode::removeChildren), SnMFNode::info,
              SnMFNodeClass);
}

void SnGroupingNode::setStandardNode(bool standard)
{
    standard ? setFlags(standardNode) : clearFlags(standardNode);
}

int SnGroupingNode::addChild(SnNode* child)
{
    if (!child)
        return 0;
    // Metadata is sorted out before the type test below, so it never lands in children.
    if (child->IsA(SnMetadataObject::info))
        return SnNodeMetadata::addChild(child);
    // A node the field does not accept is refused before the list is touched, so no change is
    // reported.
    if (!SnFieldTakesNode(this, &children, child))
        return 0;
    children.append(child);
    children.OnChanged();
    return 1;
}

namespace {

// The type is tested before the cast: a value of another field type counts as an empty list, and
// the handlers return without reporting a change.
SnMFNode* nonEmptyList(SnField* value)
{
    if (!value || !value->IsA(SnMFNode::info))
        return nullptr;
    auto* list = static_cast<SnMFNode*>(value);
    return list->getNum() > 0 ? list : nullptr;
}

}  // namespace

void SnGroupingNode::addChildren(SnField* nodes)
{
    SnMFNode* list = nonEmptyList(nodes);
    if (!list)
        return;
    children.add(list);
    children.OnChanged();
}

void SnGroupingNode::removeChildren(SnField* nodes)
{
    SnMFNode* list = nonEmptyList(nodes);
    if (!list)
        return;
    children.remove(list);
    children.OnChanged();
}
