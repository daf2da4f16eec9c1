/*
 * Turns a layer's size and translation into a pixel rectangle, fits the layer camera to a
 * rectangle, and hands child visits on to SnGroup. The sequence of a pass lives in SnLayerPasses,
 * whose renderLayer and pickLayer call back into renderChildren and pickChildren here. They share
 * layerCamera: setUpVolume fills it and ComputeWorldRay reads it as last filled, so a ray means
 * something only after a pass.
 */
#include "nodes/layers/SnLayerGroup.h"

#include <algorithm>

#include <cmath>
#include <cstring>

#include "geometry/GRaySelectTraversal.h"
#include "render/GGeometryTraversal.h"
#include "render/GglRenderTraversal.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnLayerGroup, SnGroup)

SnLayerGroup::SnLayerGroup()
{
    size.setValue(Point2d<float>(-1, -1));
}

GAspectMode SnLayerGroup::AspectModeOf(const char* name)
{
    if (!name)
        return FITY;
    if (std::strcmp(name, "FITX") == 0)
        return FITX;
    if (std::strcmp(name, "FIT") == 0)
        return FIT;
    if (std::strcmp(name, "STRETCH") == 0)
        return STRETCH;
    return FITY;
}

GRectInt SnLayerGroup::getViewportRect(const GRectInt& p, const Point2d<float>& translation,
                                       const Point2d<float>& size, bool pixelMetric)
{
    // A component whose truncated value is -1 stands for the parent's whole extent.
    const bool wholeX = int(size.x) == -1, wholeY = int(size.y) == -1;
    GRectInt r;
    r.x = int(float(p.x) + float(p.width) * translation.x);
    r.y = int(float(p.y) + float(p.height) * translation.y);
    if (pixelMetric) {
        r.width = wholeX ? p.width : int(size.x);
        r.height = wholeY ? p.height : int(size.y);
    } else {
        r.width = int(float(p.width) * (wholeX ? 1.0f : size.x));
        r.height = int(float(p.height) * (wholeY ? 1.0f : size.y));
    }
    // A negative extent reaches toward smaller coordinates, so the corner moves and the extent
    // turns positive. In a parent 400 wide at x 0, translation 0.5 and size -0.25 give x 200 and
    // width -100, which become x 100 and width 100.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    // A height of zero, set so or reached by truncation, takes the width and makes a square.
    if (r.height == 0)
        r.height = r.width;
    return r;
}

void SnLayerGroup::setUpVolume(const GRectInt& r, bool pixelMetric, bool orthographic)
{
    const GAspectMode mode = AspectModeOf(aspectMode.getValue().getString());
    // With pixelMetric one unit is one pixel around a central origin: 400 by 300 gives -200..200
    // and -150..150.
    if (pixelMetric)
        layerCamera.SetByVolume(-r.width / 2.0, r.width / 2.0, -r.height / 2.0, r.height / 2.0,
                                orthographic, true, true, mode);
    else
        layerCamera.SetByVolume(-1, 1, -1, 1, orthographic, false, false, mode);
    layerCamera.pixelWidth = r.width;
    layerCamera.pixelHeight = r.height;
    layerCamera.aspect = r.height > 0 ? float(r.width) / float(r.height) : 1.0f;
    // The eye stands the volume's larger extent away from z = 0 (2 for the square, the pixel
    // size with pixelMetric): the depth range scales with it, or pixel layers draw nothing.
    const double extent = pixelMetric ? std::max(r.width, r.height) : 2.0;
    // The square gets 0.1 to 5 around an eye distance of 2; a 400 by 300 pixel layer gets 20 to
    // 1000 around 400.
    layerCamera.zNear = 0.05 * extent;
    layerCamera.zFar = 2.5 * extent;
    layerCamera.autoZRange = false;
    layerCamera.OnChanged();
}

int SnLayerGroup::renderChildren(GglRenderTraversal& t)
{
    // The flags are worked out on demand, by drawing or picking, whichever first finds them unset.
    if (!(status & statusComputed))
        computeStatusFlags(t);
    return SnGroup::renderChildren(t);
}

int SnLayerGroup::pickChildren(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    ApplyGeometrySensors(t);
    // The cast selects the path walk's TraverseChildren by static type.
    return SnGroup::TraverseChildren(static_cast<GPathTraversal&>(t));
}

int SnLayerGroup::ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray)
{
    const Point2d<float> s = size.getValue(), at = translation.getValue();
    const float fx = int(s.x) == -1 ? 1.0f : s.x, fy = int(s.y) == -1 ? 1.0f : s.y;
    // For sizes given as fractions: with translation 0.25 and size 0.5, x = 0 is 0.5 of the parent
    // and (0.5 - 0.25) / 0.5 = 0.5 of the layer.
    const float u = ((point.x + 1) / 2 - at.x) / fx, v = ((point.y + 1) / 2 - at.y) / fy;
    layerCamera.UpdateViewProjectionMatrix();
    Point3<float> nearPoint, farPoint;
    layerCamera.ComputeWorldRay(u, v, nearPoint, farPoint, 0, 1);
    ray.Set(nearPoint, farPoint);
    return 1;
}
