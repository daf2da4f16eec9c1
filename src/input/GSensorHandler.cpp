/*
 * Drives one pointing-device sensor through a drag, turning pointer positions into values of the
 * sensor's output fields. SetSensor chooses the kind of drag and InitPath the local frame;
 * OnLButtonDown then fixes the plane, sphere or cylinder from the hit point, the moves go through
 * drag to the method for that kind, and EndSensors closes the gesture and may store the result as
 * the new offset. lastScreen links the calls: it carries the depth of the press and the previous
 * pointer position, so drag replaces it after the step is worked out.
 */
#include "input/GSensorHandler.h"

#include <algorithm>
#include <cmath>

#include "geometry/RayIntersect.h"
#include "input/IEventDispatchContext.h"
#include "input/SnCylinderSensor.h"
#include "input/SnGeometrySensor.h"
#include "input/SnPlaneSensor.h"
#include "input/SnSphereSensor.h"
#include "input/SnTouchSensor.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "render/GCamera.h"

RT_IMPLEMENT_TYPE(GSensorHandler, GPathHandler)

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr float kSphereStart = 0.000009f;
constexpr double kNoSheetTurn = 1e-6;
constexpr uint32_t kRightButtonFlag = 0x2;
constexpr double kPi = 3.14159265358979323846;

// Clamps v into [lo, hi] when lo ≤ hi; a minimum above the maximum leaves it
// free.
float clampFree(float v, float lo, float hi)
{
    return lo <= hi ? std::min(std::max(v, lo), hi) : v;
}

Rotation asRotation(const Quaternation& q)
{
    Rotation r;
    r.set(q);
    return r;
}

Quaternation asQuaternation(const Rotation& r)
{
    Quaternation q;
    r.get(q);
    return q;
}

}  // namespace

GSensorHandler::GSensorHandler()
{
    mappingMode = kTrackingPlane;
}

GSensorHandler::GSensorHandler(IEventDispatchContext* owner) : GPathHandler(owner)
{
    mappingMode = kTrackingPlane;
}

GSensorHandler::~GSensorHandler() = default;

// Chooses the kind of drag and how points map: plane sensors cut the ray with the tracking plane,
// the others unproject at the depth of the hit. A null or unknown sensor leaves dragKind at
// kUnbound, which makes the next press answer kFinished.
void GSensorHandler::SetSensor(SnGeometrySensor* s)
{
    sensor = s;
    dragKind = kUnbound;
    if (!s)
        return;
    if (s->IsA(SnTouchSensor::info)) {
        dragKind = kTouch;
        mappingMode = kUnproject;
        doubleClicked = false;
    } else if (s->IsA(SnPlaneSensor::info)) {
        dragKind = kPlane;
        mappingMode = kTrackingPlane;
    } else if (s->IsA(SnPlaneSensor2D::info)) {
        dragKind = kPlane2D;
        mappingMode = kTrackingPlane;
    } else if (s->IsA(SnSphereSensor::info)) {
        dragKind = kSphere;
        mappingMode = kUnproject;
    } else if (s->IsA(SnCylinderSensor::info)) {
        dragKind = kCylinder;
        mappingMode = kUnproject;
    } else {
        sensor.Clear();  // a sensor this handler does not drive
    }
}

// Searches from the deep end for the nearest grouping node that lists the sensor as a child, so
// sensor and hit must be set first. For a hit path root, A, B, shape with the sensor under A, path
// becomes root, A. Answers 0 with an empty path and unchanged matrices when no node lists the
// sensor.
int GSensorHandler::InitPath()
{
    path.Flush();
    for (int i = hit.path.getLength() - 1; i >= 0; i--) {
        const SnPathElement* e = hit.path[i];
        SnNode* node = e ? e->node.get() : nullptr;
        if (!node || !node->IsA(SnGroupingNode::info) ||
            static_cast<SnGroupingNode*>(node)->children.find(sensor.get()) < 0)
            continue;
        for (int k = 0; k <= i; k++)
            path.Append(*hit.path[k]);
        if (!path.getMatrix(localToWorld, i, 0)) {
            localToWorld.SetIdentity();
            worldToLocal.SetIdentity();
        } else {
            worldToLocal.SetToInverse(localToWorld);
        }
        return 1;
    }
    return 0;
}

