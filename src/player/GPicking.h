#pragma once
// GPicking: the player's scene queries, one per player. Picking under the pointer finds the
// nearest hit and drives the sensors and Anchors that apply to it; the collision queries stop a
// straight camera move short of a surface or tell navigation where its swept avatar shell first
// touches the world; the ground query finds the surface below the eye. Each builds one
// ray-selection walk on the stack over the player's world.

#include "base/GString.h"
#include "base/Ref.h"
#include "base/math/Point3.h"

#include <cstdint>
#include <memory>

class GCamera;
class GHitInfo;
class GMultiSensorHandler;
class GPlayer;
class GRaySelectTraversal;
class GShell;
class SnNode;
class rapidCollide;
struct MatrixAndInverse;
template <class T> struct RayRange3;

class GPicking {
public:
    explicit GPicking(GPlayer& player);
    ~GPicking();
    GPicking(const GPicking&) = delete;
    GPicking& operator=(const GPicking&) = delete;

    // GPlayer::CheckForSensors: the pick bits of the nearest hit under the normalised window
    // point (x, y) for the action.
    int CheckForSensors(float x, float y, int mouseFlags, int action, bool);
    // One element of the hit's sensor list; answers 0, 1, 3, 5 or 19 (see the pick bits).
    int DoHitElement(int action, float x, float y, int mouseFlags, GHitInfo& hit, SnNode* element,
                     GStringT<char>& statusText, GStringT<char>& tooltip,
                     GMultiSensorHandler*& sensorHandler);
    // The world pick ray through the normalised window point (x, y); z is not used.
    void ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray);
    // The camera the pointer looks through: the third-person one while that view is on.
    GCamera* GetPointerCamera() const;
    // The pointing-device sensor handler the pick adds press handlers to.
    GMultiSensorHandler* GetSensorHandler();

    // GPlayer::CollisionDetect and GroundDetect.
    bool CollisionDetect(const Point3<float>& from, const Point3<float>& to,
                         Point3<float>& stopPoint, Point3<float>& normal);
    bool CollisionDetect(int mode, const MatrixAndInverse& cameraMatrix, const Point3<float>& from,
                         const Point3<float>& to, const Point3<float>& movement, GShell* shell,
                         Point3<float>& touchPoint, Point3<float>& normal, int colliderMode,
                         bool flag);
    int GroundDetect(const Point3<float>& eye, Point3<float>& target, Point3<float>& groundPoint,
                     Point3<float>& normal);

    std::shared_ptr<rapidCollide> collider;  // the oriented-box engine of the queries
    Ref<SnNode> pendingAnchor;               // the Anchor under the pointer at the last press
    int32_t pickResult = 0;         // bits of the last pick with a hit, 0 once off every sensor
    bool statusTextLocked = false;  // the world set the status text while a pick ran
    Ref<GMultiSensorHandler> sensorHandler;

private:
    // Casts the walk's ray through the world without the user's avatar, seen through the pointer's
    // camera; the nearest hit, or null.
    GHitInfo* CastWithoutAvatar(GRaySelectTraversal& t);
    GPlayer& player;
};
