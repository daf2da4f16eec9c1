/*
 * Answers the player's spatial questions by sending a GRaySelectTraversal through its world: what
 * lies under the pointer, what stops a move, and where the ground is. A pointer pick turns the
 * position into a world ray, walks the scene and hands each sensor or anchor of the hit to
 * DoHitElement, keeping the player's list of touched-over sensors in step. The movement queries
 * leave the avatar out of the walk and tell the Collision nodes they hit. The ray-based ones take
 * points in the bound viewpoint's frame and convert them to world coordinates for the cast.
 */
#include "player/GPicking.h"

#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/rapidCollide.h"
#include "input/GMultiSensorHandler.h"
#include "input/GSensorHandler.h"
#include "input/SnGeometrySensor.h"
#include "input/SnTouchSensor.h"
#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnCollision.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "render/D3DCompat.h"
#include "render/GCamera.h"
#include "view/CNavigation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {
constexpr int kPickMessageType = 1;
constexpr uint32_t kCursorOverSensor = 0x8;
constexpr uint32_t kCursorOverBits = 0x8 | 0x10;
constexpr int kTooltipMax = 59;
constexpr int kExactPicking = 2;

enum Action : int { kMove = 1, kPress = 3, kFollow = 5, kDoubleClick = 6 };
// DoHitElement's answers are OR-ed together, so they are bit sets: 2 marks a sensor, 4 an anchor
// with a URL, 16 a sensor that needs dragging, and 1 is in each of them except kNoElement. An
// anchor (5) together with a drag sensor (19) gives 23.
enum Element : int { kNoElement = 0, kEmptyAnchor = 1, kSensor = 3, kAnchor = 5, kDragSensor = 19 };

constexpr int kExactFaces = 2;
constexpr float kGroundRayLength = 100000.0f;
constexpr float kGeoGroundRayLength = 1000000000.0f;

Point3<float> normalisedOr(const Point3<float>& p)
{
    // A zero vector comes back unchanged instead of being divided by zero.
    const float length = p.Length();
    return length > 0 ? p / length : p;
}

// The hit face's normal turned into the world (the inverse transpose keeps it upright under
// non-uniform scales).
Point3<float> worldNormal(const GHitInfo& hit)
{
    if (hit.matrix.kind == MK_IDENTITY)
        return hit.faceNormal;
    Matrix inverse;
    inverse.SetToInverse(hit.matrix);
    // Scales in the matrix change the length, so callers normalise the result.
    return RotateOnly(Transpose(inverse), hit.faceNormal);
}

// The Collision nodes a hit lists send collideTime at the player's time; the X3D node also
// becomes active.
void fireCollisionNodes(const GHitInfo& hit, double now)
{
    for (SnNode* node : hit.sensors) {
        if (auto* vrml = dynamic_cast<SnCollision*>(node)) {
            vrml->collideTime.setValue(now);
        } else if (auto* x3d = dynamic_cast<SnCollisionX3D*>(node)) {
            x3d->collideTime.setValue(now);
            x3d->isActive.setValue(true);
        }
    }
}

}  // namespace

GPicking::GPicking(GPlayer& player) : player(player) { }

GPicking::~GPicking() = default;

// The camera the pointer looks through. It can be null when the player has no global camera, so
// callers test it.
GCamera* GPicking::GetPointerCamera() const
{
    return player.thirdPersonView && player.thirdPersonCamera ? player.thirdPersonCamera
                                                              : player.globalCamera;
}

// Takes a pointer position of -1 .. 1 on both axes and rescales it to the 0 .. 1 the camera
// expects: -1 becomes 0, 0 becomes 0.5. The ray runs from the point at depth 0 to the one at depth
// 1; without a camera it is a default ray.
void GPicking::ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray)
{
    GCamera* camera = GetPointerCamera();
    if (!camera) {
        ray = RayRange3<float>();
        return;
    }
    camera->UpdateViewProjectionMatrix();
    Point3<float> nearPoint, farPoint;
    camera->ComputeWorldRay((point.x + 1) / 2, (point.y + 1) / 2, nearPoint, farPoint, 0, 1);
    ray.Set(nearPoint, farPoint);
}

// Created on the first sensor hit and kept for later picks.
GMultiSensorHandler* GPicking::GetSensorHandler()
{
    if (!sensorHandler)
        sensorHandler = new GMultiSensorHandler(&player);
    return sensorHandler.get();
}

