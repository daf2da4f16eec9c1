// GPlayer: the scene queries of collision, ground following and ray hits. The move test stops a straight
// camera move short of a surface; the swept-shell test tells navigation where its avatar box
// first touches the world; the ground query finds the surface below the eye. Each builds one
// ray-selection walk on the stack and fires the Collision nodes that the hit lists.

#include <cmath>

#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/rapidCollide.h"
#include "input/SnCollisionInfo.h"
#include "input/SnRayHitInfo.h"
#include "nodes/grouping/SnCollision.h"
#include "player/GPlayer.h"
#include "render/D3DCompat.h"
#include "render/GCamera.h"

namespace {

constexpr int kExactFaces = 2;
constexpr float kGroundRayLength = 100000.0f;
constexpr float kGeoGroundRayLength = 1000000000.0f;

Point3<float> normalisedOr(const Point3<float>& p)
{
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
    return RotateOnly(Transpose(inverse), hit.faceNormal);
}

}  // namespace

// The Collision nodes a hit lists send collideTime at the player's time; the X3D node also
// becomes active.
static void fireCollisionNodes(const GHitInfo& hit, double now)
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

bool GPlayer::CollisionDetect(const Point3<float>& from, const Point3<float>& to,
                              Point3<float>& stopPoint, Point3<float>& normal)
{
    if (collisionDistance == 0)
        return false;
    Point3<float> p0 = from, p1 = to;
    if (!viewpointMatrixIsIdentity) {
        p0 = viewpointMatrix * from;
        p1 = viewpointMatrix * to;
    }
    const float length = (p1 - p0).Length();
    if (length == 0)
        return false;

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_GROUND;  // honours Collision's collide and proxy
    t.precision = kExactFaces;
    t.ray.Set(p0, p1);
    t.ray.tMax = length + collisionDistance;
    if (globalCamera) {
        t.SetCamera(globalCamera);
        t.SetPhysicalCamera(GetPointerCamera(), GDB_BACK);
    }
    t.InitializeAttributes();
    TraverseWithoutAvatar(t);
    GHitInfo* hit = t.GetHit();
    if (!hit)
        return false;

    const Point3<float> at = hit->worldPoint;
    Point3<float> n = normalisedOr(worldNormal(*hit));
    if ((p0 - at).Dot(n) < 0)
        n = -n;
    const Point3<float> v = at - p0;
    const float reach = v.Length();
    Point3<float> stop = reach > 0 ? p0 + v * ((reach - collisionDistance) / reach) : p0;
    if (!viewpointMatrixIsIdentity) {
        stop = viewpointMatrixInverse * stop;
        n = RotateOnly(viewpointMatrixInverse, n);
    }
    stopPoint = stop;
    normal = n;
    fireCollisionNodes(*hit, currentTime);
    return true;
}

bool GPlayer::CollisionDetect(int mode, const MatrixAndInverse& cameraMatrix,
                              const Point3<float>& from, const Point3<float>&,
                              const Point3<float>& movement, GShell* shell,
                              Point3<float>& touchPoint, Point3<float>& normal, int colliderMode,
                              bool)
{
    if (!shell || !shell->GetBBox())
        return false;
    Ref<GShell> held(shell);
    if (!shell->rapidModel || (shell->action_flags & GShell::ActionRapid))
        shell->ComputeRapidModel();
    if (!collider)
        collider = std::make_shared<rapidCollide>();
    collider->mode = colliderMode;

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::Mode(mode);
    t.precision = kExactFaces;
    t.nearestOnly = false;  // every touched surface adds its normal
    if (globalCamera) {
        t.SetCamera(globalCamera);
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
    for (int i = 0; i < 8; i++)
        swept.Extend(cameraMatrix.matrix *
                     Point3<float>(i & 1 ? local.max.x : local.min.x,
                                   i & 2 ? local.max.y : local.min.y,
                                   i & 4 ? local.max.z : local.min.z));
    t.collisionVolume = &swept;
    t.InitializeAttributes();
    TraverseWithoutAvatar(t);
    GHitInfo* hit = t.GetHit();
    if (!hit)
        return false;

    touchPoint = hit->worldPoint + from;
    Point3<float> sum;
    for (const GHitInfo& each : t.hits)
        sum += each.normal;
    normal = normalisedOr(sum);
    // Navigation works in camera coordinates.
    if (cameraMatrix.matrix.kind != MK_IDENTITY)
        normal = normalisedOr(RotateOnly(cameraMatrix.inverse, normal));
    fireCollisionNodes(*hit, currentTime);
    return true;
}

int GPlayer::GroundDetect(const Point3<float>& eye, Point3<float>& target,
                          Point3<float>& groundPoint, Point3<float>& normal)
{
    if (avatarHeight == 0)
        return 0;
    const Point3<float> e = viewpointMatrixIsIdentity ? eye : viewpointMatrix * eye;
    const Point3<float> down = normalisedOr(downDirection);

    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_GROUND;
    t.precision = kExactFaces;
    t.ray.origin = e + down * (avatarHeight - localStepHeight);
    t.ray.direction = down;
    t.ray.tMin = 0;
    t.ray.tMax = geoMode ? kGeoGroundRayLength : kGroundRayLength;
    t.ray.SetDominantAxis();
    if (globalCamera) {
        t.SetCamera(globalCamera);
        t.SetPhysicalCamera(GetPointerCamera(), GDB_BACK);
    }
    t.InitializeAttributes();
    TraverseWithoutAvatar(t);
    GHitInfo* hit = t.GetHit();
    if (!hit)
        return 0;
    if (!geoMode)
        groundPoint = hit->worldPoint;
    normal = normalisedOr(worldNormal(*hit));
    if ((e - hit->worldPoint).Dot(normal) < 0)
        normal = -normal;

    avatarHeight = viewpointMatrixIsIdentity ? localAvatarHeight
                                             : TransformValue(viewpointMatrix, localAvatarHeight);
    const float H = avatarHeight;
    const Point3<float> v = hit->worldPoint - e;
    const float l = v.Length();
    int answer = 1;
    Point3<float> place;
    if (l > 0) {
        answer = l <= H ? 1 : 2;
        place = e + v / l * (l - H);
    } else {
        place = e - down * H;
    }
    target = viewpointMatrixIsIdentity ? place : viewpointMatrixInverse * place;
    return answer;
}

Ref<SnRayHitInfo> GPlayer::computeRayHit(SnNode* node, float x0, float y0, float z0, float x1,
                                         float y1, float z1, int32_t)
{
    Ref<SnRayHitInfo> record(new SnRayHitInfo);
    record->attachBrowser(this);
    if (!record->OnTrigger(this, Point3<float>(x0, y0, z0), Point3<float>(x1, y1, z1), node))
        return nullptr;
    return record;
}

Ref<SnRayHitInfo> GPlayer::mouseSelect(float x, float y)
{
    Ref<SnRayHitInfo> record(new SnRayHitInfo);
    record->attachBrowser(this);
    if (!record->OnTrigger2D(this, x, y, false))
        return nullptr;
    return record;
}

Ref<SnCollisionInfo> GPlayer::computeCollision(SnNode* a, const Matrix* matrixA, SnNode* b,
                                               const Matrix* matrixB, int32_t flags)
{
    Ref<SnCollisionInfo> record(new SnCollisionInfo);
    record->attachBrowser(this);
    if (!record->OnTrigger(this, a, matrixA, b, matrixB, flags))
        return nullptr;
    return record;
}
