#include "input/GPathHandler.h"

#include <cmath>

#include "player/GPlayer.h"
#include "view/GCamera.h"

RT_IMPLEMENT_TYPE(GPathHandler, GEventHandler)

GCamera* GPathHandler::CurrentCamera() const
{
    return player ? player->GetPointerCamera() : nullptr;
}

bool GPathHandler::WorldRay(const Point3<float>& p, RayRange3<float>& ray) const
{
    if (!player)
        return false;
    player->ComputeWorldRay(p, ray);
    return true;
}

void GPathHandler::LocalRay(const Point3<float>& p, Point3<float>& origin, Point3<float>& direction,
                            bool normalise) const
{
    RayRange3<float> ray;
    WorldRay(p, ray);
    origin = worldToLocal * ray.origin;
    direction = worldToLocal * (ray.origin + ray.direction) - origin;
    if (normalise)
        direction.Normalize();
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
    // Layers have no camera of their own here yet: a hit inside one maps through
    // the view.
    Point3<float> origin, e;
    LocalRay(p, origin, e, false);
    const float h = planeNormal.Dot(e);
    if (std::fabs(double(h)) < kParallelToPlane) {
        unproject();
        return 0;
    }
    const float t = (planeDistance - planeNormal.Dot(origin)) / h;
    local = origin + e * t;
    world = localToWorld * local;
    return 1;
}
