#pragma once
// CNavigation: the user's navigation controller, one per player. Input sources never move the
// camera themselves: each owns an input slot and writes speeds (rates per second that persist
// until changed) and deltas (one-time amounts for the next frame) into it. Once per drawn frame
// FlushState sums, smooths and applies the slots to the view camera (CNavigationStep.cpp); the
// controller also holds the navigation mode with its flags, the examine centre and the timed
// moves.

#include "base/Ref.h"
#include "base/math/Point3.h"
#include "scenegraph/SnPath.h"
#include "view/CNavigationAnimators.h"

#include <cstdint>
#include <vector>

class GCamera;
class INavigationContext;
class GShell;
struct Rotation;

enum _NavigationMode : int32_t {
    NAV_NONE = 0,
    NAV_WALK = 1,
    NAV_FLY = 2,
    NAV_SLIDE = 3,
    NAV_ROTATE = 4,
    NAV_EXAMINE = 5,
    NAV_PAN = 6,
    NAV_GAME = 7,
    NAV_FOLLOW = 8,
    NAV_ROLL = 9,
    NAV_EXAMINE_MODIFIED = 10,  // no name: examine's modified mode (pointer translation)
    NAV_WALK_MODIFIED = 11,     // no name: walk's modified mode
    NAV_LOOKAT = 12,
    NAV_LENS = 15,
    NAV_ZOOM = 16,
    NAV_SLIDE2D = 17,
    NAV_GEO_EXAMINE = 18,
    NAV_GEO_FLY = 19,
    NAV_GEO_FLY_ALT = 20,
    NAV_GEO_WALK = 21,
    NAV_SELECT = 22,
    NAV_WALK_OR_GAME = 27,  // only in the name table: walk, or game while game walking is on
};

// One row of the navigation-mode name table.
struct MoveMode {
    int32_t mode;
    const char* name;
};

// Components of the controller's value sets.
enum NavComponent : int {
    NAV_TX = 0,
    NAV_TY = 1,
    NAV_TZ = 2,
    NAV_YAW = 3,
    NAV_PITCH = 4,
    NAV_ROLL_ANGLE = 5,
    NAV_TURN_X = 6,
    NAV_TURN_Y = 7,
    NAV_ORBIT_X = 8,
    NAV_ORBIT_Y = 9,
    NAV_ORBIT_RADIUS = 10,
    NAV_ZOOM_AMOUNT = 11,
    NAV_ORBIT_A = 12,
    NAV_ORBIT_B = 13,
    NAV_ORBIT_C = 14,
    NAV_COMPONENTS = 24,
    NAV_FLOAT_COMPONENTS = 17,  // 17 to 23 are doubles
};

// One value set: components 0 to 16 single precision, 17 to 23 double.
struct NavValues {
    float f[NAV_FLOAT_COMPONENTS] = {};
    double d[NAV_COMPONENTS - NAV_FLOAT_COMPONENTS] = {};
    double get(int c) const
    {
        return c < NAV_FLOAT_COMPONENTS ? f[c] : d[c - NAV_FLOAT_COMPONENTS];
    }
    void set(int c, double v)
    {
        if (c < NAV_FLOAT_COMPONENTS)
            f[c] = float(v);
        else
            d[c - NAV_FLOAT_COMPONENTS] = v;
    }
    void clear() { *this = NavValues(); }
};

class CNavigation {
public:
    // Cursor bits of the navigation half of the cursor word.
    static constexpr uint32_t kCursorCollision = 0x1;
    static constexpr uint32_t kCursorNavigating = 0x4;
    static constexpr uint32_t kCursorLowHalf = 0xFFFF;

    // One input source's slot, in the slot's own order: 0-2 translation, 3-5 yaw pitch roll,
    // 6-7 orbit, 8 orbit radius, 9 zoom, 10-11 turn, 12-23 as the controller's.
    struct CNavigationInput {
        float speed[NAV_COMPONENTS] = {};
        NavValues delta;
        bool used = false;
    };
    // Slot component numbers whose controller component differs.
    enum SlotComponent : int {
        SLOT_ORBIT_X = 6,
        SLOT_ORBIT_Y = 7,
        SLOT_ORBIT_RADIUS = 8,
        SLOT_ZOOM = 9,
        SLOT_TURN_X = 10,
        SLOT_TURN_Y = 11,
    };
    // The controller component of a slot component.
    static int ControllerComponent(int slotComponent);