// Returns 0 when picking is not possible, nothing is hit, or a move or press hits something
// without sensors; otherwise the OR of the element answers. Follow and double click skip the
// sensors and return 1 for any hit.
int GPicking::CheckForSensors(float x, float y, int mouseFlags, int action, bool)
{
    if (player.loads.preloadInlines || !player.worldScene || !player.renderState)
        return 0;
    // The message shown before the pick, kept so that a change made by sensor events during it can
    // be recognised further down.
    GStringT<char> startText;
    if (player.hostWindow)
        startText = player.hostWindow->GetLastMessage();
    GStringT<char> statusText, tooltip;

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_SENSORS;
    t.precision = kExactPicking;
    t.hitDetails = t.recordPath = true;
    // Without a viewport of its own the player draws into the whole window.
    const GRectInt& v = player.viewportRect.width > 0 && player.viewportRect.height > 0
        ? player.viewportRect
        : player.windowRect;
    t.viewport = v;
    // Width and height less one map the range onto the first and last pixel: with v.x 0 and a
    // width of 801, x = -1 gives 0, x = 0 gives 400 and x = 1 gives 800.
    t.pickPoint =
        Point3<float>(v.x + (x + 1) / 2 * (v.width - 1), v.y + (y + 1) / 2 * (v.height - 1), 0);
    GCamera* camera = GetPointerCamera();
    if (camera) {
        // The walk keeps the global camera even in third person view; only the physical camera
        // follows the pointer's.
        t.SetCamera(player.globalCamera);
        t.SetPhysicalCamera(camera, GDB_BACK);
        t.lastHitWins = camera->orthographic;
    }
    ComputeWorldRay(Point3<float>(x, y, 0), t.ray);
    t.InitializeAttributes();
    t.layerMode = 1;  // layers queue themselves and are tested over the scene
    player.Traverse(t);
    // Layers were only queued during the walk, so they have to be tested before the hit is read.
    t.RaySelectLayerElements(0);
    GHitInfo* hit = t.GetHit();

    int answer = 0;
    if (!hit) {
        player.ClearTouchSensorsIsOver();
        // Only a text that picking itself put there is blanked; a message of another type stays.
        if (action == kMove && player.hostWindow &&
            player.hostWindow->GetLastMessageType() == kPickMessageType && !startText.isEmpty())
            player.Message("", kPickMessageType);
        return 0;
    }
    if (action == kMove || action == kPress) {
        // Touch sensors no longer under the pointer leave the over list.
        for (int i = 0; i < player.overTouchSensors.getNum();) {
            SnNode* node = player.overTouchSensors.get1(i);
            // The index moves on only past a sensor that stays, since removal shifts the rest
            // down: with A, B, C listed and only B hit, A goes at 0, B is then found at 0 and
            // kept, and C goes at 1.
            const bool stillHit =
                std::find(hit->sensors.begin(), hit->sensors.end(), node) != hit->sensors.end();
            if (stillHit) {
                i++;
                continue;
            }
            // The reference keeps the node alive after its removal, because isOver is still
            // written to it.
            Ref<SnNode> held(node);
            player.overTouchSensors.remove(node);
            if (auto* touch = dynamic_cast<SnTouchSensor*>(node))
                touch->isOver.setValue(false);
        }
        if (hit->sensors.empty()) {
            if (player.hostWindow) {
                if (action == kMove &&
                    player.hostWindow->GetLastMessageType() == kPickMessageType &&
                    !startText.isEmpty())
                    player.Message("", kPickMessageType);
                player.hostWindow->SetToolTipText("", MESSAGE_TYPE(kPickMessageType));
            }
        } else {
            answer = 1;
            GMultiSensorHandler* handler = GetSensorHandler();
            // The hit's list is copied: sensor events may run routes that pick again.
            const std::vector<SnNode*> elements = hit->sensors;
            GHitInfo copy = *hit;
            for (SnNode* element : elements)
                answer |= DoHitElement(action, x, y, mouseFlags, copy, element, statusText, tooltip,
                                       handler);
            if (player.hostWindow) {
                // A message that differs from the starting one was written by the sensor events
                // themselves. The lock then keeps the pick's own status text from overwriting it.
                if (action == kMove && !(player.hostWindow->GetLastMessage() == startText))
                    statusTextLocked = true;
                if (!statusTextLocked && !(statusText == startText))
                    player.Message(statusText.getString(), kPickMessageType);
                player.hostWindow->SetToolTipText(tooltip.getString(),
                                                  MESSAGE_TYPE(kPickMessageType));
            }
        }
    } else {
        answer = 1;  // follow and double click only ask whether something is there
        if (action == kFollow) {
            // The view leaves the bound viewpoint's frame and rides along with the object.
            const GHitInfo copy = *hit;
            player.BindViewpoint(nullptr);
            if (player.navigation)
                player.navigation->SetFollowObject(copy.path, copy.localPoint, copy.worldPoint,
                                                   copy.normal);
        }
    }
    // A hit without sensors is returned as 0 but stored as 1, so pickResult still tells that
    // something was under the pointer. The early returns leave the former value in place.
    pickResult = answer | 1;
    if (player.hostWindow) {
        // Only a sensor or an anchor with a URL changes the cursor; a bare 1 does not. One bit is
        // set here but two are cleared, so a mode of 0x1A falls back to 0x02.
        if ((answer & (2 | 4)) && action != kFollow)
            player.SetCursorModeDW(player.GetCursorModeDW() | kCursorOverSensor);
        else
            player.SetCursorModeDW(player.GetCursorModeDW() & ~(unsigned long)kCursorOverBits);
    }
    return answer;
}

