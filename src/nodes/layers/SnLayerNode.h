#pragma once
// SnLayerNode: the abstract base of the X3D layer: isPickable and viewport (a Viewport whose
// clipBoundary gives the layer's rectangle).

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"

class SnLayerNode : public SnNodeMetadata {
    SN_NODE_DECLARE_ABSTRACT(SnLayerNode);

public:
    SnLayerNode();

    SnSFBool isPickable;
    SnSFNode viewport;

protected:
    void registerLayerFields(SnFieldRegistration& r);
};