    CNavigation();
    virtual ~CNavigation();
    CNavigation(const CNavigation&) = delete;
    CNavigation& operator=(const CNavigation&) = delete;

    // Binds the controller to its player and the player's view camera.
    void Init(INavigationContext* owner);

    // --- Input slots ---
    int AddInput();
    void ReleaseInput(int slot);
    void Zero(int slot);
    void mfResetPValues();
    const CNavigationInput& GetInput(int slot) const { return inputs[size_t(slot)]; }

    // Speeds replace the slot's values, deltas add to them; a call whose amounts are all within
    // kStillAmount of 0 changes the values and nothing else.
    void setXYZSpeed(float x, float y, float z, int slot);
    void setYPRSpeed(float yaw, float pitch, float roll, int slot);
    void setOrbitSpeed(float x, float y, int slot);
    void setXYZDelta(float x, float y, float z, int slot);
    void setYPRDelta(float yaw, float pitch, float roll, int slot);
    void setOrbitDelta(float x, float y, int slot);
    void setOrbitRadiusDelta(float d, int slot);
    void setZoomDelta(float d, int slot);
    // Moves the world with the pointer in examine's modified mode: (x, y) is the pointer's new
    // window point (view coordinates); the camera moves so that the grabbed reference point
    // follows it at its depth. Nothing without a valid reference point or a translation factor.
    void setTranslationDelta(float x, float y, int slot);
    static constexpr float kStillAmount = 9e-6f;

    // --- Modes ---
    void setNavigationMode(_NavigationMode mode, bool announce);
    // The mode of a name in any case, with "_restricted", "none" and "any"; false for an
    // unknown name, which changes nothing.
    bool setNavigationMode(const char* name, bool announce);
    // The first table name of the selected mode; null for a mode without a name.
    const char* getNavigationModeString() const;
    static const char* ModeName(int mode);
    // The mode a name selects (exact lower-case), -1 for an unknown name.
    int LookupNavigationMode(const char* name) const;
    // Names to modes, searched from the first row; ended by a row without a name.
    static const MoveMode MoveModes[];
    _NavigationMode getNavigationMode() const { return selectedMode; }
    _NavigationMode getEffectiveMode() const { return effectiveMode; }
    void SetAllowAnyNavigation(bool allow) { allowAnyNavigation = allow; }
    bool GetAllowAnyNavigation() const { return allowAnyNavigation; }
    bool isClassicStyle() const { return effectiveMode != NAV_GAME; }
    void setModifiedNavigationMode(bool on);
    void setTemporaryBeamTo(bool on);
    // The navigation half of the cursor word from its low half.
    uint32_t ComputeCursorWord(uint32_t word) const;
    void mfUpdateCursorDW();
    void setActive(bool on);
    bool isActive() const;
    void OnFocusChanged(bool gained);
    void setCameraIsBound(bool bound);
    void SettingViewPoint();
    void modifyGameSpeed(float power);
    void SetFallAcceleration(float a) { fallAcceleration = a; }

    // --- Points under the pointer (screen points -1..1, y up; CNavigationPointer.cpp). Each
    // picks the scene under the pointer, without the user's avatar in the third-person view. ---
    bool setExamineCenter(float x, float y);
    bool getExamineCenterScreenCoords(float& x, float& y);
    bool setTranslationReferencepoint(float x, float y);
    void setTranslationReferencepoint(const Point3<float>& point);
    bool PickFollowObject(float x, float y, uint32_t flags);
    bool SetTargetDistanceTo(const Point3<float>& screen);
    bool beamTo(const Point3<float>& screen, bool animate);
    // Formats the current view as Viewpoint text (GeoViewpoint text in the geographic modes),
    // hands it to the host window's clipboard and answers its length.
    int CopyCoordToClipBoard();
    // The text of the last copy.
    const char* GetCopiedCoordText() const { return copiedCoordText; }

