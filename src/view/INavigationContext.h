#pragma once
// INavigationContext: the browser as the navigation, the camera and the bindable nodes see it.
// Beyond IBrowserContext it carries the binding and navigation state: the navigation values and
// the viewpoint frame the bound nodes set, the cameras, the Browser fields the navigation
// publishes, the collision, ground and pick queries the navigation moves by, and the cursor
// word. The player implements it; nodes reach it from their IBrowserContext (From), so the view
// builds and links below the player.

#include "base/math/BBox3.h"
#include "base/math/Point3.h"
#include "render/IBrowserContext.h"

class CNavigation;
class GCamera;
class GShell;
class INavigationEvents;
class Matrix;
struct MatrixAndInverse;
struct Rotation;
class SnMFFloat;
class SnNode;
class SnSFBool;
class SnSFFloat;
class SnSFRotation;
class SnSFString;
class SnSFVec3d;
class SnSFVec3f;

// The navigation values as the bound NavigationInfo (or Camera) gives them, and in world units
// under the bound viewpoint's frame; the player owns them.
struct GNavigationValues {
    float& localVisibilityLimit;
    float& localVisibilityLimitNear;
    float& localCollisionDistance;
    float& collisionDistance;
    float& localAvatarHeight;
    float& avatarHeight;
    float& localStepHeight;
    float& stepHeight;
    Point3<float>& localDownDirection;
    Point3<float>& downDirection;
};

// The Browser fields the navigation writes, and those it reads.
struct GNavigationFields {
    SnSFString& navigationMode;
    SnSFBool& groundContact;
    SnSFVec3f& followDolly;
    SnSFVec3f& followOrbit;
    SnSFVec3f& followPan;
    SnSFVec3f& viewpointPositionThirdPerson;
    SnSFRotation& viewpointOrientationThirdPerson;
    SnSFVec3d& geoViewpointPositionGDC;
    SnSFFloat& experimental_navigationFrameTime;
    SnMFFloat& experimental_navigationFilterS_out;
    SnMFFloat& experimental_navigationFilterS_in;
    SnMFFloat& experimental_navigationFilterD_in;
    SnMFFloat& experimental_navigationFilterD_out;
    SnSFBool& experimental_filterNavigation;
};

class INavigationContext : public IBrowserContext {
public:
    // The navigation context of a browser context; null for null.
    static INavigationContext* From(IBrowserContext* context)
    {
        return dynamic_cast<INavigationContext*>(context);
    }

    // --- The navigation and who hears of it ---
    virtual CNavigation* Navigation() const = 0;
    virtual INavigationEvents* NavigationEvents() = 0;
    // The world clock's reading now.
    virtual double Now() = 0;
    // The Browser's isMoving follows the navigation; answers isMoving.
    virtual bool SetMoving(bool moving) = 0;
    // The window's cursor word: low 16 bits state flags, the high half the navigation mode.
    virtual void SetCursorModeDW(unsigned long word) = 0;
    virtual unsigned long GetCursorModeDW() = 0;
    // The host keeps the game mode's speed and the desktop's clipboard; nothing without a host.
    virtual void SaveGameModeSpeed(float speed) = 0;
    virtual void SetClipboardText(const char* text) = 0;

    // --- Cameras ---
    // The camera the navigation moves, the same under the bound viewpoint's frame (measured
    // again by UpdateGlobalCamera), and the third-person one (null until made).
    virtual GCamera* ViewCamera() const = 0;
    virtual GCamera* GlobalCamera() const = 0;
    virtual GCamera* ThirdPersonCamera() const = 0;
    virtual void UpdateGlobalCamera() = 0;
    virtual bool ThirdPersonViewOn() const = 0;
    virtual bool SetThirdPersonView(bool on, bool) = 0;
    virtual bool ShowAvatar(bool show) = 0;
    // With "directPhysicalCamDolly", the third-person camera's turn and offset from the eye.
    virtual bool DirectPhysicalCamDolly() const = 0;
    virtual const Rotation& PhysicalCameraRotation() const = 0;
    virtual const Point3<float>& PhysicalCameraOffset() const = 0;
    // A viewpoint animation is running.
    virtual bool CameraAnimating() const = 0;
    virtual bool GeoMode() const = 0;

    // --- Binding and navigation state ---
    // The bound viewpoint's frame: the global camera is the view camera under this matrix.
    virtual const Matrix& ViewpointMatrix() const = 0;
    virtual const Matrix& ViewpointMatrixInverse() const = 0;
    virtual bool ViewpointMatrixIsIdentity() const = 0;
    // The transformation between a viewpoint met in the scene and the layer holding it, from the
    // scene information; false when the viewpoint is not known there.
    virtual bool ViewpointMatrixInLayer(SnNode* viewpoint, Matrix& m) const = 0;
    virtual GNavigationValues NavigationValues() = 0;
    // The world values from the local ones under the bound viewpoint's frame.
    virtual void UpdateGlobalNavigationValues() = 0;
    virtual GNavigationFields NavigationFields() = 0;
    virtual void setWalkSpeed(float speed) = 0;
    virtual void setHeadlight(bool on) = 0;
    // A background node drawn instead of the bound one, and the clear colour.
    virtual bool SetBackground(SnNode* node) = 0;
    virtual int SetBackgroundColor(const Point3<float>& color) = 0;

    // --- Queries of the world ---
    // Shell (camera coordinates, placed by cameraMatrix) swept from `from` to `to` in a collision
    // mode: true on a touch, with the touch point and normal.
    virtual bool CollisionDetect(int mode, const MatrixAndInverse& cameraMatrix,
                                 const Point3<float>& from, const Point3<float>& to,
                                 const Point3<float>& movement, GShell* shell,
                                 Point3<float>& touchPoint, Point3<float>& normal, int colliderMode,
                                 bool flag) = 0;
    // The ground below the eye: 0 none, 1 within the avatar height, 2 further below.
    virtual int GroundDetect(const Point3<float>& eye, Point3<float>& target,
                             Point3<float>& groundPoint, Point3<float>& normal) = 0;
    virtual BBox3<float> GetSceneBoundingBox() = 0;
    // The world point under the window point (-1..1, y up); false when nothing is hit.
    virtual bool PickWorldPoint(float x, float y, bool withoutAvatar, Point3<float>& world) = 0;
    // Picks under the window point and drives the sensors of the hit for the action.
    virtual int CheckForSensors(float x, float y, int mouseFlags, int action, bool) = 0;

protected:
    ~INavigationContext() = default;
};
