// CNavigation: collision and ground following. After the per-frame step moved the camera, the
// move is tested with the avatar's box swept along it: the camera stops where the box first
// touches and slides along the obstacle by the approach angle. Then, in walk-like modes, the eye
// is kept at the avatar height above the ground, falling with gravity when the ground drops away.

#include <cmath>

#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "render/GCamera.h"
#include "scenegraph/SnSFBool.h"
#include "view/CNavigation.h"
#include "view/INavigationContext.h"

namespace {

constexpr float kSideFactor = 0.8f;       // half the box's width, in collision distances
constexpr float kPushBackFactor = 0.03f;  // the nudge back toward the old position
constexpr float kFloorLike = 0.3f;        // a normal with less horizontal part is floor
constexpr float kFallSpeedAfterSkip = 3.0f;
constexpr float kLevelSlope = -0.01f;

// The avatar box: 4 to 7 the start face, 0 to 3 the end face (the start face moved along the
// sweep); six quadrilaterals.
const int kBoxFaces[] = {4, 4, 5, 6, 7, 4, 0, 3, 2, 1, 4, 4, 0, 1, 5,
                         4, 5, 1, 2, 6, 4, 6, 2, 3, 7, 4, 7, 3, 0, 4};

void moveCamera(GCamera& camera, const Point3<float>& by)
{
    camera.position += by;
    camera.target += by;
    camera.OnChanged();
}

Point3<float> scaledTo(const Point3<float>& p, float length)
{
    const float l = p.Length();
    return l > 0 ? p * (length / l) : p;
}

void setGroundContact(INavigationContext& player, bool contact)
{
    SnSFBool& groundContact = player.NavigationFields().groundContact;
    if (groundContact.getValue() != contact)
        groundContact.setValue(contact);
}

}  // namespace

// The shell is made once with its face list and afterwards gets new corners alone. The collision
// model has to be recomputed after the corners change, or the test would still see the previous
// sweep.
void CNavigation::UpdateSpeedBox(const Point3<float>& corner, const Point3<float>& e2,
                                 const Point3<float>& e3, const Point3<float>& e1)
{
    Point3<float> box[8];
    box[4] = corner;
    box[5] = corner + e2;
    box[6] = corner + e2 + e3;
    box[7] = corner + e3;
    for (int i = 0; i < 4; i++)
        box[i] = box[i + 4] + e1;
    if (!avatarShell)
        avatarShell = new GShell(8, box, int(sizeof kBoxFaces / sizeof kBoxFaces[0]), kBoxFaces);
    else
        avatarShell->SetV(8, box);
    avatarShell->ComputeRapidModel();
}

// The box hangs down from the old eye position by avatar height minus step height, so obstacles
// lower than a step pass beneath it, and it reaches one collision distance r beyond the move. With
// heights of 1.6 and 0.6, r = 0.25 and a level move of 1, it is 1 high, 0.4 wide and 1.25 long.
void CNavigation::mfCalculateSpeedBox(const Point3<float>& from, const Point3<float>& to,
                                      Point3<float>& e1, Point3<float>& e3, bool)
{
    const float r = player->NavigationValues().localCollisionDistance;
    const Point3<float> m = to - from;
    e1 = m.Length() > 0 ? scaledTo(m, r) : m;
    e3 = Point3<float>(0,
                       player->NavigationValues().localAvatarHeight -
                           player->NavigationValues().localStepHeight,
                       0);
    // A purely vertical move is parallel to e3 and gives a zero cross product, so the box then has
    // no width.
    Point3<float> w = m.Cross(e3);
    if (w.Length() > 0)
        w = scaledTo(w, kSideFactor * r);
    UpdateSpeedBox(from - e3 - w, w * 2.0f, e3, m + e1);
}