// Unbinds without sending isActive or storing an offset. The next press finds no sensor and
// answers kFinished, on which GMultiSensorHandler drops the handler.
void GSensorHandler::Reset()
{
    sensor.Clear();
    dragKind = kUnbound;
    path.Flush();
    hit.node = nullptr;
    hit.path.Flush();
    hit.sensors.clear();
    doubleClicked = false;
}

int GSensorHandler::OnLButtonDown(uint32_t flags, const Point3<float>&, Point3<float>& p,
                                  bool doubleClick)
{
    // Projecting the hit gives its screen depth, which the pointer's z takes on so that
    // unprojecting lands at the depth of the hit. This has to come before MapPoint.
    if (GCamera* camera = CurrentCamera())
        camera->Project(hit.worldPoint, lastScreen);
    p.z = lastScreen.z;
    Point3<float> world, local;
    MapPoint(p, world, local);
    pressPoint = p;
    pressLocal = local;
    if (!sensor || dragKind == kUnbound)
        return kFinished;

    const Point3<float> hitLocal = worldToLocal * hit.worldPoint;
    switch (dragKind) {
    case kTouch: {
        auto* touch = static_cast<SnTouchSensor*>(sensor.get());
        if (!touch->enabled.getValue() || !touch->isOver.getValue())
            break;
        MatrixAndInverse frame;
        hit.GetSensorMatrix(touch, frame);
        if (hit.normal != Point3<float>()) {
            Point3<float> n = RotateOnly(frame.inverse, RotateOnly(hit.matrix, hit.normal));
            touch->hitNormal.setValue(n.Normalize());
        }
        touch->hitTexCoord.setValue(Point2d<float>(hit.texCoord[0].x, hit.texCoord[0].y));
        touch->hitPoint.setValue(frame.inverse * hit.worldPoint);
        if (touch->IsA(SnTouchSensor2::info)) {
            auto* touch2 = static_cast<SnTouchSensor2*>(touch);
            const double now = player ? player->getTime() : 0;
            if (doubleClick) {
                // Kept for EndSensors, which asks want2ndTouchTime before it sends touchTime after
                // a double click.
                doubleClicked = true;
                touch2->doubleClickTime.setValue(now);
            }
            if (flags & kRightButtonFlag)
                touch2->touchTimeRMB.setValue(now);
        }
        break;
    }
    case kPlane:
    case kPlane2D:
        planeNormal = Point3<float>(0, 0, 1);
        // The plane runs through the hit, parallel to the local XY plane: a hit at (1, 2, 3) gives
        // the plane z = 3.
        planeDistance = hitLocal.z;
        break;
    case kSphere:
        centre = Point3<float>();
        // A hit at (0, 3, 4) gives radius 5 and previousUnit (0, 0.6, 0.8). A hit on the centre
        // has no direction, so +Z stands in and nothing is divided by 0.
        radius = (hitLocal - centre).Length();
        previousUnit = radius > 0 ? (hitLocal - centre) / radius : Point3<float>(0, 0, 1);
        dragRotation = Quaternation();
        break;
    case kCylinder: {
        auto* cylinder = static_cast<SnCylinderSensor*>(sensor.get());
        Point3<float> origin, direction;
        LocalRay(p, origin, direction);
        const double alpha = std::acos(std::min(1.0, std::max(-1.0, double(direction.y))));
        // The minimum treats both ends of the Y axis alike. A ray straight down has alpha = π,
        // which folds to 0, so a diskAngle of 0.26 selects the disk; a level ray has π/2 and
        // selects the cylinder.
        diskMode = cylinder->diskAngle.getValue() > std::min(alpha, std::fabs(kPi - alpha));
        diskNormal = Point3<float>(0, 1, 0);
        diskDistance = hitLocal.y;
        radius = std::sqrt(hitLocal.x * hitLocal.x + hitLocal.z * hitLocal.z);
        // angle starts at the offset and so includes it, unlike dragRotation, which covers the
        // drag alone.
        angle = cylinder->offset.getValue();
        lastStepLength = 0;
        lastStepAngle = 0;
        break;
    }
    default:
        break;
    }
    if (!sensor->isActive.getValue())
        sensor->isActive.setValue(true);
    state = kPressed;
    return kSent;
}