    // --- The per-frame step and timed moves (CNavigationStep.cpp) ---
    void FlushState(bool useClock);
    virtual void ProcessSpeed(float elapsed);
    // --- Collision and ground following (CNavigationCollision.cpp) ---
    // Tests the move from oldPosition to the camera's position with the avatar box swept along
    // it and corrects it: the camera stops before what it meets and slides along it.
    virtual void CollisionDetect(const Point3<float>& oldPosition);
    // Keeps the eye at the avatar height above the ground in walk-like modes, with gravity.
    void GroundDetect();
    void GroundDetectRegular();
    // The avatar box swept from `from` to `to`: one step height above the feet up to the eye,
    // 1.6 collision distances wide, one collision distance beyond `to`. Answers e1 (the move
    // scaled to the collision distance) and e3 (the box's height).
    void mfCalculateSpeedBox(const Point3<float>& from, const Point3<float>& to, Point3<float>& e1,
                             Point3<float>& e3, bool);
    // Writes the box into avatarShell: vertices 4 to 7 the face at corner (edges e2 across, e3
    // up), 0 to 3 the same face moved by e1.
    void UpdateSpeedBox(const Point3<float>& corner, const Point3<float>& e2,
                        const Point3<float>& e3, const Point3<float>& e1);
    // The slide along an obstacle of normal n for the penetration p (the caller zeroes it).
    void CalculateColisionResponse(const Point3<float>& penetration, const Point3<float>& normal,
                                   const Point3<float>& oldPosition, Point3<float>& response);
    // Whether the player's ground query finds ground below the camera, and where (camera
    // coordinates).
    virtual bool FindGround(Point3<float>& point);
    void OnTimer();
    void beamTo(const Point3<float>& position, double duration);
    void orientTo(const Point3<float>& point, double duration);
    void Straighten();
    void Balance();
    int StraightenIfOverGround();
    int BalanceIfOverGround();
    void CheckForStraighten();
    void setPosition(const Point3<float>* position);
    void setOrientation(const Rotation* orientation);
    void setExamineRadius(float radius);
    void DisplayCoords();
    void AdaptiveExamine(float rateX, float rateY, float time, bool useClock);

    // --- State ---
    bool modified = false;
    bool active = false;
    bool fast = false;
    bool temporaryBeamTo = false;
    bool mouseNavigation = false;
    bool smoothing = true;
    bool cameraBound = false;
    float walkSpeed = 1.0f;
    float fastFactor = 6.0f;
    float translationSpeed = 6.0f;
    float baseRotationSpeed = 0.15707964f;
    float baseZoomSpeed = 0.05f;
    float rotationSpeed = 0.9424778f;
    float baseOrbitSpeed = 0.05f;
    float orbitSpeed = 0.3f;
    float zoomSpeed = 0.3f;
    float gameSpeed = 1.0f;
    float smoothingTime = 0.08f;
    NavValues smoothedSpeed, frameDelta, totalDelta, smoothedTotal;
    // Offers the smoothed speeds and frame deltas to the world's scripts and takes back what
    // they answered.
    void FilterThroughScript(float elapsed);
    bool moving = false;
    // The length of the smoothed translation speed: how fast the user moves now.
    float getCurrentSpeed() const;
    double lastStepTime = 0;
    bool examineCenterFixed = false;
    Point3<float> examineCenter;
    bool examineCenterFromBox = true;
    Point3<float> referencePoint;  // camera coordinates
    Point3<float> referencePointWorld;
    Point3<float> referencePointView;      // as the camera saw it at the end of the last frame
    Point3<float> referencePointViewNext;  // where the last translation delta asked it to be
    bool referencePointValid = false;
    bool pickWithoutAvatar = false;  // the last pick hid the avatar (third-person view)
    bool upright = true;
    bool beaming = false;
    bool straightenPending = false;
    bool cameraAnimating = false;
    bool groundHold = false;
    float fallAcceleration = 49.05f;
    float fallSpeed = 1.0f;
    bool falling = false;
    bool onGround = false;
    Point3<float> lastGroundPosition;
    bool lastGroundPositionValid = false;
    float maxSnapSlope = 0.34f;  // radians: the steepest downhill slope walked on, not fallen down
    Ref<GShell> avatarShell;     // the swept collision box
    bool stepPending = false;
    float frameTime = 0;
    bool displayCoordinates = false;
    float examineLastTime = 0;
    int32_t modifiedDirection = 0;
    bool following = false;  // the follow mode follows the object picked last
    CPositionInterpolator positionAnimator;
    COrientationInterpolator orientationAnimator;
    CStraightenAnimator straightenAnimator;

