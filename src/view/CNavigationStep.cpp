// CNavigation: the per-frame step that sums, smooths and applies the input slots to the view
// camera, the timer step of the timed moves, and the operations that start them.

#include "view/CNavigation.h"

#include "render/GCamera.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "view/GCameraValue.h"
#include "view/INavigationContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kMaxFrameTime = 0.1f;    // a hitch moves the camera as far as 0.1 s would
constexpr float kFirstStepTime = 0.04f;  // elapsed time of a step without a clock reading
constexpr float kFastTranslation = 6.0f;
constexpr float kFastRotation = 1.15f;
constexpr float kZoomMin = 0.75f, kZoomMax = 1.25f;

// Below these a component counts as still: {smoothed speed, frame delta}.
const double kThresholds[NAV_COMPONENTS][2] = {
    {0.001f, 0.001f},
    {0.001f, 0.001f},
    {0.001f, 0.001f},
    {0.001f, 0.0001f},
    {0.001f, 0.0001f},
    {0.001f, 0.0001f},
    {0.001f, 0.0001f},
    {0.001f, 0.0001f},
    {0.001f, 0.0001f},
    {0.001f, 0.0001f},
    {0.001f, 0.001f},
    {0.001f, 0.001f},
    {0.0001f, 0.0001f},
    {0.0001f, 0.0001f},
    {0.0001f, 0.0001f},
    {0.001f, 0.001f},
    {0.001f, 0.001f},
    {1e-8, 1e-8},
    {1e-8, 1e-8},
    {0.001, 0.001},
    {0.005729578223448582, 0.005729578223448582},
    {0.005729578223448582, 0.005729578223448582},
    {0.001, 0.0001},
    {0.001, 0.0001},
};

// The camera's orientation as a rotation of the default view.
void CameraAxisAngle(const GCamera& c, const Point3<float>& target, const Point3<float>& up,
                     Point3<float>& axis, float& angle)
{
    Vector3t<float> a;
    ConvertCameraToOrientation(c.position, target, up, a, angle);
    axis = a;
}

}  // namespace

double CNavigation::GlobalSeconds() const
{
    return player ? player->GlobalTime() : 0;
}

// The timed moves are started and evaluated on this clock, while the per-frame step reads
// GlobalSeconds; a start time from one must not be compared with the other.
double CNavigation::WorldNow() const
{
    return player ? player->Now() : 0;
}

