#pragma once
// SnLayer: the X3D node "Layer": one layer of a LayerSet. Its children are drawn over the layers
// before it, with the world's camera refitted to the layer's rectangle (the rectangle of its
// Viewport, else the whole parent), a depth buffer of its own, a headlight when the world has
// one, and only its own lights. A layer that is not pickable is skipped by picking.

#include "nodes/layers/SnLayerNode.h"
#include "nodes/layers/SnLayerPasses.h"
#include "scenegraph/SnMFNode.h"

class SnLayer : public SnLayerNode, public SnLayerPasses {
    SN_NODE_DECLARE(SnLayer);

public:
    SnLayer();

    using SnLayerNode::Do;
    int Do(GglRenderTraversal& t) override { return renderLayer(t); }
    int Do(GRaySelectTraversal& t) override;
    // The children, so that the scene information and searches reach what the layer holds.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;

    // A Viewport becomes the viewport, a metadata node the metadata, anything else a child.
    int addChild(SnNode* child) override;

    SnMFNode children;

protected:
    SnNode* layerSelf() override { return this; }
    GRectInt layerRect(const GRectInt& parent, bool pixelMetric) override;
    void setUpCamera(GGeometryTraversal& t, const GRectInt& r, bool pixelMetric,
                     bool render) override;
    int renderChildren(GglRenderTraversal& t) override;
    int pickChildren(GRaySelectTraversal& t) override;

private:
    bool lightsChecked = false;
};
