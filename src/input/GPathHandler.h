#pragma once
// GPathHandler: an input handler that works in the frame of a node path: the
// hit path from the scene root down to the grouping node that carries a sensor,
// that path's matrices, a tracking plane and how screen points map into the
// frame (MapPoint).

#include <cstdint>

#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "geometry/GHitInfo.h"
#include "geometry/RayRange3.h"
#include "input/GEventHandler.h"
#include "scenegraph/SnPath.h"

class GCamera;

class GPathHandler : public GEventHandler {
    RT_DECLARE_TYPE(GPathHandler);

public:
    enum MappingMode : int32_t {
        kUnproject = 0,      // unproject at the stored depth
        kTrackingPlane = 2,  // intersect the pointer ray with the tracking plane
    };

    // A ray counts as parallel to a plane when |n·d| is below this.
    static constexpr double kParallelToPlane = 9e-6;

    GPathHandler() = default;
    explicit GPathHandler(IEventDispatchContext* owner) : GEventHandler(owner) { }

    // The screen point p (normalised, z the depth) in world and local
    // coordinates. Answers 1 when the ray met the plane or the mode unprojects; 0
    // when a ray parallel to the plane fell back to unprojecting, or the hit lies
    // in a layer of a kind without a ray of its own (nothing written then).
    int MapPoint(const Point3<float>& p, Point3<float>& world, Point3<float>& local);

    // The camera the pointer looks through: the third-person one while that view
    // is on.
    GCamera* CurrentCamera() const;
    // The world ray through the screen point (x, y): through the camera of the hit's
    // layer when the hit lies in one. False when there is no ray to take.
    bool WorldRay(const Point3<float>& p, RayRange3<float>& ray) const;
    // That ray in local coordinates: origin, and the direction normalised unless
    // asked not to. False as WorldRay.
    bool LocalRay(const Point3<float>& p, Point3<float>& origin, Point3<float>& direction,
                  bool normalise = true) const;

    int32_t mappingMode = kUnproject;
    Point3<float> planeNormal {0, 0, 1};  // the tracking plane holds the p with n·p = d
    float planeDistance = 0;
    SnPath path;          // from the scene root to the sensor's grouping node
    Matrix localToWorld;  // W
    Matrix worldToLocal;  // W⁻¹
    GHitInfo hit;         // a copy of the pick's hit
};