int GSensorHandler::OnMouseMove(uint32_t, const Point3<float>&, const Point3<float>& screen)
{
    if (state != kPressed && dragKind != kTouch)
        return kNothingSent;
    Point3<float> p = screen;
    return drag(p);
}

int GSensorHandler::OnUpdateRayHit(const Point3<float>& pixel, const Point3<float>& screen, int)
{
    return OnMouseMove(0, pixel, screen);
}

int GSensorHandler::drag(Point3<float>& p)
{
    p.z = lastScreen.z;
    Point3<float> world, mapped;
    MapPoint(p, world, mapped);
    bool sent = false;
    if (sensor && sensor->enabled.getValue()) {
        switch (dragKind) {
        case kPlane:
        case kPlane2D:
            sent = dragPlane(mapped, dragKind == kPlane2D);
            break;
        case kSphere:
            dragSphere(p);
            sent = true;
            break;
        case kCylinder:
            dragCylinder(p, mapped);
            sent = true;
            break;
        default:  // touch outputs come from the pick while the button is down
            break;
        }
    }
    // Stored after the step, which compares p with the previous position, and also while the
    // sensor is disabled, so that a cylinder enabled again does not take the skipped movement as
    // one step.
    lastScreen = p;
    return sent ? kSent : kNothingSent;
}

bool GSensorHandler::dragPlane(const Point3<float>& m, bool twoD)
{
    // The press point is mapped again because OnLButtonDown ran MapPoint before it set the
    // tracking plane.
    Point3<float> world, q;
    MapPoint(pressPoint, world, q);
    pressLocal = q;
    if (twoD) {
        auto* plane = static_cast<SnPlaneSensor2D*>(sensor.get());
        const Point2d<float>& offset = plane->offset.getValue();
        const Point2d<float>& lo = plane->minPosition.getValue();
        const Point2d<float>& hi = plane->maxPosition.getValue();
        plane->trackPoint.setValue(Point2d<float>(m.x, m.y));
        plane->translation.setValue(Point2d<float>(clampFree(m.x - q.x + offset.x, lo.x, hi.x),
                                                   clampFree(m.y - q.y + offset.y, lo.y, hi.y)));
        return true;
    }
    auto* plane = static_cast<SnPlaneSensor*>(sensor.get());
    const Point3<float>& offset = plane->offset.getValue();
    const Point2d<float>& lo = plane->minPosition.getValue();
    const Point2d<float>& hi = plane->maxPosition.getValue();
    plane->trackPoint.setValue(m);
    // Measured from the press and not from the last move, so a clamped axis follows again once the
    // pointer returns. With q.x = 1, offset.x = 2 and limits 0 to 3, m.x = 4 gives 5, clamped to
    // 3, and m.x = 1.5 gives 2.5.
    plane->translation.setValue(Point3<float>(clampFree(m.x - q.x + offset.x, lo.x, hi.x),
                                              clampFree(m.y - q.y + offset.y, lo.y, hi.y),
                                              offset.z));
    return true;
}

// The answer lies between 0 and π and has no sign; the callers take the sense of the turn from the
// cross product. The vectors need not have unit length, as both atan2 arguments scale alike.
double GSensorHandler::stepAngle(const Point3<float>& from, const Point3<float>& to)
{
    // atan2 keeps the angle right also when the vectors point more than a right
    // angle apart.
    return std::atan2(double(from.Cross(to).Length()), double(from.Dot(to)));
}

