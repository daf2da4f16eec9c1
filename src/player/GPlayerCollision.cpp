// GPlayer: the collision, ground and ray-hit queries as the player offers them. GPicking runs
// the collision and ground walks; the ray-hit and collision records of scripts run their own.

#include "input/SnCollisionInfo.h"
#include "input/SnRayHitInfo.h"
#include "player/GPlayer.h"

// Answers spatial queries for the player in two ways. Collision and ground questions pass straight
// to picking, and its return value and output points reach the caller unchanged. The ray-hit and
// collision queries instead build a new record, attach it to this player, trigger it, and hand it
// back only when the trigger reports success. A null Ref therefore means no result, and nothing
// here keeps the record in the player.
bool GPlayer::CollisionDetect(const Point3<float>& from, const Point3<float>& to,
                              Point3<float>& stopPoint, Point3<float>& normal)
{
    return picking.CollisionDetect(from, to, stopPoint, normal);
}

bool GPlayer::CollisionDetect(int mode, const MatrixAndInverse& cameraMatrix,
                              const Point3<float>& from, const Point3<float>& to,
                              const Point3<float>& movement, GShell* shell,
                              Point3<float>& touchPoint, Point3<float>& normal, int colliderMode,
                              bool flag)
{
    return picking.CollisionDetect(mode, cameraMatrix, from, to, movement, shell, touchPoint,
                                   normal, colliderMode, flag);
}

int GPlayer::GroundDetect(const Point3<float>& eye, Point3<float>& target,
                          Point3<float>& groundPoint, Point3<float>& normal)
{
    return picking.GroundDetect(eye, target, groundPoint, normal);
}

// The trailing integer is accepted but ignored; only the two end points and the node reach the
// record.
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
    // PickWorldPoint passes its caller's withoutAvatar choice in this last position; here it is
    // fixed at false.
    if (!record->OnTrigger2D(this, x, y, false))
        return nullptr;
    return record;
}

Ref<SnCollisionInfo> GPlayer::computeCollision(SnNode* a, const Matrix* matrixA, SnNode* b,
                                               const Matrix* matrixB, int32_t flags)
{
    Ref<SnCollisionInfo> record(new SnCollisionInfo);
    record->attachBrowser(this);
    // On failure the local Ref is the holder that lets the new record go.
    if (!record->OnTrigger(this, a, matrixA, b, matrixB, flags))
        return nullptr;
    return record;
}