// Handles one element of a hit and returns its Element code. Anchors are tried first, then on a
// press the geometry sensors, then touch sensors, then other sensors. statusText grows from
// element to element, while a later element's tooltip replaces an earlier one.
int GPicking::DoHitElement(int action, float, float, int, GHitInfo& hit, SnNode* element,
                           GStringT<char>& statusText, GStringT<char>& tooltip,
                           GMultiSensorHandler*& sensorHandler)
{
    if (!element)
        return kNoElement;
    if (auto* anchor = dynamic_cast<SnAnchor*>(element)) {
        const GStringT<char>& description = anchor->description.getValue();
        if (!description.isEmpty()) {
            statusText += description.getString();
            statusText += "  ";
        }
        // A title parameter wins whatever its length; a description serves as tooltip only up to
        // 59 characters.
        if (std::optional<GString> title = anchor->GetParameter("title="))
            tooltip = title->getString();
        else if (!description.isEmpty() && description.getLength() <= kTooltipMax)
            tooltip = description;
        // An anchor without a URL has still added its description, but it is never made pending
        // and does not change the cursor. The return also guarantees that url[0] exists below.
        if (anchor->url.getNum() == 0)
            return kEmptyAnchor;
        if (description.isEmpty() && !anchor->url[0].isEmpty()) {
            statusText += anchor->url[0].getString();
            statusText += " ";
        }
        // A press only remembers the anchor. If a hit lists several with URLs, the last one
        // handled stays.
        if (action == kPress)
            pendingAnchor = anchor;
        return kAnchor;
    }
    auto* touch = dynamic_cast<SnTouchSensor*>(element);
    // Writes isOver only on the change to true and lists the sensor once. CheckForSensors later
    // walks that list to send false. For an element that is no touch sensor this does nothing.
    auto markOver = [&]() {
        if (touch && !touch->isOver.getValue()) {
            touch->isOver.setValue(true);
            if (player.overTouchSensors.find(touch) < 0)
                player.overTouchSensors.append(touch);
        }
    };
    if (action == kPress) {
        if (auto* sensor = dynamic_cast<SnGeometrySensor*>(element)) {
            // Each pressed sensor gets its own handler, which needs the hit and the sensor before
            // InitPath. The multi-handler then collects them, so one press can work several
            // sensors. The return below means that a pressed geometry sensor adds no status text
            // and sets no hit fields here.
            Ref<GSensorHandler> handler(new GSensorHandler(&player));
            handler->hit = hit;
            handler->SetSensor(sensor);
            handler->InitPath();
            markOver();
            if (sensorHandler)
                sensorHandler->add(handler.get());
            return sensor->NeedMouseDrag() ? kDragSensor : kSensor;
        }
    }
    if (touch) {
        const GStringT<char>& description = touch->description.getValue();
        if (!description.isEmpty()) {
            statusText += description.getString();
            statusText += "  ";
            if (description.getLength() <= kTooltipMax)
                tooltip = description;
        } else {
            // Keeps two unnamed sensors under the pointer from showing the word twice.
            if (!(statusText == GStringT<char>("Touch ")))
                statusText += "Touch ";
            if (!touch->getName().isEmpty())
                statusText += touch->getName().getString();
        }
        markOver();
        MatrixAndInverse frame;
        hit.GetSensorMatrix(touch, frame);
        // The normal is worked out only when something is connected to hitNormal, and a zero
        // normal is left out because it has no direction. It is turned from the hit shape's frame
        // into the world, then into the sensor's.
        if (touch->hitNormal.getConnections() && hit.normal != Point3<float>()) {
            Point3<float> n = RotateOnly(frame.inverse, RotateOnly(hit.matrix, hit.normal));
            touch->hitNormal.setValue(n.Normalize());
        }
        const Point3<float> point = frame.inverse * hit.worldPoint;
        // A pointer resting on the same point sends no further hitPoint event.
        if (point != touch->hitPoint.getValue())
            touch->hitPoint.setValue(point);
        touch->hitTexCoord.setValue(Point2d<float>(hit.texCoord[0].x, hit.texCoord[0].y));
        return kSensor;
    }
    // Other sensors only contribute their type name and node name to the status text; no event is
    // sent to them here.
    if (auto* sensor = dynamic_cast<SnSensor*>(element)) {
        statusText += sensor->Id().getName();
        statusText += " ";
        if (!sensor->getName().isEmpty())
            statusText += sensor->getName().getString();
        return kSensor;
    }
    return kNoElement;
}

