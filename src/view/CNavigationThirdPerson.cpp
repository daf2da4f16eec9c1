// CNavigation: the third-person camera and object following. While the player's third-person
// view is on, a second camera is placed every frame behind the eye (the global camera) from the
// player's follow fields, pulled in front of geometry that would hide the eye, and smoothed so
// that it trails the eye's moves. In follow mode the eye rides along with a clicked object.

#include <cmath>

#include "base/math/Matrix.h"
#include "base/math/Quaternation.h"
#include "base/math/Rotation.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "render/GCamera.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"
#include "view/CNavigation.h"
#include "view/GCameraValue.h"
#include "view/INavigationContext.h"

namespace {

constexpr float kSweepNearMargin = 0.95f;  // of the near distance: the sweep's least movement
constexpr int kCameraAllPairs = 2;

// A zero vector comes back unchanged instead of being divided by zero, so cross and dot products
// built on it stay zero and the length tests in the callers can catch them.
Point3<float> unitOrZeroVector(const Point3<float>& p)
{
    const float l = p.Length();
    return l > 0 ? p * (1 / l) : p;
}

// Eye and target move by the same amount, which keeps the view direction and the target distance.
void shiftCameraBy(GCamera& camera, const Point3<float>& by)
{
    camera.position += by;
    camera.target += by;
}

// v turned by angle about the unit axis u.
Point3<float> turnedAboutAxis(const Point3<float>& v, const Point3<float>& u, float angle)
{
    // Rodrigues' rotation formula; u must have length 1. For example, v (0, 0, -1) turned by 90
    // degrees about u (0, 1, 0) gives u x v, which is (-1, 0, 0).
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + u.Cross(v) * s + u * (u.Dot(v) * (1 - c));
}

}  // namespace

// The offset is kept even while there is no player, and a null offset changes nothing. Its x is
// the distance back and y and z are orbit angles: (5, 0.1, 0.2) becomes dolly (0, 0, -5) and orbit
// (0.1, 0.2, 0). A zero offset switches the view off and leaves both follow fields as they were.
void CNavigation::setPositionOffset(const Point3<float>* offset)
{
    if (!offset)
        return;
    positionOffset = *offset;
    const bool on = offset->Length() != 0;
    if (!player)
        return;
    if (on) {
        player->NavigationFields().followDolly.setValue(Point3<float>(0, 0, -offset->x));
        player->NavigationFields().followOrbit.setValue(Point3<float>(offset->y, offset->z, 0));
    }
    player->SetThirdPersonView(on, false);
    player->ShowAvatar(on);
}

void CNavigation::UpdateThirdPersonCamPosition(bool store)
{
    if (!player || !player->ThirdPersonCamera() || !player->GlobalCamera())
        return;
    player->UpdateGlobalCamera();
    const GCamera& eye = *player->GlobalCamera();
    GCamera& c = *player->ThirdPersonCamera();
    // Each placement starts again from a full copy of the eye, so the offsets below do not add up
    // from frame to frame.
    c = eye;
    if (player->DirectPhysicalCamDolly()) {
        Quaternation q;
        player->PhysicalCameraRotation().get(q);
        Matrix m;
        QuaternationToMatrix(q, m);
        m.kind = MK_ROTATION;
        // Taken before the position moves; otherwise the physical camera's offset would leak into
        // the view direction.
        const Point3<float> direction = RotateOnly(m, c.target - c.position);
        c.position += player->PhysicalCameraOffset();
        c.up = RotateOnly(m, c.up);
        c.target = c.position + direction;
    } else {
        const Point3<float> dolly = player->NavigationFields().followDolly.getValue();
        const Point3<float> orbit = player->NavigationFields().followOrbit.getValue();
        const Point3<float> pan = player->NavigationFields().followPan.getValue();
        c.Dolly(dolly.x, dolly.y, dolly.z, 0);
        // The orbit centre is the eye itself, so the dolly has to come first: without it the
        // camera would still stand on the centre it should swing round.
        c.OrbitCenter(orbit.x, orbit.y, 0, eye.position, 0, false);
        c.Pan(pan.x, pan.y, 0);
    }
    // Storing makes this placement the state that Smoth3rdCam blends from, so the next smoothed
    // frame starts here.
    if (store) {
        storedPosition = c.position;
        storedUp = c.up;
        storedDirection = c.target - c.position;
        thirdPersonPlaced = true;
    }
}

