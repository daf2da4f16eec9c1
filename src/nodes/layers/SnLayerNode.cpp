/*
 * Registers the fields layers share into the caller's SnFieldRegistration, so a derived class can
 * list them with its own; new layers start pickable.
 */
#include "nodes/layers/SnLayerNode.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnLayerNode, SnNodeMetadata)

SnLayerNode::SnLayerNode()
{
    isPickable.setValue(true);
}

void SnLayerNode::registerLayerFields(SnFieldRegistration& r)
{
    addMetadataField(r);
    r.field("isPickable", isPickable, SnFieldKindExposedField);
    r.field("viewport", viewport, SnFieldKindExposedField);
}