// Callers fill in mode, precision and ray first; this sets the cameras, initialises and walks.
// Null means that nothing was hit.
GHitInfo* GPicking::CastWithoutAvatar(GRaySelectTraversal& t)
{
    if (player.globalCamera) {
        t.SetCamera(player.globalCamera);
        t.SetPhysicalCamera(GetPointerCamera(), GDB_BACK);
    }
    t.InitializeAttributes();
    player.TraverseWithoutAvatar(t);
    return t.GetHit();
}

// Looks along a straight move for a surface and answers where to stop short of it. A collision
// distance of 0 or a move of no length finds nothing, and on false stopPoint and normal stay
// untouched.
bool GPicking::CollisionDetect(const Point3<float>& from, const Point3<float>& to,
                               Point3<float>& stopPoint, Point3<float>& normal)
{
    if (player.collisionDistance == 0)
        return false;
    Point3<float> p0 = from, p1 = to;
    if (!player.viewpointMatrixIsIdentity) {
        p0 = player.viewpointMatrix * from;
        p1 = player.viewpointMatrix * to;
    }
    const float length = (p1 - p0).Length();
    if (length == 0)
        return false;

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_GROUND;  // honours Collision's collide and proxy
    t.precision = kExactFaces;
    t.ray.Set(p0, p1);
    // Looks past the goal by the collision distance, so that a wall just behind it still counts: a
    // move of 2 with a distance of 0.25 searches 2.25 ahead. It follows Set so that this length is
    // the one that holds.
    t.ray.tMax = length + player.collisionDistance;
    GHitInfo* hit = CastWithoutAvatar(t);
    if (!hit)
        return false;

    const Point3<float> at = hit->worldPoint;
    Point3<float> n = normalisedOr(worldNormal(*hit));
    // The normal is made to face the side the move comes from, whichever way the face was wound.
    if ((p0 - at).Dot(n) < 0)
        n = -n;
    const Point3<float> v = at - p0;
    const float reach = v.Length();
    // Stops the collision distance short of the surface, measured along the move. With the surface
    // 2 away and a distance of 0.25 the factor is 0.875, so the stop is at 1.75. A start already
    // closer than the distance gives a negative factor and is pushed back: 0.1 away gives -1.5, a
    // stop 0.15 behind the start.
    Point3<float> stop = reach > 0 ? p0 + v * ((reach - player.collisionDistance) / reach) : p0;
    if (!player.viewpointMatrixIsIdentity) {
        stop = player.viewpointMatrixInverse * stop;
        n = RotateOnly(player.viewpointMatrixInverse, n);
    }
    stopPoint = stop;
    normal = n;
    fireCollisionNodes(*hit, player.currentTime);
    return true;
}

