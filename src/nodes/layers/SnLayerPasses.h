#pragma once
// SnLayerPasses: the drawing and picking of a layer, shared by the layer node classes. A layer
// met by a walk in layer mode 1 queues itself with its rectangle; when the walk handles the
// queue (mode 2), or in place (mode 0), it draws or picks its sub-scene inside that rectangle
// through a camera of its own, over what was drawn before. Each class tells its rectangle, its
// camera, its sort key and how its children are reached.

#include "geometry/GLayerRayRole.h"
#include "geometry/RayRange3.h"
#include "render/GCamera.h"
#include "render/GRenderTypes.h"

class GGeometryTraversal;
class GRaySelectTraversal;
class GglRenderTraversal;
class SnNode;

class SnLayerPasses : public GLayerRayRole {
public:
    virtual ~SnLayerPasses() = default;

    // The render visit: -3 when queued (or culled while queueing), -4 when culled in place, else
    // the last child's answer (0 without a physical camera).
    int renderLayer(GglRenderTraversal& t);
    // The pick visit (pointing-device picks only, else 0): -3 when queued, -4 when the pick point
    // is outside; else the children's answer. Hits found inside are stamped with the layer.
    int pickLayer(GRaySelectTraversal& t);
    // The world ray under a pick point given in the walk's pixels, through the layer camera as
    // the last pass left it, for the rectangle r.
    void rayThrough(const Point3<float>& pixel, const GRectInt& r, RayRange3<float>& ray);

    // The rectangle clipped to the parent: 0, or -4 when they do not overlap.
    static int ClipRect(const GRectInt& parent, GRectInt& r);
    // Whether the pixel point lies in r.
    static bool Contains(const GRectInt& r, int x, int y);

    // The drag ray under a point in normalised window coordinates: the point placed in the
    // parent rectangle of the last pass, then through the layer camera in the layer rectangle.
    int ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray) override;

    GCamera layerCamera;
    GRectInt lastParent, lastRect;  // the rectangles of the last pass

protected:
    virtual SnNode* layerSelf() = 0;
    // The unclipped rectangle in the parent rectangle.
    virtual GRectInt layerRect(const GRectInt& parent, bool pixelMetric) = 0;
    // Sets layerCamera up for the rectangle (in a render pass with render true).
    virtual void setUpCamera(GGeometryTraversal& t, const GRectInt& r, bool pixelMetric,
                             bool render) = 0;
    virtual float layerKey() const { return 0; }
    virtual SnNode* layerBackground() { return nullptr; }
    virtual SnNode* layerFog() { return nullptr; }
    // A flat layer draws without depth testing, its children in their order.
    virtual bool flatLayer() const { return false; }
    virtual int renderChildren(GglRenderTraversal& t) = 0;
    virtual int pickChildren(GRaySelectTraversal& t) = 0;
    // Layers of the layer itself, drawn and picked after its children.
    virtual int renderLayerChildren(GglRenderTraversal&) { return 0; }
    virtual int pickLayerChildren(GRaySelectTraversal&) { return 0; }

private:
    int renderInside(GglRenderTraversal& t, const GRectInt& parent, const GRectInt& r);
};
