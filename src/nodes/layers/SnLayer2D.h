#pragma once
// SnLayer2D: the node "Layer2D": a flat sub-scene in a rectangle of its own, seen through an
// orthographic camera (pixels with pixelMetric, else the square -1..1), drawn without depth
// testing, its children strictly in their order.

#include "nodes/layers/SnLayerGroup.h"
#include "scenegraph/SnSFBool.h"

class SnLayer2D : public SnLayerGroup {
    SN_NODE_DECLARE(SnLayer2D);

public:
    SnLayer2D();

    SnSFNode viewport;  // stored, not used
    SnSFBool pixelMetric;

protected:
    GRectInt layerRect(const GRectInt& parent, bool pixelMetric) override;
    void setUpCamera(GGeometryTraversal& t, const GRectInt& r, bool pixelMetric,
                     bool render) override;
    bool flatLayer() const override { return true; }
};