void GSensorHandler::dragSphere(const Point3<float>& p)
{
    auto* sphere = static_cast<SnSphereSensor*>(sensor.get());
    Point3<float> o, d;
    LocalRay(p, o, d);
    Point3<float> v;
    if (GCamera* camera = CurrentCamera())
        // Towards the viewer: the sheet outside the sphere is lifted to the viewer's side, so
        // a drag there turns on in the pointer's direction (lifted away, it turned backwards).
        v = RotateOnly(worldToLocal, camera->position - camera->target);
    v.Normalize();
    // Crosses the ray with the plane through the local origin at right angles to v; a ray parallel
    // to it answers its own origin.
    auto onViewPlane = [&](const Point3<float>& origin, const Point3<float>& direction) {
        const float h = v.Dot(direction);
        const float s = std::fabs(double(h)) < kParallelToPlane ? 0 : -v.Dot(origin) / h;
        return origin + direction * s;
    };
    const Point3<float> p0 = onViewPlane(o, d);
    Quaternation step;
    // Within r/√2 of the centre the pointer turns the sphere itself, farther out a sheet whose
    // height is r²/2 divided by the distance. The two meet at the border, so crossing it makes no
    // jump: for radius 2 it lies at 1.414, where the sphere is √(4 - 2) = 1.414 high and the sheet
    // 2 / 1.414 = 1.414.
    if (radius / kSqrt2 > double(p0.Length())) {
        float t;
        if (IntersectRaySphere(o, d, centre, radius, t) && t >= kSphereStart) {
            const Point3<float> h = o + d * t;
            sphere->trackPoint.setValue(h);
            const Point3<float> u = (h - centre) / radius;
            const Point3<float> axis = previousUnit.Cross(u);
            step.SetAxisRotation(axis.x, axis.y, axis.z, stepAngle(previousUnit, u));
            previousUnit = u;
            dragRotation = step * dragRotation;
        }
    } else {
        Point3<float> o2, d2;
        LocalRay(lastScreen, o2, d2);
        const Point3<float> p2 = onViewPlane(o2, d2);
        const float lift = radius * radius / 2;
        const Point3<float> P2 = p2 + v * (p2.Length() > 0 ? lift / p2.Length() : 0);
        const Point3<float> P = p0 + v * (p0.Length() > 0 ? lift / p0.Length() : 0);
        const double w = (P2 - P).Length() / (2 * radius);
        // w is half the chord over the radius: a chord of 1 on radius 1 gives w = 0.5 and a turn
        // of 60 degrees. Near 0 the cross product gives no usable axis, and above 1 asin has no
        // value, so step then stays as constructed.
        if (w >= kNoSheetTurn && w <= 1) {
            Point3<float> axis = P2.Cross(P);
            axis.Normalize();
            step.SetAxisRotation(axis.x, axis.y, axis.z, 2 * std::asin(w));
        }
        dragRotation = step * dragRotation;
        sphere->trackPoint.setValue(P);
    }
    // The offset is multiplied in at each send and not gathered into dragRotation, so it counts
    // once however many moves the drag has.
    sphere->rotation.setValue(asRotation(dragRotation * asQuaternation(sphere->offset.getValue())));
}

