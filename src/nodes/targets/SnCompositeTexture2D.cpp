/*
 * Registers the fields of a 2D composite texture and edits its child list through the addChildren
 * and removeChildren events; no drawing happens here.
 */
#include "nodes/targets/SnCompositeTexture2D.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCompositeTexture2D, SnTexture)

SnCompositeTexture2D::SnCompositeTexture2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("addChildren", SN_FIELD_HANDLER(SnCompositeTexture2D::addChildren), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildren", SN_FIELD_HANDLER(SnCompositeTexture2D::removeChildren),
              SnMFNode::info, SnMFNodeClass);
    r.field("children", children, SnFieldKindExposedField);
    r.field("pixelWidth", pixelWidth, SnFieldKindExposedField);
    r.field("pixelHeight", pixelHeight, SnFieldKindExposedField);
    r.field("background", background, SnFieldKindExposedField);
    r.field("viewport", viewport, SnFieldKindExposedField);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

void SnCompositeTexture2D::addChildren(SnField* nodes)
{
    // The type is tested before the cast, and a null, foreign or empty list leaves the children
    // alone and raises no change.
    if (nodes && nodes->IsA(SnMFNode::info) && static_cast<SnMFNode*>(nodes)->getNum() > 0) {
        children.add(static_cast<SnMFNode*>(nodes));
        children.setDefault(false);
        children.OnChanged();
    }
}

void SnCompositeTexture2D::removeChildren(SnField* nodes)
{
    // The same test as in addChildren: with an empty list there is nothing to take out, so
    // OnChanged must not be called.
    if (nodes && nodes->IsA(SnMFNode::info) && static_cast<SnMFNode*>(nodes)->getNum() > 0) {
        children.remove(static_cast<SnMFNode*>(nodes));
        children.OnChanged();
    }
}
