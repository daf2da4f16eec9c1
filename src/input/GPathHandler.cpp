/*
 * Turns a screen point into a point of the sensor's local frame, either by unprojecting it at its
 * depth or by cutting the pointer ray with the tracking plane. WorldRay takes the ray from the
 * layer or the player, LocalRay carries it into local coordinates, and MapPoint builds on both.
 * The matrices, the plane and hit must be set before these calls.
 */
#include "input/GPathHandler.h"

#include <cmath>

#include "geometry/GLayerRayRole.h"
#include "input/IEventDispatchContext.h"
#include "render/GCamera.h"
#include "render/GNodeRoles.h"

RT_IMPLEMENT_TYPE(GPathHandler, GEventHandler)

GCamera* GPathHandler::CurrentCamera() const
{
    return player ? player->GetPointerCamera() : nullptr;
}

bool GPathHandler::WorldRay(const Point3<float>& p, RayRange3<float>& ray) const
{
    // A hit inside a layer is dragged through the layer's camera.
    if (hit.layer) {
        GLayerRayRole* layer = RoleOf<GLayerRayRole>(hit.layer);
        return layer && layer->ComputeWorldRay(p, ray) > 0;
    }
    if (!player)
        return false;
    player->ComputeWorldRay(p, ray);
    return true;
}

bool GPathHandler::LocalRay(const Point3<float>& p, Point3<float>& origin, Point3<float>& direction,
                            bool normalise) const
{
    RayRange3<float> ray;
    const bool found = WorldRay(p, ray);
    origin = worldToLocal * ray.origin;
    // Two points are transformed and subtracted, so the translation cancels while any scale stays
    // in the direction.
    direction = worldToLocal * (ray.origin + ray.direction) - origin;
    if (normalise)
        direction.Normalize();
    return found;
}

int GPathHandler::MapPoint(const Point3<float>& p, Point3<float>& world, Point3<float>& local)
{
    GCamera* camera = CurrentCamera();
    auto unproject = [&]() {
        if (camera)
            camera->UnProject(p, world);
        local = worldToLocal * world;
    };
    if (mappingMode != kTrackingPlane) {
        unproject();
        return 1;
    }
    Point3<float> origin, e;
    if (!LocalRay(p, origin, e, false))
        return 0;  // a layer without a camera of its own: nothing to map through
    const float h = planeNormal.Dot(e);
    if (std::fabs(double(h)) < kParallelToPlane) {
        unproject();
        return 0;
    }
    // Solves n·(origin + e·t) = d. With n = (0, 0, 1), d = 2, origin.z = 10 and e.z = -4, t is -8
    // / -4 = 2 and local.z becomes 2.
    const float t = (planeDistance - planeNormal.Dot(origin)) / h;
    local = origin + e * t;
    world = localToWorld * local;
    return 1;
}
