#pragma once
// IBrowserNavigation: the navigation side of the script Browser object: the navigation
// controller and values, the camera, the viewpoints, the user's avatar and the ray and
// collision queries. The player implements it (see IScriptBrowser).

#include <cstdint>

#include "base/GString.h"
#include "base/Ref.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"

class CNavigation;
class GCamera;
class SnCollisionInfo;
class SnMFNode;
class SnNode;
class SnRayHitInfo;
struct Rotation;

class IBrowserNavigation {
public:
    // --- Navigation controller and values ---
    // The navigation controller; null before the player starts.
    virtual CNavigation* GetNavigation() = 0;
    virtual bool SetNavigationMode(const char* name, bool announce) = 0;
    virtual void GetNavigationMode(GString& answer) const = 0;
    // The scripts' requests are counted apart from the player's (second).
    virtual void DisableNavigation(bool disable, bool second) = 0;
    // Setters take values in the bound viewpoint's frame; the getters answer world values.
    virtual void setAvatarHeight(float value) = 0;
    virtual void setCollisionDistance(float value) = 0;
    virtual void setVisibilityLimit(float value) = 0;
    virtual void setVisibilityLimitNear(float value) = 0;
    virtual void setStepOverSize(float value) = 0;
    virtual void setWalkSpeed(float speed) = 0;
    virtual float GetAvatarHeight() const = 0;
    virtual float GetCollisionDistance() const = 0;
    virtual float GetVisibilityLimit() const = 0;
    virtual float GetVisibilityLimitNear() const = 0;
    virtual float GetStepHeight() const = 0;
    virtual float getWalkSpeed() const = 0;
    virtual float getCurrentSpeed() const = 0;
    virtual void setHeadlight(bool on) = 0;
    virtual void SetViewpointAnimation(bool on) = 0;
    virtual bool GetViewpointAnimation() const = 0;
    virtual double GetViewpointAnimationDuration() const = 0;

    // --- Camera and viewpoints ---
    // The camera of the current view in world coordinates; null before the first frame.
    virtual GCamera* GetGlobalCamera() = 0;
    virtual int setViewpointByValue(const Point3<float>& position, const Rotation& orientation,
                                    int flags) = 0;
    virtual int getViewpointByValue(Point3<float>& position, Rotation& orientation, int which) = 0;
    virtual int SetCameraToNode(SnNode* node, float fieldOfView, const Point3<float>& angles,
                                float zoom, bool animate, double duration) = 0;
    virtual int ApplyCameraOp(const char* op, const Point3<float>& value) = 0;
    virtual int getViewpointList(SnMFNode* list) = 0;

    // --- The user's avatar ---
    // The script's own avatar node: bound, and hidden unless the third-person view is on.
    virtual void SetMyAvatar(SnNode* node) = 0;
    virtual bool GetThirdPersonView() const = 0;
    virtual bool SetThirdPersonView(bool on, bool) = 0;
    virtual bool ShowAvatar(bool show) = 0;

    // --- Queries ---
    virtual Ref<SnRayHitInfo> computeRayHit(SnNode* node, float x0, float y0, float z0, float x1,
                                            float y1, float z1, int32_t) = 0;
    virtual Ref<SnRayHitInfo> mouseSelect(float x, float y) = 0;
    virtual Ref<SnCollisionInfo> computeCollision(SnNode* a, const Matrix* matrixA, SnNode* b,
                                                  const Matrix* matrixB, int32_t) = 0;

protected:
    ~IBrowserNavigation() = default;
};