    // Player options.
    float speedFactor = 1.0f;
    bool collisionDetection = true;
    bool groundDetection = true;
    bool gravity = true;
    bool gameWalk = false;  // "walk" selects the game mode
    // How much of a blocked move slides along the obstacle (0: none: the slide gain), and the
    // angle in degrees (0..90) between move and obstacle normal below which it does not slide.
    float collisionResponseFactor = 1.0f;
    float collisionResponseMinAngle = 30.0f;
    // Option held for the pointer re-centring, which this controller does not run yet.
    bool recenterMouseOnUp = false;

    // --- Third-person camera and object following (CNavigationThirdPerson.cpp) ---
    // The offset of the third-person camera: x the distance behind the eye, y and z two orbit
    // angles about it. A zero offset switches the third-person view and the avatar off.
    void setPositionOffset(const Point3<float>* offset);
    // Places the third-person camera from the global camera and the player's follow fields;
    // with store the placed pose becomes the smoothed one.
    void UpdateThirdPersonCamPosition(bool store);
    // The per-frame update while the third-person view is on: placed, kept in front of
    // geometry as seen from the eye, and smoothed.
    void UpdateThirdPersonCam(float elapsed);
    void Smoth3rdCam(float elapsed);
    // Sends the Browser's third-person viewpoint fields when the rendering camera moved.
    void Update_viewpointThirdPerson_Fields();
    // Rides along with the object at the end of path from the point clicked on it.
    void SetFollowObject(const SnPath& path, const Point3<float>& localPoint,
                         const Point3<float>& worldPoint, const Point3<float>& normal);
    void SetFollowObjectOff();
    // Moves the view camera by how far the followed point moved since the last step.
    void FollowObjectStep();

    Point3<float> positionOffset;
    bool thirdPersonPlaced = false;
    Point3<float> storedPosition, storedUp, storedDirection;
    // Option values: "thirdPersonCam.collisionDetection", ".smoothingTau" (0: no smoothing) and
    // ".mode" A (the rotational smoothing) or B.
    bool thirdPersonCollision = true;
    float thirdPersonSmoothingTau = 0.13f;
    bool thirdPersonModeA = false;
    SnPath followPath;
    Point3<float> followPoint, followPrevious;
    Point3<float> publishedPosition, publishedDirection, publishedUp;
    bool thirdPersonChanged = false;

    GCamera* GetCamera() const { return camera; }
    INavigationContext* GetPlayer() const { return player; }
    // A fixed centre of rotation for examining, from the world's NavigationInfo.
    void setExamineCenter(const Point3<float>* center);

private:
    // The world point under the window point; false when nothing is there.
    bool PickWorldPoint(float x, float y, Point3<float>& world);
    // Camera coordinates to the world and back (the bound viewpoint's frame).
    Point3<float> ToWorld(const Point3<float>& p) const;
    Point3<float> ToCamera(const Point3<float>& p) const;
    // Stops the timed moves and asks for a step and a redraw unless the amounts are still.
    void InputChanged(std::initializer_list<float> amounts);
    void ModeChanged();
    double GlobalSeconds() const;
    double WorldNow() const;

    INavigationContext* player = nullptr;  // the player, not owned
    GCamera* camera = nullptr;             // the player's view camera
    _NavigationMode selectedMode = NAV_WALK;
    _NavigationMode effectiveMode = NAV_WALK;
    bool allowAnyNavigation = true;
    std::vector<CNavigationInput> inputs;
    char copiedCoordText[1234] = {};
};