void CNavigation::UpdateThirdPersonCam(float elapsed)
{
    // Nothing is stored here, because the stored values still hold the last smoothed camera, which
    // Smoth3rdCam needs for its blend.
    UpdateThirdPersonCamPosition(false);
    if (!player || !player->ThirdPersonCamera() || !player->GlobalCamera())
        return;
    GCamera& c = *player->ThirdPersonCamera();
    if (thirdPersonCollision && !cameraAnimating) {
        // The box from just before the eye back to the camera, as wide as the near plane: where
        // it first meets geometry the camera stands instead, so nothing hides the eye.
        const Point3<float> e = player->GlobalCamera()->position;
        const Point3<float> d = unitOrZeroVector(c.position - e);
        const float r = player->NavigationValues().localCollisionDistance;
        const Point3<float> start = e + d * r;
        const float n = float(c.zNear);
        const float length = c.GetTargetDistance();
        // A camera nearer to the eye than the collision distance is not swept. With a distance of
        // 0.25, a camera 5 away is swept over 4.75, while one 0.2 away gives -0.05 and is left
        // alone. The length test also protects the divisions below.
        if (length > 0 && (c.position - start).Dot(d) > 0) {
            // Brings the effective width and height up to date. They measure the view at the
            // target distance, so n / length scales them down to the near plane: width 2 at
            // distance 2 with a near distance of 0.1 gives a half width of 0.05.
            c.UpdateViewProjectionMatrix();
            const float halfWidth = float(c.effectiveWidth / 2) * n / length;
            const float halfHeight = float(c.effectiveHeight / 2) * n / length;
            const Point3<float> side = unitOrZeroVector((c.position - c.target).Cross(c.up));
            const Point3<float> up = unitOrZeroVector(side.Cross(c.target - c.position));
            // The box is centred on the line from start to camera, so the signs of side and up do
            // not matter, only that they span its cross-section.
            UpdateSpeedBox(start - side * halfWidth - up * halfHeight, side * (2 * halfWidth),
                           up * (2 * halfHeight), c.position - start);
            Point3<float> touch, normal;
            if (player->CollisionDetect(GRaySelectTraversal::COLLIDE_CAMERA, MatrixAndInverse(),
                                        start, c.position, d * (kSweepNearMargin * n),
                                        avatarShell.get(), touch, normal, kCameraAllPairs, true))
                shiftCameraBy(c, touch - c.position);
        }
    }
    // Examine mode shows the placement without lag. Clearing the flag makes later smoothing begin
    // from the camera of that moment rather than from an outdated one.
    if (selectedMode != NAV_EXAMINE)
        Smoth3rdCam(elapsed);
    else
        thirdPersonPlaced = false;
    // Needed even after Smoth3rdCam, which can return early without reporting the moves made
    // above.
    c.OnChanged();
}

