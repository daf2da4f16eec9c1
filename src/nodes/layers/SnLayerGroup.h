#pragma once
// SnLayerGroup: what Layer3D and Layer2D share: a group whose children form a sub-scene drawn
// and picked in a rectangle of the parent (size and translation as fractions of it, a -1 size
// component for its whole extent) through a camera of the layer's own, fitted by aspectMode.

#include "base/math/BBox3.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/layers/SnLayerPasses.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class SnLayerGroup : public SnGroup, public SnLayerPasses {
    SN_NODE_DECLARE_ABSTRACT(SnLayerGroup);

public:
    SnLayerGroup();

    using SnGroup::Do;
    int Do(GglRenderTraversal& t) override { return renderLayer(t); }
    int Do(GRaySelectTraversal& t) override { return pickLayer(t); }
    int Do(GBBoxTraversal& t) override { return 0; }  // a layer adds nothing to its parent's box

    // The layer rectangle in the parent rectangle; with pixelMetric the size is in pixels.
    static GRectInt getViewportRect(const GRectInt& parent, const Point2d<float>& translation,
                                    const Point2d<float>& size, bool pixelMetric);
    // The aspect mode named exactly ("FIT", "FITX", "FITY", "STRETCH"); anything else FITY.
    static GAspectMode AspectModeOf(const char* name);
    // The world ray under a point in normalised window coordinates (-1..1), through the layer
    // camera as the last pass left it. Answers 1.
    int ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray) override;

    SnSFVec2f size;
    SnSFVec2f translation;
    SnSFString aspectMode;
    SnSFNode background;

protected:
    SnNode* layerSelf() override { return this; }
    SnNode* layerBackground() override { return background.getValue(); }
    int renderChildren(GglRenderTraversal& t) override;
    int pickChildren(GRaySelectTraversal& t) override;
    // The camera's volume, projection and fitting for the rectangle.
    void setUpVolume(const GRectInt& r, bool pixelMetric, bool orthographic);
};