// Order matters here: ProcessSpeed turns the slots into smoothedSpeed and frameDelta, these move
// the camera, CollisionDetect corrects the result, and GroundDetect then settles the height at the
// corrected place. While cameraAnimating is set all of this is skipped, but the slots' deltas are
// still dropped.
void CNavigation::FlushState(bool useClock)
{
    if (!camera)
        return;
    const double now = GlobalSeconds();
    // A lastStepTime of 0 stands for no earlier step. After a hitch of 0.5 s the smoothing gets
    // the full 0.5, while frameTime, which scales the motion, is held at 0.1.
    const float elapsed =
        useClock && lastStepTime != 0 ? float(now - lastStepTime) : kFirstStepTime;
    lastStepTime = now;
    frameTime = std::min(elapsed, kMaxFrameTime);

    if (!cameraAnimating) {
        if (selectedMode == NAV_FOLLOW && following)
            FollowObjectStep();
        ProcessSpeed(elapsed);
        bool apply = true;
        // Input that moves the camera releases the groundHold left by a beam, unless a timed move
        // is still running. Without motion a step is applied just for a pending change or an
        // unfinished fall.
        if (moving) {
            if (!positionAnimator.active && !orientationAnimator.active &&
                !straightenAnimator.active)
                groundHold = false;
        } else {
            apply = stepPending || falling;
        }
        if (apply) {
            auto v = [&](int c) { return frameTime * smoothedSpeed.get(c) + frameDelta.get(c); };
            if (frameDelta.get(NAV_ORBIT_X) != 0 || frameDelta.get(NAV_ORBIT_Y) != 0 ||
                smoothedSpeed.get(NAV_ORBIT_X) != 0 || smoothedSpeed.get(NAV_ORBIT_Y) != 0) {
                camera->OrbitCenter(v(NAV_ORBIT_X), v(NAV_ORBIT_Y), 0, examineCenter, 0, true);
                if (frameTime != 0)
                    AdaptiveExamine(float(v(NAV_ORBIT_X) / frameTime),
                                    float(v(NAV_ORBIT_Y) / frameTime), float(now / 1000), useClock);
            }
            bool threeAngles = false;
            for (int c = NAV_ORBIT_A; c <= NAV_ORBIT_C; ++c)
                threeAngles |= frameDelta.get(c) != 0 || smoothedSpeed.get(c) != 0;
            if (threeAngles)
                camera->OrbitCenter(v(NAV_ORBIT_A), v(NAV_ORBIT_B), v(NAV_ORBIT_C), examineCenter,
                                    0, true);
            // Taken after the orbits, so the collision sweep covers the dolly moves below and not
            // the orbiting.
            const Point3<float> oldPosition = camera->position;
            if (upright && onGround) {
                camera->DollyX(v(NAV_TX), 1);
                camera->DollyY(v(NAV_TY), 0);
                camera->DollyZ(v(NAV_TZ), 1);
            } else {
                camera->Dolly(v(NAV_TX), v(NAV_TY), v(NAV_TZ), 0);
            }
            camera->DollyR(v(NAV_ORBIT_RADIUS), examineCenter);
            if (v(NAV_TURN_X) != 0 || v(NAV_TURN_Y) != 0)
                camera->Pan(v(NAV_TURN_X), v(NAV_TURN_Y), 0);
            if (v(NAV_YAW) != 0 || v(NAV_PITCH) != 0)
                camera->PanMax(v(NAV_YAW), v(NAV_PITCH), 1);
            if (v(NAV_ROLL_ANGLE) != 0)
                camera->Roll(v(NAV_ROLL_ANGLE));
            if (v(NAV_ZOOM_AMOUNT) != 0) {
                camera->Zoom(std::clamp(float(v(NAV_ZOOM_AMOUNT) + 1), kZoomMin, kZoomMax));
                camera->OnChanged();
            }
            CollisionDetect(oldPosition);
            GroundDetect();
        }
    }
    // Deltas are one-shot: if kept, they would be added again next frame. Speeds stay in the slots
    // and go on acting.
    for (CNavigationInput& in : inputs)
        in.delta.clear();
    stepPending = false;
    if (player && player->ThirdPersonViewOn())
        UpdateThirdPersonCam(elapsed);
    else
        thirdPersonPlaced = false;
    referencePointView = referencePointViewNext;
    if (displayCoordinates)
        DisplayCoords();
    // This ends beaming alone; groundHold goes on suspending ground following at the goal until
    // input moves the camera.
    if (beaming && !positionAnimator.active)
        beaming = false;
}

void CNavigation::ProcessSpeed(float elapsed)
{
    NavValues speed, delta;
    for (const CNavigationInput& in : inputs) {
        if (!in.used)
            continue;
        for (int c = 0; c < NAV_COMPONENTS; ++c) {
            const int to = ControllerComponent(c);
            speed.set(to, speed.get(to) + in.speed[c]);
            delta.set(to, delta.get(to) + in.delta.get(c));
        }
    }
    if (fast) {
        for (int c : {0, 1, 2, int(NAV_ORBIT_RADIUS), int(NAV_ZOOM_AMOUNT)})
            speed.f[c] *= kFastTranslation;
        for (int c : {0, 1, 2, int(NAV_ORBIT_RADIUS)})
            delta.f[c] *= kFastTranslation;
        for (int c = NAV_YAW; c <= NAV_ORBIT_Y; ++c) {
            speed.f[c] *= kFastRotation;
            delta.f[c] *= kFastRotation;
        }
    }
    if (smoothing) {
        // The exponential makes the smoothing independent of the frame rate, since the factors of
        // two half steps multiply to that of a whole one. With elapsed equal to smoothingTime f is
        // 0.37, so 63 % of the gap closes in one step.
        const double f = std::exp(float(-elapsed / smoothingTime));
        for (int c = 0; c < NAV_COMPONENTS; ++c) {
            smoothedSpeed.set(c, f * smoothedSpeed.get(c) + (1 - f) * speed.get(c));
            totalDelta.set(c, totalDelta.get(c) + delta.get(c));
            // A delta is spread over several frames without losing any of it: a delta of 1 at f =
            // 0.37 gives frame amounts of 0.63, 0.23 and so on, which add up to 1.
            const double next = f * smoothedTotal.get(c) + (1 - f) * totalDelta.get(c);
            frameDelta.set(c, next - smoothedTotal.get(c));
            smoothedTotal.set(c, next);
        }
    } else {
        for (int c = 0; c < NAV_COMPONENTS; ++c) {
            smoothedSpeed.set(c, speed.get(c));
            totalDelta.set(c, totalDelta.get(c) + delta.get(c));
            // The same totals are kept without smoothing, so whatever the smoothing still owed is
            // paid in the first frame after it is switched off.
            frameDelta.set(c, totalDelta.get(c) - smoothedTotal.get(c));
            smoothedTotal.set(c, totalDelta.get(c));
        }
    }

    if (player && player->NavigationFields().experimental_filterNavigation.getValue())
        FilterThroughScript(elapsed);

    moving = false;
    for (int c = 0; c < NAV_COMPONENTS && !moving; ++c)
        moving = std::fabs(smoothedSpeed.get(c)) > kThresholds[c][0] ||
            std::fabs(frameDelta.get(c)) > kThresholds[c][1];
    if (!moving) {
        // With smoothing on, an elapsed time of 0 gives a factor of 1 and pays out no delta, so
        // small values do not prove rest; the step then counts as moving.
        if (elapsed != 0)
            mfResetPValues();
        else
            moving = true;
    }
}

