#pragma once
// SnLayer3D: the node "Layer3D": a 3D sub-scene over the world in a rectangle of its own, seen
// through its viewpoint (or from (0, 0, 2) onto the square -1..1), with its own background and
// fog. Layers of higher depth are drawn over those of lower depth; childrenLayer holds further
// layers drawn after the children.

#include "nodes/layers/SnLayerGroup.h"
#include "scenegraph/SnSFNumber.h"

class SnLayer3D : public SnLayerGroup {
    SN_NODE_DECLARE(SnLayer3D);

public:
    SnLayer3D();

    using SnLayerGroup::Do;
    // The children, then childrenLayer, one attribute level deeper; every node field when the
    // walk asks for all of them.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;

    void addChildrenLayer(SnField* nodes);
    void removeChildrenLayer(SnField* nodes);
    int OnFieldChanged(SnField* field) override;

    SnSFNode fog;
    SnSFNode navigationInfo;
    SnSFNode viewpoint;
    SnMFNode childrenLayer;
    SnSFInt32 depth;

protected:
    GRectInt layerRect(const GRectInt& parent, bool pixelMetric) override;
    void setUpCamera(GGeometryTraversal& t, const GRectInt& r, bool pixelMetric,
                     bool render) override;
    float layerKey() const override { return float(depth.getValue()); }
    SnNode* layerFog() override { return fog.getValue(); }
    int renderLayerChildren(GglRenderTraversal& t) override;
    int pickLayerChildren(GRaySelectTraversal& t) override;

private:
    BBox3<float> childrenBox;  // empty until a pass measures it, and after children change
};