void GSensorHandler::dragCylinder(const Point3<float>& p, const Point3<float>& mapped)
{
    auto* cylinder = static_cast<SnCylinderSensor*>(sensor.get());
    Point3<float> o, d, o2, d2;
    LocalRay(p, o, d);
    LocalRay(lastScreen, o2, d2);
    if (diskMode) {
        auto onDisk = [&](const Point3<float>& origin, const Point3<float>& direction,
                          float fallback) {
            const float h = diskNormal.Dot(direction);
            return std::fabs(double(h)) < kParallelToPlane
                ? fallback
                : (diskDistance - diskNormal.Dot(origin)) / h;
        };
        const float t2 = onDisk(o2, d2, 0);
        const float t = onDisk(o, d, t2);
        const Point3<float> P = o + d * t, P2 = o2 + d2 * t2;
        // The step taken the short way round: crossing the back of the disk is no
        // jump of 2π.
        double step = std::atan2(P.x, P.z) - std::atan2(P2.x, P2.z);
        // Going from 3.0 to -3.0 the raw step is -6.0; remainder turns it into about 0.283.
        step = std::remainder(step, 2 * kPi);
        angle += float(step);
    } else {
        const Point3<float> yAxis(0, 1, 0);
        float tIn = 0, tOut = 0;
        if (IntersectRayCylinder(o, d, Point3<float>(), yAxis, radius, tIn, tOut) && radius > 0) {
            const Point3<float> h = o + d * tIn;
            float t2 = 0, t2Out = 0;
            IntersectRayCylinder(o2, d2, Point3<float>(), yAxis, radius, t2, t2Out);
            const Point3<float> h2 = o2 + d2 * t2;
            const Point3<float> prev(h2.x / radius, 0, h2.z / radius);
            cylinder->trackPoint.setValue(h);
            const Point3<float> u((h.x - centre.x) / radius, (0 - centre.y) / radius,
                                  (h.z - centre.z) / radius);
            const Point3<float> c = prev.Cross(u);
            float beta = 0;
            // The sign of c.y gives the sense of the turn about Y: prev (0, 0, 1) and u (1, 0, 0)
            // give c.y = 1 and beta = π/2.
            if (c != Point3<float>())
                beta = float(std::copysign(stepAngle(prev, u), double(c.y)));
            lastStep = p - lastScreen;
            lastStepLength = lastStep.Length();
            lastStepAngle = beta;
            angle += beta;
        } else {
            const Point3<float> move = p - lastScreen;
            // Off the surface the last measured step sets the rate: if 0.02 of screen travel
            // turned 0.1 radians, a move of 0.03 the same way adds 0.15, and a move across it adds
            // nothing. Before a first measured step the length is 0 and the angle stays.
            if (lastStepLength > 0) {
                Point3<float> e = lastStep;
                e.Normalize();
                angle += (move / lastStepLength).Dot(e) * lastStepAngle;
            }
            cylinder->trackPoint.setValue(radius > 0 ? (mapped - centre) / radius : mapped);
        }
    }
    // The clamp shapes the output while angle itself runs on: with a maximum of 1 and angle at
    // 1.4, the pointer must take back 0.4 before the rotation moves.
    cylinder->rotation.setValue(Rotation(
        0, 1, 0, clampFree(angle, cylinder->minAngle.getValue(), cylinder->maxAngle.getValue())));
}

// Answers kFinished on every path, which takes the handler out of the list. cancel withholds
// touchTime and has no bearing on the offsets.
int GSensorHandler::EndSensors(bool cancel)
{
    state = kEnded;
    if (!sensor || dragKind == kUnbound)
        return kFinished;
    const bool wasActive = sensor->isActive.getValue();
    auto deactivate = [&]() {
        if (wasActive)
            sensor->isActive.setValue(false);
    };
    switch (dragKind) {
    case kTouch: {
        auto* touch = static_cast<SnTouchSensor*>(sensor.get());
        if (!touch->enabled.getValue()) {
            deactivate();
            break;
        }
        if (!wasActive)
            break;
        touch->isActive.setValue(false);
        bool click = !cancel && touch->isOver.getValue();
        if (doubleClicked && touch->IsA(SnTouchSensor2::info))
            click = click && static_cast<SnTouchSensor2*>(touch)->want2ndTouchTime.getValue();
        if (click)
            touch->touchTime.setValue(player ? player->getTime() : 0);
        break;
    }
    case kPlane: {
        deactivate();
        auto* plane = static_cast<SnPlaneSensor*>(sensor.get());
        if (plane->autoOffset.getValue())
            plane->offset.setValue(plane->translation.getValue());
        break;
    }
    case kPlane2D: {
        deactivate();
        auto* plane = static_cast<SnPlaneSensor2D*>(sensor.get());
        if (plane->autoOffset.getValue())
            plane->offset.setValue(plane->translation.getValue());
        break;
    }
    case kSphere: {
        deactivate();
        auto* sphere = static_cast<SnSphereSensor*>(sensor.get());
        // This is the product dragSphere sends, so the next drag, which restarts dragRotation,
        // goes on from the rotation shown last.
        if (sphere->autoOffset.getValue())
            sphere->offset.setValue(
                asRotation(dragRotation * asQuaternation(sphere->offset.getValue())));
        break;
    }
    case kCylinder: {
        deactivate();
        auto* cylinder = static_cast<SnCylinderSensor*>(sensor.get());
        // angle already contains the old offset, so it replaces the field and is not added to it.
        if (cylinder->autoOffset.getValue())
            cylinder->offset.setValue(angle);
        break;
    }
    default:
        break;
    }
    return kFinished;
}