void CNavigation::FilterThroughScript(float elapsed)
{
    // The zoom component is never published: array index 11 holds component 12.
    constexpr int kPublished = NAV_COMPONENTS - 1;
    auto component = [](int i) { return i < NAV_ZOOM_AMOUNT ? i : i + 1; };
    auto publish = [&](SnMFFloat& field, const NavValues& values) {
        field.makeRoom(kPublished, false);
        for (int i = 0; i < kPublished; ++i)
            field.editValues()[i] = float(values.get(component(i)));
        field.setDefault(false);
        field.OnChanged();
    };
    const GNavigationFields p = player->NavigationFields();
    // The in fields are filled first with the unfiltered values, so that without an answer the
    // read-back below returns what was sent. The out fields come last, because a script reacts to
    // their change and by then the frame time must be set.
    publish(p.experimental_navigationFilterS_in, smoothedSpeed);
    publish(p.experimental_navigationFilterD_in, frameDelta);
    p.experimental_navigationFrameTime.setValue(elapsed);
    publish(p.experimental_navigationFilterS_out, smoothedSpeed);
    publish(p.experimental_navigationFilterD_out, frameDelta);
    // A script routed from the out fields has answered synchronously into the in fields.
    const SnMFFloat& speeds = p.experimental_navigationFilterS_in;
    const SnMFFloat& deltas = p.experimental_navigationFilterD_in;
    if (speeds.getNum() != kPublished || deltas.getNum() != kPublished)
        return;
    for (int i = 0; i < kPublished; ++i) {
        smoothedSpeed.set(component(i), speeds[i]);
        frameDelta.set(component(i), deltas[i]);
    }
}

// Adds a small extra orbit that brings the camera's up or, for a vertical drag, its side direction
// into line with a world axis while the user turns the scene. A rate of zero gives no step.
void CNavigation::AdaptiveExamine(float rateX, float rateY, float time, bool useClock)
{
    const float dt = examineLastTime != 0 && useClock ? time - examineLastTime : kFirstStepTime;
    examineLastTime = time;
    const float rate = std::sqrt(rateX * rateX + rateY * rateY);
    const float a = float(std::atan2(std::fabs(rateY), std::fabs(rateX)) * 180 / M_PI);
    // a is 0 for a horizontal drag and 90 for a vertical one. Each weight falls from 1 to 0 within
    // 20 degrees: a = 10 gives wH = 0.75, and between 20 and 70 both are 0, which makes step 0.
    const float wH = std::max(0.0f, 1 - (a / 20) * (a / 20));
    const float wV = std::max(0.0f, 1 - ((a - 90) / 20) * ((a - 90) / 20));
    if (!examineCenterFromBox && wV > wH)
        return;
    Point3<float> n;
    if (wH != 0 && wH > wV)
        n = camera->up;
    else if (wV != 0 && wV > wH)
        n = (camera->target - camera->position).Cross(camera->up);
    n = n.Normalized();
    // g is the world axis to align with and takes the sign of n, so the turn goes the short way.
    // The y axis is the default; when the centre came from the scene box, the axis nearest to n is
    // chosen.
    Point3<float> g(0, n.y < 0 ? -1.0f : 1.0f, 0);
    if (examineCenterFromBox) {
        const Point3<float> m(std::fabs(n.x), std::fabs(n.y), std::fabs(n.z));
        if (m.x > m.y)
            g = Point3<float>(n.x < 0 ? -1.0f : 1.0f, 0, 0);
        if (m.z > std::max(m.x, m.y))
            g = Point3<float>(0, 0, n.z < 0 ? -1.0f : 1.0f);
    }
    const Point3<float> axis = n.Cross(g);
    const float remaining = std::acos(std::min(1.0f, std::fabs(n.Dot(g))));
    // A rate of 2 at weight 0.75 gives min(0.75, 0.25) = 0.25. The step is also limited to a tenth
    // of the remaining angle, so the alignment closes in without overshooting.
    const float b = std::min(std::min(rate, 1.0f) * std::max(wH, wV), 0.125f * rate);
    const float step = std::min(remaining / 10, b * dt);
    if (step != 0 && axis.Length() > 0)
        camera->OrbitCenter(axis, step, examineCenter);
}

