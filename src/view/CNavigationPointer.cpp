// CNavigation: the operations aimed at the point of the scene under the pointer: the examine
// centre, the reference point of grabbing the world, beaming to a clicked object and the
// target distance. Each picks through the browser's pick of a world point.

#include "view/CNavigation.h"

#include <algorithm>
#include <cstdio>

#include "base/math/Matrix.h"
#include "render/GCamera.h"
#include "scenegraph/SnSFVec.h"
#include "view/GCameraValue.h"
#include "view/INavigationContext.h"

namespace {

constexpr int kNavigationMessage = 2;
constexpr float kBeamFraction = 0.9f;
constexpr float kBeamCollisionDistances = 4;
constexpr double kBeamSeconds = 4.0, kFastBeamSeconds = 2.0;
const char* const kNothingHit = "Found no object under cursor";

}  // namespace

// Goes from camera to world coordinates through the viewpoint matrix; with no player or an
// identity viewpoint the two systems are treated as one.
Point3<float> CNavigation::ToWorld(const Point3<float>& p) const
{
    return player && !player->ViewpointMatrixIsIdentity() ? player->ViewpointMatrix() * p : p;
}

Point3<float> CNavigation::ToCamera(const Point3<float>& p) const
{
    return player && !player->ViewpointMatrixIsIdentity() ? player->ViewpointMatrixInverse() * p
                                                          : p;
}

bool CNavigation::PickWorldPoint(float x, float y, Point3<float>& world)
{
    if (!player || !camera)
        return false;
    pickWithoutAvatar = player->ThirdPersonViewOn();
    if (pickWithoutAvatar)
        camera->UpdateViewProjectionMatrix();
    return player->PickWorldPoint(x, y, pickWithoutAvatar, world);
}

// Once there is a camera and a player, examineCenter is set in every case; false says that it is
// just the camera's target, because the scene box is empty or nothing was hit. From outside the
// box its middle is taken: for a box from 0 to 10 on each axis and an eye at x = 20 that is 5, 5,
// 5.
bool CNavigation::setExamineCenter(float x, float y)
{
    if (!camera || !player)
        return false;
    Point3<float> centre = camera->target;
    const BBox3<float> box = player->GetSceneBoundingBox();
    bool found = false;
    if (!box.IsEmpty()) {
        // The scene box is in world coordinates, so the eye is converted before the comparison and
        // the chosen centre is converted back.
        const Point3<float> eye = ToWorld(camera->position);
        const bool inside = eye.x >= box.min.x && eye.x <= box.max.x && eye.y >= box.min.y &&
            eye.y <= box.max.y && eye.z >= box.min.z && eye.z <= box.max.z;
        if (inside) {
            examineCenterFromBox = false;
            Point3<float> hit;
            // A point on an axis of the window counts as no point: the centre is picked.
            if ((x != 0 && y != 0 && PickWorldPoint(x, y, hit)) || PickWorldPoint(0, 0, hit)) {
                centre = ToCamera(hit);
                found = true;
            }
        } else {
            examineCenterFromBox = true;
            centre = ToCamera((box.min + box.max) * 0.5f);
            found = true;
        }
    }
    examineCenter = centre;
    return found;
}

bool CNavigation::getExamineCenterScreenCoords(float& x, float& y)
{
    if (!camera)
        return false;
    Point3<float> ndc;
    camera->Project(examineCenter, ndc);
    x = ndc.x;
    y = ndc.y;
    return true;
}

bool CNavigation::setTranslationReferencepoint(float x, float y)
{
    Point3<float> hit;
    if (!PickWorldPoint(x, y, hit)) {
        // After a miss an older reference point must not go on steering the drag:
        // setTranslationDelta returns early while this is false.
        referencePointValid = false;
        return false;
    }
    setTranslationReferencepoint(ToCamera(hit));
    return true;
}

void CNavigation::setTranslationReferencepoint(const Point3<float>& point)
{
    referencePoint = point;
    referencePointWorld = ToWorld(point);
    // The view camera's projection works in camera coordinates, so it sees the point in view
    // coordinates as the global camera sees its world place.
    if (camera)
        camera->Project(point, referencePointView);
    referencePointValid = true;
    // Both start equal. setTranslationDelta changes the next value and FlushState takes it over at
    // the end of the step, so calls within one frame all measure from the same start.
    referencePointViewNext = referencePointView;
}

void CNavigation::setTranslationDelta(float x, float y, int slot)
{
    if (fastFactor == 0 || !referencePointValid || !camera)
        return;
    // The wanted place keeps the reference point's depth, so both points are unprojected at one
    // depth and their difference is the shift the pointer asks for.
    const Point3<float> wanted(x, y, referencePointView.z);
    Point3<float> now, there;
    camera->UnProject(referencePointView, now);
    camera->UnProject(wanted, there);
    const Point3<float> d = there - now;
    // d is split along the camera's forward, up and right directions. The forward part keeps its
    // sign below because the camera's z axis runs backward: -d measured along -f is d.Dot(f).
    const Point3<float> f = (camera->target - camera->position).Normalized();
    const Point3<float> u = camera->up.Normalized();
    const Point3<float> s = f.Cross(camera->up).Normalized();
    // The camera goes opposite to the point's wanted move, so the grabbed point follows.
    setXYZDelta(-d.Dot(s), -d.Dot(u), d.Dot(f), slot);
    referencePointViewNext = wanted;
}