void CNavigation::Smoth3rdCam(float elapsed)
{
    if (!player || !player->ThirdPersonCamera() || !player->GlobalCamera())
        return;
    // A time constant of zero means no smoothing and must not reach the division below.
    if (thirdPersonSmoothingTau == 0 || cameraAnimating) {
        thirdPersonPlaced = false;
        return;
    }
    GCamera& c = *player->ThirdPersonCamera();
    const GCamera& eye = *player->GlobalCamera();
    // On the first frame the stored state equals the camera, so the blend leaves it where it is.
    if (!thirdPersonPlaced) {
        storedPosition = c.position;
        storedUp = c.up;
        storedDirection = c.target - c.position;
        thirdPersonPlaced = true;
    }
    // f is the share of the old state that remains. With elapsed equal to the time constant it is
    // about 0.37, so 63 percent of the way is covered. Two short steps multiply to the same share
    // as one long one, which makes the lag independent of the frame rate.
    const float f = std::exp(-elapsed / thirdPersonSmoothingTau), g = 1 - f;
    const Point3<float> unsmoothed = c.position;

    if (!thirdPersonModeA) {
        storedPosition = c.position * g + storedPosition * f;
        storedDirection = (c.target - c.position) * g + storedDirection * f;
        storedUp = c.up * g + storedUp * f;
    } else {
        // Turns are smoothed as turns about the world's up, so the camera swings round the eye
        // instead of cutting across.
        const Point3<float> u = unitOrZeroVector(c.worldUp);
        const Point3<float> direction = c.target - c.position;
        const float l = direction.Length();
        const Point3<float> now = unitOrZeroVector(direction);
        const Point3<float> stored = unitOrZeroVector(storedDirection);
        const Point3<float> nowFlat = now - u * now.Dot(u);
        const Point3<float> storedFlat = stored - u * stored.Dot(u);
        // The signed angle about u from the stored heading to the present one, the shorter way
        // round. Looking straight along u leaves both flat vectors zero and the angle 0.
        const float angle = std::atan2(storedFlat.Cross(nowFlat).Dot(u), storedFlat.Dot(nowFlat));
        // The stored direction is turned by the whole angle, so its heading matches the present
        // one and the blend below smooths only the tilt.
        const Point3<float> turned = turnedAboutAxis(stored, u, angle);
        storedDirection = unitOrZeroVector(now * g + turned * f) * l;
        storedUp = c.up;
        const Point3<float> k = unitOrZeroVector(eye.position - c.position);
        const Point3<float> eyeUp = unitOrZeroVector(eye.up);
        // Removes the parts along the line to the eye and along the eye's up, leaving the sideways
        // lag, which is made up at once; distance and height still trail. With the eye at the
        // origin, k (0, 0, -1) and up (0, 1, 0), a stored (1, 2, 6) becomes (0, 2, 6).
        Point3<float> rest = eye.position - storedPosition;
        rest -= k * rest.Dot(k);
        rest -= eyeUp * rest.Dot(eyeUp);
        storedPosition += rest;
        storedPosition = c.position * g + storedPosition * f;
    }
    c.position = storedPosition;
    c.up = storedUp;
    c.target = c.position + storedDirection;

    // The smoothed camera may lag into the eye: it is kept a near distance plus the collision
    // distance away, back along the line to where it was placed.
    const Point3<float> forward = unitOrZeroVector(c.target - c.position);
    const Point3<float> nearPoint = c.position + forward * float(c.zNear);
    const float gap =
        (eye.position - nearPoint).Dot(forward) - player->NavigationValues().localCollisionDistance;
    // A negative gap means the near plane is closer to the eye than the collision distance, or
    // beyond it. With the unsmoothed camera further back, span is negative too, so the factor is
    // positive and the shift leads towards that camera. The stored position moves along, so the
    // next frame does not undo it.
    if (gap < 0) {
        const float span = (unsmoothed - nearPoint).Dot(forward);
        if (span != 0) {
            const Point3<float> back = (unsmoothed - c.position) * (gap / span);
            shiftCameraBy(c, back);
            storedPosition += back;
        }
    }
    stepPending = true;
    c.OnChanged();
}

void CNavigation::Update_viewpointThirdPerson_Fields()
{
    if (!player || !player->GlobalCamera())
        return;
    // The global and third-person cameras already hold world coordinates.
    const GCamera* c = player->ThirdPersonViewOn() && player->ThirdPersonCamera()
        ? player->ThirdPersonCamera()
        : player->GlobalCamera();
    if (!(c->position == publishedPosition) || thirdPersonChanged) {
        player->NavigationFields().viewpointPositionThirdPerson.setValue(c->position);
        publishedPosition = c->position;
    }
    // The direction is compared instead of the target, so a camera that merely slides publishes a
    // new position but no new orientation. thirdPersonChanged forces both out once.
    const Point3<float> direction = c->target - c->position;
    if (!(direction == publishedDirection) || !(c->up == publishedUp) || thirdPersonChanged) {
        Vector3t<float> axis;
        float angle = 0;
        ConvertCameraToOrientation(c->position, c->target, c->up, axis, angle);
        player->NavigationFields().viewpointOrientationThirdPerson.setValue(
            Rotation(axis.x, axis.y, axis.z, angle));
        publishedDirection = direction;
        publishedUp = c->up;
    }
    thirdPersonChanged = false;
}

// The world point is the baseline for FollowObjectStep, so the first step carries only movement
// made since then.
void CNavigation::SetFollowObject(const SnPath& path, const Point3<float>& localPoint,
                                  const Point3<float>& worldPoint, const Point3<float>&)
{
    following = true;
    followPath = path;
    followPoint = localPoint;
    followPrevious = worldPoint;
}

void CNavigation::SetFollowObjectOff()
{
    following = false;
    followPath.Flush();
}

void CNavigation::FollowObjectStep()
{
    if (!camera)
        return;
    Point3<float> p = followPoint;
    Matrix m;
    // The matrix down to the path's last node takes the local point to where the object is now.
    // With an empty path the point is used as it stands.
    if (followPath.getLength() > 0 && followPath.getMatrix(m, followPath.getLength() - 1, 0))
        p = m * followPoint;
    // Only the point's movement is passed on: if it goes from (1, 0, 0) to (1, 0, 3), eye and
    // target both move by 3 in z. The eye does not turn with the object.
    const Point3<float> by = p - followPrevious;
    if (!(by == Point3<float>())) {
        shiftCameraBy(*camera, by);
        camera->OnChanged();
        if (player)
            player->setRedraw();
    }
    followPrevious = p;
}