void CNavigation::OnTimer()
{
    if (!player || !camera)
        return;
    if (moving || stepPending || falling || positionAnimator.active || orientationAnimator.active ||
        straightenAnimator.active)
        player->setRedraw();
    else
        player->SetCursorModeDW(player->GetCursorModeDW() & ~0x1ul);
    const double now = WorldNow();
    if (positionAnimator.active) {
        const Point3<float> p = positionAnimator.Evaluate(now);
        *camera += p - camera->position;
        camera->OnChanged();
    }
    if (orientationAnimator.active) {
        const Rotation r = orientationAnimator.Evaluate(now);
        setOrientation(&r);
    }
    if (straightenAnimator.active) {
        Vector3t<float> axis;
        double angle = 0;
        straightenAnimator.Step(now).GetAxisRotation(axis, angle);
        // Calls within the same 0.02 s step of the animator have no turn due, and a zero rotation
        // has no axis to turn about.
        if (angle != 0)
            camera->Turn(axis, angle);
    }
    if (camera->changeCount > 0)
        player->setRedraw();
}

// The move starts from wherever the camera is now, so a new goal during a beam causes no jump.
// firstStartTime survives such retargeting: once the chain has run longer than 0.1 s, the next
// move uses the sine profile, which starts at its highest speed instead of from rest. OnTimer
// carries the move out.
void CNavigation::beamTo(const Point3<float>& position, double duration)
{
    if (!camera)
        return;
    const double now = WorldNow();
    CPositionInterpolator& a = positionAnimator;
    const bool wasActive = a.active;
    a.from = camera->position;
    a.to = position;
    a.startTime = now;
    a.endTime = now + duration;
    if (!wasActive)
        a.firstStartTime = now;
    a.easeOut = wasActive && a.startTime - a.firstStartTime > 0.1;
    a.active = true;
    beaming = groundHold = true;
}

void CNavigation::orientTo(const Point3<float>& point, double duration)
{
    if (!camera)
        return;
    const double now = WorldNow();
    const Point3<float> d = point - camera->position;
    // d is not normalised, so for a unit worldUp the length of s is the horizontal distance to the
    // point. A point 10 below and 0.3 aside falls under 0.5, and the camera's present side
    // direction is used instead, since a nearly vertical view hardly defines one.
    Point3<float> s = d.Cross(camera->worldUp);
    if (s.Length() < 0.5f)
        s = (camera->target - camera->position).Cross(camera->up);
    const Point3<float> newUp = s.Cross(d);
    COrientationInterpolator& a = orientationAnimator;
    const bool wasActive = a.active;
    a.from = CameraOrientation(camera->position, camera->target, camera->up);
    a.to = CameraOrientation(camera->position, point, newUp);
    a.startTime = now;
    a.endTime = now + duration;
    if (!wasActive)
        a.firstStartTime = now;
    a.easeOut = wasActive && a.startTime - a.firstStartTime > 0.1;
    a.active = true;
    groundHold = true;
}

// The camera is not changed here: GetStraightened reports the goal, SetUp prepares the steps
// between the two orientations, and OnTimer applies them.
void CNavigation::Straighten()
{
    if (!camera)
        return;
    Point3<float> axis1, axis2, up, target;
    float angle1 = 0, angle2 = 0;
    CameraAxisAngle(*camera, camera->target, camera->up, axis1, angle1);
    camera->GetStraightened(&up, &target);
    CameraAxisAngle(*camera, target, up, axis2, angle2);
    straightenAnimator.SetUp(axis1, angle1, axis2, angle2, WorldNow());
}