// Tests the avatar's shell, moved by movement, against the world instead of a single ray. A shell
// without a bounding box cannot be tested and counts as no collision.
bool GPicking::CollisionDetect(int mode, const MatrixAndInverse& cameraMatrix,
                               const Point3<float>& from, const Point3<float>&,
                               const Point3<float>& movement, GShell* shell,
                               Point3<float>& touchPoint, Point3<float>& normal, int colliderMode,
                               bool)
{
    if (!shell || !shell->GetBBox())
        return false;
    Ref<GShell> held(shell);
    // The shell's collision model is built on first use and again when its action flags ask for
    // it.
    if (!shell->rapidModel || (shell->action_flags & GShell::ActionRapid))
        shell->ComputeRapidModel();
    if (!collider)
        collider = std::make_shared<rapidCollide>();
    collider->mode = colliderMode;

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::Mode(mode);
    t.precision = kExactFaces;
    t.nearestOnly = false;  // every touched surface adds its normal
    if (player.globalCamera) {
        t.SetCamera(player.globalCamera);
        t.SetPhysicalCamera(GetPointerCamera(), GDB_BACK);
    }
    t.avatarShell = shell;
    t.avatarMatrix = cameraMatrix.matrix;
    t.collider = collider.get();
    t.sweepOffset = movement;
    // The swept box in the world rejects far shells before any tree is walked.
    BBox3<float> swept;
    swept.SetEmpty();
    const BBox3<float> local = *shell->GetBBox();
    // The bits of i choose the corner: 5 takes max x, min y and max z. All eight are needed
    // because after a rotation any of them may be the outermost.
    for (int i = 0; i < 8; i++)
        swept.Extend(cameraMatrix.matrix *
                     Point3<float>(i & 1 ? local.max.x : local.min.x,
                                   i & 2 ? local.max.y : local.min.y,
                                   i & 4 ? local.max.z : local.min.z));
    t.collisionVolume = &swept;
    t.InitializeAttributes();
    player.TraverseWithoutAvatar(t);
    GHitInfo* hit = t.GetHit();
    if (!hit)
        return false;

    touchPoint = hit->worldPoint + from;
    // Touching two walls with normals (1,0,0) and (0,0,1) gives about (0.71,0,0.71), a direction
    // away from both. Normals that cancel out leave a zero vector.
    Point3<float> sum;
    for (const GHitInfo& each : t.hits)
        sum += each.normal;
    normal = normalisedOr(sum);
    // Navigation works in camera coordinates.
    if (cameraMatrix.matrix.kind != MK_IDENTITY)
        normal = normalisedOr(RotateOnly(cameraMatrix.inverse, normal));
    fireCollisionNodes(*hit, player.currentTime);
    return true;
}

// Finds the ground below the eye and the place that puts the eye at avatar height over it. Returns
// 0 without ground or avatar height, 1 when the ground is within that height, 2 when it is further
// down. target is in the viewpoint's frame, but groundPoint and normal stay in world coordinates.
int GPicking::GroundDetect(const Point3<float>& eye, Point3<float>& target,
                           Point3<float>& groundPoint, Point3<float>& normal)
{
    if (player.avatarHeight == 0)
        return 0;
    const Point3<float> e = player.viewpointMatrixIsIdentity ? eye : player.viewpointMatrix * eye;
    const Point3<float> down = normalisedOr(player.downDirection);

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_GROUND;
    t.precision = kExactFaces;
    // The ray starts a step height above the feet, so anything taller is not taken for ground:
    // height 1.6 and step 0.75 start it 0.85 below the eye.
    t.ray.origin = e + down * (player.avatarHeight - player.localStepHeight);
    t.ray.direction = down;
    t.ray.tMin = 0;
    t.ray.tMax = player.geoMode ? kGeoGroundRayLength : kGroundRayLength;
    // The ray was filled in field by field, so its dominant axis is worked out once the direction
    // is known.
    t.ray.SetDominantAxis();
    GHitInfo* hit = CastWithoutAvatar(t);
    if (!hit)
        return 0;
    // In geo mode the caller's groundPoint is left as it was.
    if (!player.geoMode)
        groundPoint = hit->worldPoint;
    normal = normalisedOr(worldNormal(*hit));
    if ((e - hit->worldPoint).Dot(normal) < 0)
        normal = -normal;

    // Rescales the local height by the current viewpoint matrix. The placement below uses the new
    // value; the ray above still used the stored one.
    player.avatarHeight = player.viewpointMatrixIsIdentity
        ? player.localAvatarHeight
        : GPlayer::TransformValue(player.viewpointMatrix, player.localAvatarHeight);
    const float H = player.avatarHeight;
    const Point3<float> v = hit->worldPoint - e;
    const float l = v.Length();
    int answer = 1;
    Point3<float> place;
    if (l > 0) {
        // Moves the eye along the line to the ground by the difference. With H 1.6, ground 1.0
        // below gives 1 and raises the eye by 0.6; ground 2.0 below gives 2 and lowers it by 0.4.
        answer = l <= H ? 1 : 2;
        place = e + v / l * (l - H);
    } else {
        // With the eye exactly on the ground there is no line to follow, so it is raised against
        // the down direction.
        place = e - down * H;
    }
    target = player.viewpointMatrixIsIdentity ? place : player.viewpointMatrixInverse * place;
    return answer;
}