void CNavigation::CalculateColisionResponse(const Point3<float>& p, const Point3<float>& n,
                                            const Point3<float>& oldPosition,
                                            Point3<float>& response)
{
    Point3<float> h(n.x, 0, n.z);
    if (h.Length() > 0)
        h = h.Normalized();
    float x = p.Dot(h);
    // h is turned against the penetration, so adding h * x below removes exactly the part of p
    // along h.
    if (x > 0)
        h = -h;
    x = std::fabs(x);
    if (std::fabs(h.x) + std::fabs(h.y) + std::fabs(h.z) > kFloorLike) {
        // The penetration without its part along the wall normal: the slide along the wall.
        const Point3<float> slide = p + h * x;
        // The angle is 0 for a head-on hit and 90 for a grazing one. With a minimum of 30, an
        // angle of 60 gives k = 0.5 and half of collisionResponseFactor; at 30 or less the slide
        // is zero.
        const float angle = float(std::atan2(slide.Length(), x) * 180 / M_PI);
        const float from = collisionResponseMinAngle;
        float k = 0;
        if (angle >= from && from < 90)
            k = (angle - from) / (90 - from);
        response = slide * float((0.5 - 0.5 * std::cos(k * M_PI)) * collisionResponseFactor);
    }
    // The caller has already taken p off the camera, so position + p is the place the move aimed
    // at, and q points from there back to the old position.
    const Point3<float> q = oldPosition - (camera->position + p);
    if (q.Length() > 0)
        response +=
            scaledTo(q, kPushBackFactor * player->NavigationValues().localCollisionDistance);
}

void CNavigation::CollisionDetect(const Point3<float>& oldPosition)
{
    if (!player || !camera || !collisionDetection || camera->position == oldPosition)
        return;
    if (player->NavigationValues().collisionDistance == 0 &&
        player->NavigationValues().localStepHeight != 0)
        return;
    uint32_t word = uint32_t(player->GetCursorModeDW());
    MatrixAndInverse cameraMatrix;
    if (!player->ViewpointMatrixIsIdentity())
        cameraMatrix.Set(player->ViewpointMatrix());
    constexpr int kMode = GRaySelectTraversal::COLLIDE_NAVIGATION, kAllPairs = 1;

    Point3<float> e1, e3, touch, normal;
    mfCalculateSpeedBox(oldPosition, camera->position, e1, e3, false);
    if (!player->CollisionDetect(kMode, cameraMatrix, oldPosition, camera->position, e1,
                                 avatarShell.get(), touch, normal, kAllPairs, false)) {
        if (effectiveMode != NAV_GAME)
            word &= ~kCursorCollision;
        player->SetCursorModeDW(word);
        return;
    }
    word |= kCursorCollision;
    // p is how far the extended end of the sweep lies beyond the touch point; taking it off leaves
    // the eye e1 short of the touch. With a move from 0 to 1, e1 = 0.25 and a touch at 1.1, p is
    // 0.15 and the eye stops at 0.85.
    const Point3<float> p = camera->position + e1 - touch;
    moveCamera(*camera, -p);
    Point3<float> response;
    CalculateColisionResponse(p, normal, oldPosition, response);
    moveCamera(*camera, response);

    // The slide itself may run into something: test it once more, from the old position.
    if (!(camera->position == oldPosition)) {
        Point3<float> again;
        mfCalculateSpeedBox(oldPosition, camera->position, again, e3, false);
        if (player->CollisionDetect(kMode, cameraMatrix, oldPosition, camera->position, e1,
                                    avatarShell.get(), touch, normal, kAllPairs, false)) {
            // A second hit gets no new slide, just the retreat and the nudge, so the correction
            // ends after two tests.
            moveCamera(*camera, -(camera->position + e1 - touch));
            moveCamera(
                *camera,
                scaledTo(oldPosition - camera->position,
                         kPushBackFactor * player->NavigationValues().localCollisionDistance));
        }
    }
    player->SetCursorModeDW(word);
}

