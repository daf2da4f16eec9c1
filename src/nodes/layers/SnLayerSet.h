#pragma once
// SnLayerSet: the X3D node "LayerSet": draws and picks the layers that order names, in that
// order, each over the ones before. Order counts as X3D numbers layers: 0 is the world's own
// layer (drawn by the scene anyway), 1 the first node of layers, and so on; entries out of range
// are skipped and a layer named twice is visited twice.

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFNumber.h"

class SnLayerSet : public SnNodeMetadata {
    SN_NODE_DECLARE(SnLayerSet);

public:
    SnLayerSet();

    using SnNodeMetadata::Do;
    int Do(GTraversal& t) override;  // every node of layers
    int Do(GPathTraversal& t) override;
    int Do(GglRenderTraversal& t) override;  // the layers order selects
    int Do(GRaySelectTraversal& t) override;

    // A Layer is appended to layers; anything else goes to the metadata handling.
    int addChild(SnNode* child) override;

    // The node of layers that an order entry names, or null.
    SnNode* layerOf(int entry) const;

    SnSFInt32 activeLayer;  // stored, not used
    SnMFInt32 order;
    SnMFNode layers;
};