bool CNavigation::PickFollowObject(float x, float y, uint32_t flags)
{
    constexpr int kFollowAction = 5;
    return player && player->CheckForSensors(x, y, int(flags), kFollowAction, false) != 0;
}

bool CNavigation::SetTargetDistanceTo(const Point3<float>& screen)
{
    Point3<float> hit;
    if (!PickWorldPoint(screen.x, screen.y, hit)) {
        player->Message(kNothingHit, kNavigationMessage);
        return false;
    }
    // The hit comes back in world coordinates and is converted first, since a distance to
    // camera->position needs both points in one system.
    const float d = (ToCamera(hit) - camera->position).Length();
    camera->SetFocalDistance(d);
    char text[64];
    std::snprintf(text, sizeof text, "New camera target distance is %g", double(d));
    player->Message(text, kNavigationMessage);
    return true;
}

bool CNavigation::beamTo(const Point3<float>& screen, bool)
{
    Point3<float> world;
    if (!PickWorldPoint(screen.x, screen.y, world)) {
        if (player)
            player->Message(kNothingHit, kNavigationMessage);
        return false;
    }
    const Point3<float> h = ToCamera(world);
    // An orthographic camera jumps at once instead of being animated. Position and target shift by
    // the same offset, which keeps the view direction, and stepPending makes the next FlushState
    // apply a step although no input is moving the camera.
    if (camera->orthographic) {
        const Point3<float> by = h - camera->target;
        camera->position += by;
        camera->target = h;
        camera->center = h;
        camera->OnChanged();
        stepPending = true;
        return true;
    }
    const Point3<float> d = h - camera->position;
    const float e = d.Length();
    // Nine tenths of the way, or four collision distances before the object if that is nearer.
    const float travel = std::max(
        0.0f,
        std::min(kBeamFraction * e,
                 e - kBeamCollisionDistances * player->NavigationValues().localCollisionDistance));
    // With a collision distance of 0.25, a hit 5 away gives min(4.5, 4) = 4; at 0.8 the second
    // term is -0.2 and the max keeps the camera where it is. The test on e avoids a division by
    // zero when the eye is at the hit.
    const Point3<float> goal = e > 0 ? camera->position + d * (travel / e) : camera->position + d;
    const bool quick = fast && !cameraBound && (effectiveMode == NAV_LOOKAT || temporaryBeamTo);
    const double duration = quick ? kFastBeamSeconds : kBeamSeconds;
    // The goal lies on the line from the eye to the hit, so the direction orientTo computes from
    // the starting place stays right for the whole trip.
    beamTo(goal, duration);
    orientTo(h, duration);
    return true;
}

int CNavigation::CopyCoordToClipBoard()
{
    if (!camera)
        return 0;
    Vector3t<float> axis;
    float angle = 0;
    ConvertCameraToOrientation(camera->position, camera->target, camera->up, axis, angle);
    int length = 0;
    // The range test depends on the order of the enumerators: modes from NAV_GEO_EXAMINE to
    // NAV_GEO_WALK write the geodetic position from the field instead of the camera's own
    // position.
    if (effectiveMode >= NAV_GEO_EXAMINE && effectiveMode <= NAV_GEO_WALK) {
        const Point3<double> gdc = player
            ? player->NavigationFields().geoViewpointPositionGDC.getValue()
            : Point3<double>();
        length = std::snprintf(copiedCoordText, sizeof copiedCoordText,
                               "GeoViewpoint \r\n{\r\n\tgeoSystem\t[\"GD\",\"WE\", "
                               "\"longitude_first\"]\r\n    position     %lg %lg %lg\r\n    "
                               "orientation  %f %f %f %f\r\n}\r\n",
                               gdc.x, gdc.y, gdc.z, double(axis.x), double(axis.y), double(axis.z),
                               double(angle));
    } else {
        const Point3<float>& p = camera->position;
        length = std::snprintf(copiedCoordText, sizeof copiedCoordText,
                               "Viewpoint \r\n{\r\n    position     %5.3f %5.3f %5.3f\r\n    "
                               "orientation  %5.3f %5.3f %5.3f %5.3f\r\n    fieldOfView  "
                               "%5.3f\r\n}\r\n",
                               double(p.x), double(p.y), double(p.z), double(axis.x),
                               double(axis.y), double(axis.z), double(angle), camera->GetFovY());
    }
    // A longer text is cut to the buffer; the answer is the length that was kept.
    length = std::clamp(length, 0, int(sizeof copiedCoordText) - 1);
    if (player)
        player->SetClipboardText(copiedCoordText);
    return length;
}