void CNavigation::GroundDetect()
{
    if (!player || !camera)
        return;
    bool follow = upright;
    if (modified && !cameraBound && (effectiveMode == NAV_SLIDE || positionAnimator.active))
        follow = false;
    const bool examining = effectiveMode == NAV_EXAMINE || effectiveMode == NAV_GEO_EXAMINE ||
        effectiveMode == NAV_GEO_FLY || effectiveMode == NAV_GEO_FLY_ALT;
    // Without follow the camera is still kept on the ground if collision detection is on and the
    // mode is not an examining one. groundHold, beaming or switched-off ground detection skip the
    // step in either case.
    if ((!follow && (!collisionDetection || examining)) || groundHold || beaming ||
        !groundDetection) {
        fallSpeed = kFallSpeedAfterSkip;
        falling = onGround = false;
        if (player->NavigationFields().groundContact.getValue())
            player->NavigationFields().groundContact.setValue(false);
        return;
    }
    // The first run takes the present place as reference, so the climb measured in
    // GroundDetectRegular starts at zero.
    if (!lastGroundPositionValid) {
        lastGroundPosition = camera->position;
        lastGroundPositionValid = true;
    }
    if (player->GeoMode())
        return;
    GroundDetectRegular();
}

bool CNavigation::FindGround(Point3<float>& point)
{
    if (!player || !camera)
        return false;
    Point3<float> target, ground, normal;
    if (player->GroundDetect(camera->position, target, ground, normal) <= 0)
        return false;
    // The geographic query answers where the eye belongs, not the ground point.
    point = player->GeoMode() ? target : ToCamera(ground);
    return true;
}

void CNavigation::GroundDetectRegular()
{
    Point3<float> target, groundPoint, normal;
    const int found = player->GroundDetect(camera->position, target, groundPoint, normal);
    onGround = found > 0;
    if (!onGround) {
        falling = false;
        setGroundContact(*player, true);
        fallSpeed = 1.0f;
        return;
    }
    Point3<float> d = target - camera->position;
    const float S = player->NavigationValues().stepHeight,
                H = player->NavigationValues().avatarHeight;
    // A climb since the last step faster than S per second counts as leaving the ground, so the
    // way down is a fall and not a snap.
    const bool rose =
        lastGroundPositionValid && (camera->position.y - lastGroundPosition.y) > frameTime * S;
    // The speed grows while falling and otherwise restarts: at an acceleration of 10 and frames of
    // 0.1 s it is 1, then 2, which gives steps of 0.1 and 0.2.
    fallSpeed = falling ? frameTime * fallAcceleration + fallSpeed : frameTime * fallAcceleration;
    const float fallStep = fallSpeed * frameTime;
    if (!gravity && d.y < 0) {
        fallSpeed = 1.0f;  // without gravity the avatar is lifted, never lowered
        return;
    }
    Point3<float> back = camera->position - camera->target;
    back.y = 0;
    if (back.Length() > 0)
        back = back.Normalized();
    // Negative means downhill in the view direction: a dot product of -0.25 gives about -0.39. On
    // gentle descents, from -maxSnapSlope to kLevelSlope, the eye snaps down to the ground at once
    // unless another of the conditions asks for a fall.
    const float slope = float(std::floor(back.Dot(normal) * 1000) / 1000 * M_PI / 2);
    const bool fall = slope < -maxSnapSlope || slope > kLevelSlope || d.y < -H || falling || rose;
    // A longer drop is cut to this frame's fall step, and falling keeps FlushState applying steps
    // even without input. A shorter drop, or a lift, is applied whole and ends the fall.
    if (fall && d.y < -fallStep) {
        d.y = -fallStep;
        falling = true;
        setGroundContact(*player, false);
    } else {
        fallSpeed = 1.0f;
        falling = false;
        setGroundContact(*player, true);
    }
    moveCamera(*camera, d);
    lastGroundPosition = camera->position;
}