void CNavigation::Balance()
{
    if (!camera)
        return;
    Point3<float> axis1, axis2, up;
    float angle1 = 0, angle2 = 0;
    camera->GetBalanced(&up);
    // A squared length under 0.5 is taken as no usable up direction, and no turn is started.
    // Otherwise the target stays and the up direction alone changes, unlike in Straighten.
    if (up.Dot(up) < 0.5f)
        return;
    CameraAxisAngle(*camera, camera->target, camera->up, axis1, angle1);
    CameraAxisAngle(*camera, camera->target, up, axis2, angle2);
    straightenAnimator.SetUp(axis1, angle1, axis2, angle2, WorldNow());
}

float CNavigation::getCurrentSpeed() const
{
    const float x = smoothedSpeed.f[NAV_TX], y = smoothedSpeed.f[NAV_TY],
                z = smoothedSpeed.f[NAV_TZ];
    return std::sqrt(x * x + y * y + z * z);
}

// The answer tells whether ground was found, not whether the camera was straightened. The eye may
// lie up to one avatar height below the ground: with 1.6, h = -1 still straightens and h = -2 does
// not.
int CNavigation::StraightenIfOverGround()
{
    Point3<float> ground;
    if (!camera || !FindGround(ground))
        return 0;
    const float h = (camera->position - ground).Dot(camera->worldUp.Normalized());
    if (h > -(player ? player->NavigationValues().avatarHeight : 0))
        Straighten();
    return 1;
}

int CNavigation::BalanceIfOverGround()
{
    Point3<float> ground;
    if (!camera || !FindGround(ground))
        return 0;
    const float h = (camera->position - ground).Dot(camera->worldUp.Normalized());
    if (h > -(player ? player->NavigationValues().avatarHeight : 0))
        Balance();
    return 1;
}

// The request waits while a camera animation runs and is then used up by one call, even if the
// mode or a bound camera prevents the straightening.
void CNavigation::CheckForStraighten()
{
    if (!straightenPending || (player && player->CameraAnimating()))
        return;
    if (!cameraBound && effectiveMode == NAV_WALK)
        StraightenIfOverGround();
    straightenPending = false;
}

void CNavigation::setPosition(const Point3<float>* position)
{
    if (!camera || !position)
        return;
    *camera += *position - camera->position;
    camera->OnChanged();
}

void CNavigation::setOrientation(const Rotation* orientation)
{
    if (!camera || !orientation)
        return;
    Quaternation q;
    orientation->get(q);
    Matrix m;
    QuaternationToMatrix(q, m);
    m.kind = MK_ROTATION;  // the conversion leaves the kind to its caller
    // The distance has to be read before target is replaced, since the new target is placed that
    // far along the turned view axis.
    const float distance = camera->GetTargetDistance();
    auto turn = [&](const Point3<float>& v) { return RotateOnly(m, v).Normalized(); };
    camera->up = turn(Point3<float>(0, 1, 0));
    camera->target = camera->position + turn(Point3<float>(0, 0, -1)) * distance;
    camera->OnChanged();
}

void CNavigation::setExamineRadius(float radius)
{
    if (!camera)
        return;
    const Point3<float> from = camera->position - examineCenter;
    const Point3<float> to = examineCenter + from.Normalized() * radius;
    *camera += to - camera->position;
    camera->OnChanged();
}

void CNavigation::DisplayCoords()
{
    if (!camera || !player)
        return;
    Point3<float> axis;
    float angle = 0;
    CameraAxisAngle(*camera, camera->target, camera->up, axis, angle);
    char text[256];
    // snprintf cuts a longer line to the buffer, so Message gets a terminated text in that case
    // too.
    std::snprintf(text, sizeof text, "x:%g y:%g z:%g  (%g %g %g a=%g)  fov=%g (%g %g) (%g %g) ",
                  double(camera->position.x), double(camera->position.y),
                  double(camera->position.z), double(axis.x), double(axis.y), double(axis.z),
                  double(angle), camera->GetFovY(), camera->width, camera->height, camera->zNear,
                  camera->zFar);
    player->Message(text, 0);
}
