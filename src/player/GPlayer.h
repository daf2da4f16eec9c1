#pragma once
// GPlayer: the browser core, one per browser window: it owns the current world and everything
// needed to run and draw it. It is at the same time a scene node (the "Browser" node, whose
// fields publish the browser's state to scripts and routes) and its own browser. The host window
// reaches it through its operations, the render device through the device callback interface.

#include "base/Ref.h"
#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "input/CEventDispatcher.h"
#include "input/IEventDispatchContext.h"
#include "nodes/animation/CFollowerTimer.h"
#include "player/CCAD_UI.h"
#include "player/GAvatarBinding.h"
#include "player/GBackgroundLoads.h"
#include "player/GBindableStacks.h"
#include "player/GBrowserRequests.h"
#include "player/GFrameDrawing.h"
#include "player/GGlobalClock.h"
#include "player/GLeftOutParts.h"
#include "player/GPicking.h"
#include "player/GProfileStore.h"
#include "player/GWorldLoading.h"
#include "player/WinCompat.h"
#include "render/GBspFaceTreeCollector.h"
#include "render/GRenderDevice.h"
#include "render/GRenderTypes.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnPath.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"
#include "script/IScriptBrowser.h"
#include "script/IScriptHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Poco {
class ThreadPool;
namespace Util {
class LayeredConfiguration;
}
}  // namespace Poco

struct GDriverHints;
struct GHostWindow;
class CDefaultNavigation;
class CNavigation;
class ISoundDevice;
class COrvaneGlobals;
class GCamera;
class CInterpolatorAsVrmlScript;
class GCameraInterpolator;
class GFile;
class GOpenglDevice;
class GRenderMethod;
class GRenderMethodSolidEdges;
class GRenderMethodStereo;
class GRenderState;
class GReporter;
class GResourceManager;
class GTraversal;
class GglRenderTraversal;
class GLoadInlinesTraversal;
class GViewController;
class IPlayerControl;
enum NavCursorMode : int32_t;
class SnCreateVrmlFromUrl;
class SnExternProto;
class SnInline;
class SnLightNode;
class SnMenuSensor;
class SnSoundNode;
class SnTimeSensor;
class SnProto;
class SnScene;
class SnSceneInfo;
class SnScript;
class SnTimeSensor;
class GHitInfo;
class GMultiSensorHandler;
class GShell;
class SnRayHitInfo;
class SnCollisionInfo;
struct MatrixAndInverse;
class rapidCollide;
template <class T> struct RayRange3;
class SnBackgroundNode;
class SnCamera;
class SnFog;
class SnNavigationInfo;
class SnViewpointNode;
struct Rotation;

// Permission levels a script receives from the player.
enum GScriptPermission : int32_t {
    kScriptPermissionNone = 0,  // no access outside the world
    kScriptPermissionFull = 3,
};

// One name of a stereo mode.
struct GStereoModeName {
    int32_t mode;
    const char* name;
};

// The browser context the scene's nodes and walks hold is the player; the navigation, the
// bindable nodes, the event dispatcher and the sensors see it through the wider contexts of their
// own folders (IEventDispatchContext extends INavigationContext, which extends IBrowserContext),
// and the script engine through its own roles. Operations of the player that keep their names in
// those contexts implement them as they stand.
class GPlayer : public SnNode,
                public GRenderDeviceCallback,
                public IEventDispatchContext,
                public IScriptHost,
                public IScriptBrowser {
    SN_NODE_DECLARE(GPlayer);

public:
    GPlayer();
    ~GPlayer() override;

    // --- Identity ---
    const char* getName() const override { return name.getValue().getString(); }
    const char* getVersion() const override { return version.getValue().getString(); }
    void experimental_navigationFilter_in_dummy(SnField* value);

    // --- Start-up and shut-down ---
    // Starts the renderer on the host's window: 0, or -1 when no usable render device and render
    // state can be made. Without a rectangle the window is 300 by 300 pixels.
    int Initialize(const GHostWindow& window, const tagRECT* rect, GDriverHints* hints);
    // Shuts the player down in order; safe after a failed Initialize.
    void Term() override;
    // The user folder ("orvane/" in the home folder, created when missing) with its trailing
    // separator; empty when it cannot be created.
    static GString GetInstallDirectory();
    // A node of a built-in type made by the player itself (default nodes, image worlds).
    static SnNode* NewBuiltInNode(const char* typeName);
    // A new layered configuration with the properties file at path as a layer when it exists.
    void loadConfiguration(const char* path);
    // Reads the user's general, performance, NURBS and driver settings once, during start-up.
    void GetProfileSettings();
    static constexpr int32_t kProfileOpenGLDevice = 2;  // renderDeviceType of the OpenGL device
    // A profile value by "Section.name": the host window's, else the user's profile file; false
    // (value untouched) when neither has one.
    bool GetProfile(const char* key, int& value);
    bool GetProfile(const char* key, float& value);
    bool GetProfile(const char* key, double& value);
    bool GetProfile(const char* key, GString& value);
    // The user's profile file; tests and the host may point it elsewhere.
    GProfileStore& GetProfileStore() { return profileStore; }
    // Limits textures to 2^(exponent - 1) pixels a side (no limit of the player's for 0).
    void SetMaxUserTextureSize(int exponent);
    // (Re)creates the default Appearance, Material and LineProperties nodes and the unit box
    // shell (corners -1 and 1).
    void InitDefaultNodes();
    // Creates the resource manager's worker pool and the manager on it (once).
    void StartLoaderPool();
    // How the OpenGL render device is made: the window's device by default; tests and the probe
    // give an offscreen one.
    void SetRenderDeviceFactory(std::function<GOpenglDevice*()> factory)
    {
        deviceFactory = std::move(factory);
    }
    // Sets the window size: render state, camera aspect and the Browser's windowSize field.
    void Resize(int width, int height);
    // The window moved on the screen (left, top, right, bottom in screen pixels): the render
    // device and the stereo method hear of it, whose masks keep to the screen's pixels.
    void OnMove(const tagRECT& screenRect);

    // --- Frame drawing ---
    // Bits of DrawScene's flags.
    static constexpr int kDrawNoSwap = 1;     // the host presents the frame itself
    static constexpr int kDrawDepthOnly = 2;  // keep the colour buffer, clear depth only
    static constexpr int kDrawIntoRect = 8;   // draw into rect, resizing to it
    // Draws one frame (the host's paint call): clock, camera, clear, the world's passes,
    // statistics. 1 when drawn, 0 when there is no device or render state to draw with.
    int DrawScene(const tagRECT& rect, int flags);
    // The stages of DrawScene and the statistics kept from frame to frame.
    GFrameDrawing frame {*this};
    // Presents the stereo render method's views again without drawing the world; 0 without a
    // stereo render method.
    virtual int DrawStereoBuffers();
    // A global point or spot light met by the render walk: marked registered, and from the
    // next scene-information update on applied by the player in every frame.
    void Register(SnLightNode* light);
    // The viewport inside the window from "viewport" or "viewport-relative"; cameras and the
    // Browser's renderSize follow it.
    void UpdateRenderViewport();
    // The global camera: the view camera under the bound viewpoint's frame (measured again every
    // frame), with the depth range from the world's box. A changed bound viewpoint is first
    // taken into the view camera again.
    void UpdateGlobalCamera();
    // The world's box as its shapes measure it (empty without a world).
    BBox3<float> ComputeWorldBox();
    // Normalised screen coordinates (-1..1, y up) to pixels (y down) and back.
    void Screen2Pixel(const Point3<float>& in, Point3<float>& out) const;
    void Pixel2Screen(const Point3<float>& in, Point3<float>& out, float z) const;
    // Frames per second of the last frame; 0 before any.
    double getCurrentFrameRate() const override
    {
        return frame.lastFrameTime > 0 ? 1000.0 / frame.lastFrameTime : 0;
    }

    // --- Render and stereo modes ---
    // The render mode by number (answers 0) or by name in any case (answers the number, -1 for
    // an unknown name, 0 without a render state).
    int SetRenderMode(int mode);
    int SetRenderMode(const char* name) override;
    // Stereo output on or off in the current stereo mode; the resulting switch.
    virtual bool SetStereo(bool on);
    virtual bool SupportStereoMode(int mode) const;
    // FALSE with a warning for a mode this device cannot draw (all but mono and red-blue);
    // nothing changes then. Red-blue draws through the stereo render method.
    virtual bool SetStereoMode(int mode);
    // A new world's eye separations (0.06 and 0) and focal distance, or the user's.
    void ResetStereoDefaults();
    virtual float SetStereoSeparation(float separation);
    virtual float SetStereoVertSeparation(float separation);
    // The distance from the view camera's eye to its target.
    virtual float GetStereoFocalDistance();
    // Moves the view camera's target to the distance along its view (0 leaves it); answers the
    // distance then.
    virtual float SetStereoFocalDistance(float distance);
    // The stereo render method's view resolution; 1.0 without one.
    virtual float GetStereoViewResolution();
    virtual float SetStereoViewResolution(float resolution);
    // The render state's stereo projection mode; 3 without a render state.
    virtual int SetStereoProjectionMode(int mode);
    virtual int GetStereoProjectionMode();
    // A capability of the render state or device by number; -1 without a render state.
    int GetCap(int kind) override;
    // The size limits and sizing rules of the render state's texture parameters (kinds 8 to 10
    // and 22 to 24); 0 when it keeps none.
    int TextureParameterCap(int kind) const;
    // Applies the cheaper degrade settings once, before the first frame drawn with "degrade".
    int SetDegradeMode();
    bool setResolution(int width, int height) override;
    // The stereo-mode table, ended by an empty name; lookups by exact name and by number.
    static const GStereoModeName* stereoModeS;
    static int StereoModeLookup(const char* name);
    static const char* StereoModeName(int mode);

    // --- Navigation modes ---
    // "none" also forbids the user to change the mode, "any" allows every mode again; the
    // navigation controller then takes the name. Answers whether it knew the name.
    bool SetNavigationMode(const char* name, bool announce) override;
    // The current mode's name; empty for a mode without one.
    void GetNavigationMode(GString& answer) const override;
    // The Browser's eventIn: the mode by name, without the status message.
    void set_navigationMode(SnField* value);

    // --- Cursors (through the host window and its player control) ---
    // Navigation-mode codes in the high half of the cursor word.
    static constexpr uint32_t kCursorWalk = 0x10000;
    static constexpr uint32_t kCursorSlide = 0x20000;
    static constexpr uint32_t kCursorExamine = 0x40000;
    static constexpr uint32_t kCursorFly = 0x80000;
    static constexpr uint32_t kCursorPan = 0x100000;
    static constexpr uint32_t kCursorBeamTo = 0x200000;
    static constexpr uint32_t kCursorFlagsMask = 0xFFFF;
    // The navigation-mode half of the cursor word by name ("walk", "slide", "pan", "examine",
    // "fly", "beamto"); an unknown name clears that half and answers FALSE.
    bool SetCursor(const char* name) override;
    bool SetCursor(NavCursorMode kind) override;
    bool DefineCursor(NavCursorMode kind, const char* file) override;
    virtual bool RestoreCursor(NavCursorMode kind);
    // A weak hold on the player for a Cursor node that replaced the world's cursors, to restore
    // them when it goes. The hold expires when the world's cursors are all restored at once (the
    // world ends) and with the player, so a node that outlives either restores nothing.
    std::weak_ptr<GPlayer*> CursorOwner() const { return cursorOwner; }
    void RenewCursorOwner() { cursorOwner = std::make_shared<GPlayer*>(this); }
    virtual void SetCursorModeDW(unsigned long word);
    virtual unsigned long GetCursorModeDW();
    virtual bool IsWindowless();

    // --- Device events (GRenderDeviceCallback) ---
    void OnDeviceCreated(GRenderDevice* device) override;
    void OnDeviceDestroy(GRenderDevice* device) override;
    void OnDeviceReset(GRenderDevice* device) override;
    void OnDeviceLost(GRenderDevice* device) override;
    void OnDeviceRestored(GRenderDevice* device) override;
    void OnEnterFullscreen(GRenderDevice* device) override { }
    void OnLeaveFullscreen(GRenderDevice* device) override { }
    virtual void ReleaseDeviceObjects();
    // The stereo, solid-edge and dummy render methods that exist, in that order.
    std::vector<GRenderMethod*> DeviceRenderMethods() const;

    // --- Sound ---
    virtual int InitializeSound();
    virtual void ReleaseSound();
    // The sound device, made on first use while sound is on; null on this platform.
    ISoundDevice* GetSoundDevice() override;
    bool GetUseSound() const override { return useSound; }
    bool SetUseSound(bool on) override;
    virtual int PlaySoundFile(const char* path) { return 0; }

    // --- Host services ---
    // A host taken away also stops being the process's current reporter (the tick made it so).
    void SetHostWindow(GViewController* host);
    // The window's cursor-mode holder; set by the host window for as long as it lives.
    void SetPlayerControl(IPlayerControl* control) { playerControl = control; }
    IPlayerControl* GetPlayerControl() const { return playerControl; }
    // The window's size in pixels, as the Browser's windowSize field holds it.
    int getWindowSizeX() const override { return int(windowSize.getValue().x); }
    int getWindowSizeY() const override { return int(windowSize.getValue().y); }
    GViewController* GetHostWindow() const { return hostWindow; }
    int Redraw();
    // Hands a picked Anchor to the host window, which follows its link under its own rules;
    // answers the host's answer, 0 without a host or for a node that is not an Anchor.
    int ExecuteAnchorNode(SnNode* anchor);
    void Message(const char* text, int type);
    void Print(const char* line) override;
    // The host window's reporter, else the one set by setHostReporter, else the current one.
    GReporter* GetReporter() const;
    void setHostReporter(GReporter* reporter) { hostReporter = reporter; }
    void ShowConsole(bool show, bool second) override;
    bool IsConsoleShown() const override;
    virtual int SetFullScreen(bool on) { return 0; }
    int ToggleFullScreen() { return SetFullScreen(!fullScreen); }
    bool GetFullScreen() const { return fullScreen; }
    virtual bool SetEditMode(bool on) { return editMode = on; }
    // Full permission for a script read from this machine, none for one from anywhere else.
    void GetScriptPermissions(SnScript* script, const char* url) override;
    bool isKeyPressed(int key) const override { return false; }
    int GetMonitorRect(tagPOINT point, tagRECT& rect) const { return 0; }

    // The player's lock, taken by the host around input and the reading of the main world.
    std::mutex playerMutex;

    // --- World loading and replacement ---
    // Reads a processed file as the world; a negative result deletes its cached copy.
    int ReadModel(GFile* file);
    // Reads the file at path by its format code; 0 or more for success.
    int ReadModel(const char* path, int format, GFile* file);
    // Fetches, unpacks and reads a world by file name or URL; a failure is reported and keeps
    // the current world.
    int LoadUrl(const char* url);
    // Installs a world (none with a null scene, answering -1) after ending the old one.
    int SetScene(SnScene* scene, GFile* file, bool bind, bool resetCamera);
    int TermScene();
    void ResetSceneDefaults(bool is2D);
    void BindScene();
    int UpdateSceneInfo(bool collectBindables, bool initScripts) override;
    SnSceneInfo* GetSceneInfo();
    int Traverse(GTraversal& t) override;
    // An image file as a flat world showing it.
    int ReadTexturedPolygon(const char* path, int format);
    // An image or movie URL as a flat world: a StereoTexture in the named mode ("MONO" when
    // none) over the picture, or the two pictures of "LEFT-RIGHT", hands each view its part.
    // This device shows the first view and says so. Answers 0, or the image reader's negative
    // code (the current world stays).
    int ReadStereoImage(const char* mode, const char* leftUrl, const char* rightUrl);
    // A movie or other media file as a flat world playing it in a loop.
    int ReadMediaWorld(const char* path, GFile* file);
    SnScene* getWorld() const { return worldScene; }
    GFile* GetWorldFile() const override { return currentFile; }
    // The world's URL, else the file's.
    const char* GetUrl() const;
    const char* GetHomeUrl() const;
    // Reading, installing and ending worlds, with the per-world state.
    GWorldLoading world {*this};

    // --- Options (world-level ones only from a world) ---
    bool SetOption(const char* name, const char* value) override;
    bool GetOption(const char* name, GString& answer) override;
    // Applies key=value items separated by commas; the last item's result, FALSE when empty.
    bool SetOptions(const char* text);
    // The options string of a world: only world-level options are applied; each option's value
    // before the world first set it comes back when the world is replaced.
    bool SetWorldOptions(const char* text);
    static bool IsWorldOption(const char* name);

    // --- Tick and world clock ---
    bool OnIdle();
    double SetTheTime();
    double SetTheTime(double t);
    double Now();
    bool TriggerTimeSensors();

    // --- Picking and pointing-device sensors ---
    // Picks under the normalised window point (x, y) and drives the sensors and Anchors of the
    // nearest hit for the action (1 pointer over, 3 press, 5 follow, 6 double click). Answers the
    // pick bits: 0x1 hit, 0x2 a sensor, 0x4 an Anchor, 0x10 a pressed sensor wants drags.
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

    // --- Collision and ground queries (GPlayerCollision.cpp) ---
    // The straight move of the view camera from `from` to `to` (camera coordinates): true when
    // it comes closer than the collision distance to a surface, with the stop point and the
    // surface normal facing the viewer. Fires the Collision nodes met.
    bool CollisionDetect(const Point3<float>& from, const Point3<float>& to,
                         Point3<float>& stopPoint, Point3<float>& normal);
    // Whether shell (in camera coordinates, placed by cameraMatrix), swept from `from` to `to`,
    // meets the world in a collision mode; touchPoint is where its front first touches (camera
    // coordinates) and normal the sum of the touched surfaces' normals. Fires the Collision
    // nodes met.
    bool CollisionDetect(int mode, const MatrixAndInverse& cameraMatrix, const Point3<float>& from,
                         const Point3<float>& to, const Point3<float>& movement, GShell* shell,
                         Point3<float>& touchPoint, Point3<float>& normal, int colliderMode,
                         bool flag);
    // The ground below the eye (camera coordinates): 0 none (or no avatar height), 1 within the
    // avatar height, 2 further below; target is where the eye belongs, groundPoint and normal
    // are in world coordinates.
    int GroundDetect(const Point3<float>& eye, Point3<float>& target, Point3<float>& groundPoint,
                     Point3<float>& normal);
    // The world as the collision, ground and box queries see it: the traversal runs with the
    // user's own avatar switched off, and the avatar is switched back on after it.
    int TraverseWithoutAvatar(GTraversal& t);
    // The nearest hit of the ray from (x0, y0, z0) to (x1, y1, z1) through node (null: the
    // world), as a new record; null when nothing was hit. The last argument is not used.
    Ref<SnRayHitInfo> computeRayHit(SnNode* node, float x0, float y0, float z0, float x1, float y1,
                                    float z1, int32_t) override;
    // The same for the ray under the window point (x, y), -1..1 with y up.
    Ref<SnRayHitInfo> mouseSelect(float x, float y) override;
    // Whether geometry node a, placed by matrixA (null: its own frame), touches a shape under b
    // (null: the world) placed by matrixB, as a new record; null without a touch. The last
    // argument is not used.
    Ref<SnCollisionInfo> computeCollision(SnNode* a, const Matrix* matrixA, SnNode* b,
                                          const Matrix* matrixB, int32_t) override;
    // The player's Navigator and GeoNavigator nodes, made on first use and kept until Term.
    SnNode* getNavigator() override;
    SnNode* getGeoNavigator() override;
    // The walks behind the pick, collision and ground queries, with the pick's state.
    GPicking picking {*this};
    // Proximity and visibility sensors the frame found active join these lists (once); after the
    // frame those not found inside or visible again send exitTime and isActive FALSE and leave.
    void AddActiveProximitySensor(SnNode* sensor);
    // A menu sensor met while drawing joins the scene information's list (once); nothing
    // without scene information, so a later frame tries again.
    void Register(SnMenuSensor* sensor);
    void AddActiveVisibilitySensor(SnNode* sensor);
    void AddActiveZone(SnNode* zone) override { activeZones.add(zone); }
    int InActivateProximitySensors();
    int InActivateVisibilitySensors();
    // After a frame: active zones not drawn since the last pass send exitTime and isActive FALSE
    // and leave activeZones; inactive or unused ones leave silently. Answers the zones kept.
    int InActivateZones();
    SnMFNode activeProximitySensors;  // not a Browser field
    // The Inlines and proximity sensors in the parts of the world its walks leave out, loaded and
    // evaluated after each frame.
    GLeftOutParts leftOutParts {*this};

    void callPendingScripts();
    // Lets the scene information initialise and shut down the world's scripts.
    static void InstallScriptCalls();
    bool CheckForSceneChange();
    // The global clock the world clock follows; the system clock unless a test gives another.
    void SetGlobalClock(GGlobalClock* clock) { globalClock = clock ? clock : &systemClock; }
    // The global clock's reading in seconds.
    double GlobalTime() { return globalClock->GetGlobalTime(); }
    // Deferred requests of scripts, performed by the next tick.
    void RequestReplaceWorld(SnScene* scene);
    void RequestLoadUrl(const SnMFString& urls, const SnMFString& parameters);
    // A script's loadURL: recorded for the next tick, relative to baseUrl (a calling script's
    // base) or else the world's home URL. A "target=" parameter or an "OnEvent" URL is dropped
    // unless a request already waits.
    void loadURL(const SnMFString& urls, const SnMFString* parameters,
                 const char* baseUrl) override;
    // A script's findNode: a new path field from the root to the node (the caller owns it), or
    // null when the node is not in the world; a null node is warned about.
    class SnSFPath* findNode(SnNode* node) override;
    // Cookies are not kept on this platform: both answer false.
    bool getCookie(const char*, const char*, GString&) override { return false; }
    bool setCookie(const char*, const char*, const char*) override { return false; }
    // Warns "cleanCache for url:..." and asks the cache to remove the URL's files (which it does
    // not do); answers the cache's answer, false for a URL without a cache path.
    bool cleanCache(const char* url, int64_t seconds) override;
    // A script's createVrmlFromString: parses text in the context of a target scene (its PROTOs
    // visible, its DEF names not): a new internal scene with newScene, else the user-interface
    // scene with toUiScene (none unless a holder was supplied), else the world. The nodes get
    // baseUrl, else the world's home URL. Answers a new list of the top-level nodes (the caller
    // owns it), or null without a target or a text. Messages go to reporter, else the player's.
    SnMFNode* createVrmlFromString(const char* text, const char* baseUrl, const char* sourceName,
                                   bool toUiScene, bool newScene,
                                   GReporter* reporter = nullptr) override;
    // A script's createVrmlFromURL: loads the first loadable of urls (relative to baseUrl, else
    // the world's home URL) in the background; once loaded, the root nodes go to eventIn event of
    // node. Nothing happens without a world or URLs.
    void createVrmlFromURL(const SnMFUrl& urls, SnNode* node, const char* event,
                           const char* baseUrl) override;
    // Completes the waiting createVrmlFromURL requests whose loads have finished (the tick calls
    // it for every collected file); answers whether any was completed.
    bool checkCreateVrmlFromUrl(GFile* file);
    // Delivers a finished createVrmlFromURL request: its nodes are prepared, its scripts started,
    // then the receiver gets them.
    void CompleteCreateVrmlFromUrl(SnCreateVrmlFromUrl* request);
    // The requests behind the operations above, with the waiting loadURL and replaceWorld.
    GBrowserRequests requests {*this};

    // --- Background loading ---
    // Collects the background loads that have finished since the last tick; answers their count.
    int CheckTasks();
    // Shows "Loading n/m resources" or "Loaded n resources" in the host window once per change;
    // nothing before the first frame of a world.
    void ShowProgress(int requested, int loaded);
    static constexpr int kMessageProgress = 4;  // host message type of the progress text
    GResourceManager* GetResourceManager() const { return resourceManager; }
    // Loads go to the resource manager only when there is one and the option is set.
    bool LoadsInBackground() const { return resourceManager && loads.backgroundLoading; }
    // The load walks, the collection and the unloading behind the operations of this section
    // and the next, with the options that steer loading.
    GBackgroundLoads loads {*this};

    // --- Node registration (GPlayerRegistration.cpp) ---
    // Nodes that appear between rebuilds of the scene information (made by scripts, loaded,
    // instanced from prototypes) file themselves here; a node that cannot be filed at once
    // marks the scene information stale. Nothing is filed while registration is suspended or
    // without scene information; a node that runs on time starts the world clock.
    void RegisterNode(SnNode* node);
    SnNode* Register(SnTimeSensor* node);
    // Media nodes live in a library above the scene core: they are filed as plain nodes (a
    // checked downcast here would need their type records at link time).
    SnNode* RegisterMovieTexture(SnNode* node);
    SnNode* RegisterAudioNode(SnNode* node);
    SnNode* Register(SnSoundNode* node);
    SnNode* Register(SnScript* node);
    SnNode* Register(SnInline* node);
    // A node of any other class that needs the time on every tick.
    SnNode* RegisterSpecialMedia(SnNode* node);
    // One more time step for node in the current tick (startTime or stopTime set).
    void Schedule(SnNode* node);
    // Starts the world clock when it is not running.
    void AutoStartClock();
    // Appends every node of list to nodesWithLoops; answers the list's size.
    int addNodesWithLoops(const SnMFNode& list) override;
    // Starts the loads of every Inline of the world (and of the Inlines they hold once loaded);
    // with wait, reads them at once instead of in the background. Answers the loads started.
    int LoadAllInlines(bool wait);
    // A preloaded world's walk: the Inlines (loadInlines) and the pictures, movies and sounds
    // the options allow (loadMedia) start loading, scripts compile. The priority is not used.
    // Answers 1.
    int LoadAllInlines(int priority, bool loadInlines, bool loadMedia);
    // Starts the loads of every resource the world names (Inlines, textures, sounds, scripts,
    // prototypes) without drawing; answers the loads started.
    int PrefetchNodes();
    // Starts the loads of the Inlines (loadInlines) and other resources (loadMedia) below the
    // listed nodes; answers the loads started. The priority is not used.
    int PrefetchNodes(const SnMFNode* nodes, int priority, bool loadInlines,
                      bool loadMedia) override;
    // Clears the movie and sound requests of a load walk that the options switched off.
    void honourMediaSwitches(GTraversal& walk) const;
    // Gives a load walk the player's settings: the player, the nesting limit, the cameras. It
    // requests nothing until the caller sets its load levels.
    void InitTraversal(GLoadInlinesTraversal& walk);
    // Prepares the nodes of scene (made from a string, or delivered by createVrmlFromURL) before
    // anyone receives them: Anchors and Scripts take the scene's base URL, Scripts compile, and
    // with setUpScripts they are filed for initialisation. No other load starts. Answers the
    // walk's answer.
    int PrepareNodes(SnScene* scene, bool setUpScripts);
    // Lets the render state release textures not drawn lately; false without one.
    bool UnloadTextures(int first, int second) override;
    // Unloads what the world's prototypes that nothing else holds have loaded, then the
    // textures no longer used. Answers 0.
    int UnloadUnusedProto() override;
    // Values the scripts set and nothing here reads further: the BSP modes and the render beep.
    int32_t bspMode = 2;
    int32_t bspLoadingMode = 2;
    int32_t renderBeepFrequency = 440;
    int32_t renderBeepDuration = 10;
    // Unloads the Inlines not drawn in the last four frames when there are more than the
    // budget, then lets every node below the world release what it loaded when asked to.
    // Unloads a share (inactiveInlinesPurge) of the Inlines not drawn lately once more than
    // inactiveInlinesLimit, scaled by the device's load, are registered; answers how many.
    int UnloadUnusedInlines();
    // Lets the world's Inlines drop their worlds (the next walk loads them again) and drops the
    // resource manager's unused files. Answers the Inlines that dropped a world.
    int UnloadResources();

    // Pending EXTERNPROTO loads.
    void RegisterPending(SnExternProto* proto);
    void UnRegisterPending(SnExternProto* proto);
    bool IsPending(SnExternProto* proto) const;

    // Scenes of loaded EXTERNPROTO files, kept for their PROTO declarations and shared by every
    // declaration that names the same file. Adding drops the scene's graph; a scene is kept once.
    void addProtoScene(ISceneScope* scene) override;
    // The PROTO of that name (with an empty name the first one that is not external) in the kept
    // scene whose URL is url; else in the world (for an empty url or the world's own) or in the
    // loaded Inline of that URL; null when none of them declares it as a PROTO.
    SnProto* getProto(const char* url, const char* name) const;
    const SnMFNode& getProtoScenes() const { return protoScenes; }

    // The load budgets as the scene's nodes count them (IBrowserContext).
    void CountSceneLoad(LoadOutcome outcome) override
    {
        if (outcome == LoadOutcome::completed) {
            ++processedLoads;
            ++completedLoads;
        } else {
            ++failedLoads;
        }
    }
    void CountExpandedInstance() override { ++expandedInstances; }
    int64_t CountNewNodes(SnNode* const* roots, int n, const SnNode* parent) override;
    void CountTextureDefinition(bool failed) override
    {
        ++texturesDefined;
        ++texturesCounted;
        if (failed)
            ++texturesFailed;
    }
    bool TextureBudgetSpent() const override { return texturesCounted >= textureLoadLimit; }
    void CountShaderLoad() override { ++shaderLoads; }
    void MarkSceneInfoDirty() override { ++world.sceneInfoDirty; }
    bool HeadlightOn() const override { return headlight; }
    bool ScopedLighting() const override { return scopedLighting; }
    bool FontTextureOn() const override { return fontTexture; }
    int32_t TransparencyQuality() const override { return transparencyQuality; }
    GBspFaceTreeCollectorList* TransparencyCollectors() override { return &transparencyCollectors; }
    GRenderState* GetRenderState() const override { return renderState; }
    GCamera* GetViewCamera() const override { return globalCamera; }
    GCamera* GetViewingCamera() const override
    {
        return thirdPersonView && thirdPersonCamera ? thirdPersonCamera : globalCamera;
    }
    CFollowerTimer* FollowerTimer() override { return &followerTimer; }
    int32_t GlobalLightFrame() const override { return frame.globalLightFrame; }
    // A browser context known to be this player (every context in this program is one); null
    // for null.
    static GPlayer* From(IBrowserContext* context) { return dynamic_cast<GPlayer*>(context); }

    // The navigation and event dispatch contexts' views of the player's state
    // (GPlayerContexts.cpp).
    CNavigation* Navigation() const override;
    INavigationEvents* NavigationEvents() override;
    void SaveGameModeSpeed(float speed) override;
    void SetClipboardText(const char* text) override;
    GCamera* ViewCamera() const override;
    GCamera* GlobalCamera() const override;
    GCamera* ThirdPersonCamera() const override;
    bool ThirdPersonViewOn() const override;
    bool DirectPhysicalCamDolly() const override;
    const Rotation& PhysicalCameraRotation() const override;
    const Point3<float>& PhysicalCameraOffset() const override;
    bool CameraAnimating() const override;
    bool GeoMode() const override;
    const Matrix& ViewpointMatrix() const override;
    const Matrix& ViewpointMatrixInverse() const override;
    bool ViewpointMatrixIsIdentity() const override;
    bool ViewpointMatrixInLayer(SnNode* viewpoint, Matrix& m) const override;
    ISoundPlayer* CreateSoundPlayer() override;
    GNavigationValues NavigationValues() override;
    GNavigationFields NavigationFields() override;
    bool PickWorldPoint(float x, float y, bool withoutAvatar, Point3<float>& world) override;
    CEventDispatcher& Dispatcher() override;
    CDefaultNavigation* DefaultNavigation() const override;
    GMultiSensorHandler* ExistingSensorHandler() const override;
    GEventFields EventFields() override;
    GDeviceSensorLists* DeviceSensorLists() override;
    SnNode* DefaultNode(int slot) const override;
    int32_t PickResult() const override;
    SnNode* PendingAnchor() const override;
    bool ToggleFrameCounter() override;
    void HideCursor(bool hide) override;
    bool IsCursorHidden() const override;
    GRenderMethodStereo* StereoRenderMethod() const override;
    bool& OcclusionCulling() override;
    bool& ViewCulling() override;

    // Per-frame load counts, cleared at the start of each frame.
    void ClearFrameCounts()
    {
        processedLoads = failedLoads = completedLoads = expandedInstances = 0;
        texturesDefined = texturesCounted = texturesFailed = 0;
        shaderLoads = 0;
    }
    // Texture definitions of the current frame (the second count meets the limit), failed ones,
    // and the limit of definitions per frame, set by the frame before it draws.
    int texturesDefined = 0;
    int texturesCounted = 0;
    int texturesFailed = 0;
    int textureLoadLimit = 200;
    // Scene files (Inline worlds) taken into the world per frame; completedLoads meets it.
    int sceneLoadLimit = 10;
    // Loads the last frame found still running or waiting for a later frame: another frame is
    // wanted.
    int pendingLoadsLastFrame = 0;
    bool useTextures = true;
    int processedLoads = 0;
    int failedLoads = 0;
    int completedLoads = 0;
    int expandedInstances = 0;
    // Shader source files taken into their nodes in the current frame.
    int shaderLoads = 0;

    // Asks for the scene to be drawn again.
    void setRedraw() { redraw = true; }
    bool getRedraw() const { return redraw; }
    void clearRedraw() { redraw = false; }

    // Rendering switches the frame's render traversal reads.
    int32_t transparencyQuality = 0;  // grouping of transparent shapes into face trees
    bool scopedLighting = true;       // lights light only their own group
    GBspFaceTreeCollectorList transparencyCollectors;  // face trees kept across frames

    // The time of the current tick, what nodes read as "now".
    double getTime() const { return currentTime; }
    double getWorldStartTime() const { return worldStartTime; }
    void setTime(double t) { currentTime = t; }

    // --- Browser fields, in the order of the field table ---
    SnMFNode viewpoints;
    SnSFNode boundViewpoint;
    SnMFNode boundViewpointStack;
    SnSFNode boundNavigationInfo;
    SnMFNode boundNavigationInfoStack;
    SnSFNode boundFog;
    SnMFNode boundFogStack;
    SnSFNode boundBackground;
    SnMFNode boundBackgroundStack;
    SnSFString name;
    SnSFString version;
    SnSFString worldUrl;
    SnMFNode overTouchSensors;
    SnMFNode activeTouchSensors;
    SnMFNode activeVisibilitySensors;
    SnMFNode activeZones;
    SnMFNode protoScenes;
    SnSFString navigationMode;
    SnSFString argument;
    SnSFNode sharedZone;
    SnSFInt32 myAvatarGesture;
    SnSFString myAvatarURL;
    SnSFNode boundAvatar;
    SnSFNode myAvatar;
    SnSFString myAvatarName;
    SnMFFloat myAvatarAvatarSize;
    SnSFVec3f followDolly;
    SnSFVec3f followOrbit;
    SnSFVec3f followPan;
    SnSFInt32 thirdPersonMode;
    SnSFTime time_changed;
    SnSFVec3f viewpointPosition;
    SnSFRotation viewpointOrientation;
    SnSFFloat viewpointFieldOfView;
    SnSFVec3f viewpointPositionThirdPerson;
    SnSFRotation viewpointOrientationThirdPerson;
    SnSFVec3d geoViewpointPositionGDC;
    SnSFVec3d geoViewpointPositionGCC;
    SnSFFloat experimental_navigationFrameTime;
    SnMFFloat experimental_navigationFilterS_out;
    SnMFFloat experimental_navigationFilterS_in;
    SnMFFloat experimental_navigationFilterD_in;
    SnMFFloat experimental_navigationFilterD_out;
    SnSFBool experimental_filterNavigation;
    SnSFVec2f windowSize;
    SnSFFloat windowAspect;
    SnSFVec2f renderSize;
    SnSFBool isRendering;
    SnSFNode event;
    SnSFInt32 eventMask;
    SnMFNode foreground;
    SnSFNode ifNotLoadedTexture;
    SnSFNode ui;
    SnSFBool isNavigating;
    SnSFTime beginFrame;
    SnSFTime endFrame;
    SnSFTime onLoad;
    SnSFTime onUnload;
    SnSFVec2f onResourcesLoaded;
    SnSFBool isMoving;
    SnSFBool isColliding;
    SnSFBool isFlying;
    SnSFBool groundContact;
    SnSFNode globalGeoSphere;

    // --- Members beside the fields ---
    GViewController* hostWindow = nullptr;
    void ForgetHostReporter();
    // The browser window's record, while the window lives.
    COrvaneGlobals* globals = nullptr;
    GFile* currentFile = nullptr;                               // counted
    Poco::Util::LayeredConfiguration* configuration = nullptr;  // counted
    SnScene* worldScene = nullptr;                              // counted
    SnSceneInfo* sceneInfo = nullptr;
    int32_t renderDeviceType = 0;
    GRenderDevice* renderDevice = nullptr;
    GRenderState* renderState = nullptr;
    bool renderReset = true;
    bool fullScreen = false;
    bool editMode = false;
    ISoundDevice* soundDevice = nullptr;
    bool useSound = true;
    bool soundInitPending = true;
    int32_t soundMode = 2;
    GCamera* viewCamera = nullptr;
    GCamera* globalCamera = nullptr;
    GCamera* thirdPersonCamera = nullptr;
    bool thirdPersonView = false;
    // Switches the view through the third-person camera; on, that camera starts as a copy of
    // the global camera. Answers thirdPersonView.
    bool SetThirdPersonView(bool on, bool) override;
    // --- The user's own avatar ---
    // Shows or hides the own avatar, binding it (or asking for it from myAvatarURL) when
    // none is bound; answers avatarShown.
    bool ShowAvatar(bool show) override;
    bool avatarShown = false;  // an own avatar is bound and not switched off
    // Asks for the avatar file: url first, the default avatar second; the root nodes arrive at
    // set_myAvatarNodes. -1 without a world, else 1.
    int LoadAvatar(const char* url);
    // Binds node as the own avatar (unbinding the one before, which hears leaveWorld), wrapped
    // in a Transform and a Switch where it cannot be placed or hidden itself; null unbinds.
    void BindAvatar(SnNode* node);
    // Every frame: the transform target takes the camera's place and its turn (a half turn, so
    // that the avatar faces the way the camera looks).
    void PlaceAvatar(const Rotation& orientation);
    // The start (moving) or end of a camera move, to the avatar's beginMove or endMove.
    void SendAvatarMoveEvent(bool moving);
    // Browser eventIns of the own avatar.
    void set_myAvatarNodes(SnField* value);
    void set_myAvatarURL(SnField* value);
    void set_myAvatarName(SnField* value);
    void set_showMyAvatar(SnField* value);
    void set_myAvatarGesture(SnField* value);
    GAvatarBinding avatarBinding;
    // The optional user-interface scene walked after the world (none unless one is supplied).
    Ref<CCAD_UI> cadUi;
    // The avatar that ships with the program ("vrml/avatars/default.wrl" of its resource folder,
    // share/orvane/ beside bin/); empty when the program's folder cannot be found.
    static GString ShippedAvatarUrl();
    // Where the avatar file is asked for when the user's own cannot be read.
    GString defaultAvatarUrl = ShippedAvatarUrl();
    // With "directPhysicalCamDolly", the third-person camera's offset from the eye.
    Point3<float> physicalCameraOffset;
    Rotation physicalCameraRotation;
    CNavigation* navigation = nullptr;
    CDefaultNavigation* defaultNavigation = nullptr;  // the user's input slot of the navigation
    // Every input event of the window reaches the world through it.
    CEventDispatcher dispatcher;
    // Sends isOver FALSE to every touch sensor listed as under the pointer and empties the list.
    void ClearTouchSensorsIsOver();
    // The Browser's isMoving follows a change of the user's navigation; the bound avatar hears
    // the change on its beginMove or endMove. Answers isMoving.
    bool SetMoving(bool moving);
    // Counts requests to switch the user's navigation input off: the player's own (second
    // false) and the scripts' (second true). The input is off while either count is not zero,
    // so a release without a request keeps it off until the matching request.
    void DisableNavigation(bool disable, bool second) override;
    int navigationDisabled[2] = {0, 0};
    // Ask the host window to capture or release the mouse; 0 without a host window.
    int SetCapture();
    int ReleaseCapture();
    SnSFNode defaultAppearance;
    SnSFNode defaultMaterial;
    SnSFNode defaultLineProperties;
    SnSFNode defaultBox;
    SnMFNode nodesWithLoops;
    int32_t viewpointIndex = -1;
    int32_t maxTextureSizeExponent = 12;
    bool smooth = false;
    bool mipmap = false;
    float textureAnisotropy = 1.0f;

    // Frame drawing.
    GRectInt windowRect;
    GRectInt viewportRect;
    bool viewportSet = false;
    float viewportRelative[4] = {0, 0, 0, 0};
    bool headlight = true;  // the bound NavigationInfo's; on for each new world
    bool useBackground = true;
    GRenderMethod* dummyRenderMethod = nullptr;

    // Options the draw call and the loaders read (named after their options).
    bool linesLighted = false;
    bool linesUseEmissive = true;
    bool clampLayer = false;
    bool viewCulling = true;
    bool traceCullingStats = false;
    bool materialModelX3D = false;
    bool exactCollision = true;
    float lightScale = 1.0f;
    float lodScale = 1.0f;

    // The rest of the option table (members named after their options).
    static constexpr int32_t kLoadMessageErrors = GBackgroundLoads::kLoadMessageErrors;
    static constexpr int32_t kLoadMessageProgress = GBackgroundLoads::kLoadMessageProgress;
    bool antiAliasing = false;
    bool dithering = false;
    bool lineAntialiasing = false;
    bool texturing = false;
    int32_t textureMode = 2;  // 2 while textures are used, 0 when switched off
    int32_t movieMode = 2;    // the same for movies
    bool useMovies = true;
    bool useDX9ImageReader = false;
    bool useDX9ImageReaderPNG = false;
    bool useDX9PoolDefault = false;
    bool fontTexture = false;
    bool fontTexture2D = false;
    // Font textures the player keeps for Text; those nothing else uses go when font textures
    // are switched off and at every rebuild of the scene information.
    SnMFNode fontTextures;
    bool collisionDetection = true;
    bool groundDetection = false;
    bool gravity = false;
    bool directPhysicalCamDolly = false;
    bool addAvatarTopLevel = true;
    bool viewpointAnimation = true;
    double viewpointAnimationDuration = 1.2;
    bool viewpointAnimationLinear = false;
    bool viewpointAnimationCenter = false;
    bool viewpointAnimationCenterSet = false;  // the world overrides the centre animation
    bool geoMode = false;
    bool geoAutoNormalization = false;
    bool rbMenu = true;
    bool showSpeedBox = false;
    int32_t soundQuality = 3;
    bool fullScreenWindowed = false;

    // Render and stereo modes.
    GRenderMethodSolidEdges* solidEdgesRenderMethod = nullptr;  // owned
    GRenderMethodStereo* stereoRenderMethod = nullptr;          // owned, while a stereo mode is set
    bool degradeActive = false;
    int32_t degradeRenderMode = 1;
    bool degradeTexturing = false;
    bool degradeLighting = false;
    int32_t renderMode = 6;
    bool stereo = true;
    int32_t stereoMode = 0;
    float stereoSeparation = 0.06f;
    float stereoVertSeparation = 0.0f;

    // World clock.
    double worldTime = 0;
    double currentTime = 0;
    double timeRate = 1.0;
    double timeStart = 0;
    double timeStop;
    int64_t loopCount = 0;
    bool clockRunning = false;
    bool clockFrozen = false;
    bool realTimeClock = true;
    bool relativeTime = false;
    double worldStartTime = 0;
    double lastClockTime = 0;
    bool timeSetThisTick = false;
    SnMFNode pendingScripts;

    // --- Bindable stacks (GPlayerBindables.cpp) ---
    // Makes the node (or none) the bound node of its kind at once; the node leaves its stack.
    void BindViewpoint(SnViewpointNode* node);
    void BindNavigationInfo(SnNavigationInfo* node);
    void BindBackground(SnBackgroundNode* node);
    void BindFog(SnFog* node);
    void BindCamera(SnCamera* node);
    // The set_bind events: TRUE pushes the bound node and binds this one; FALSE on the bound
    // node binds the top of the stack, on any other node takes it off the stack.
    void BindViewpoint(SnViewpointNode* node, bool bind);
    void BindNavigationInfo(SnNavigationInfo* node, bool bind);
    void BindBackground(SnBackgroundNode* node, bool bind);
    void BindFog(SnFog* node, bool bind);
    void BindCamera(SnCamera* node, bool bind);
    // The stacks behind the Bind operations and their changed marks.
    GBindableStacks bindables {*this};
    // A viewpoint met while drawing: marked, and a described one asks for the viewpoint list to
    // be collected again.
    void Register(SnViewpointNode* node);
    // Unbinds every kind and empties every stack.
    void FlushBoundedNodes();
    // A field change of a bound node marks its kind for re-applying.
    int OnChildChanged(SnNode* child) override;
    // The path from the world's root to node (the last one when it is used more than once) and
    // its accumulated matrix; false when the world does not hold it.
    // The world's structure unchanged since the last search (a bind each tick), that search's
    // path is taken again while every node on it still holds the next.
    bool FindNodePath(SnNode* node, SnPath& path, Matrix* matrix);
    // The last path FindNodePath searched for, and the walk count it was found at; the node
    // visits its searches made (a statistic).
    SnPath lastFoundPath;
    int32_t lastFoundAtCount = -1;
    int64_t nodeSearchVisits = 0;
    // The world lengths of the navigation values under the bound viewpoint's frame.
    void UpdateGlobalNavigationValues();
    // The world length of a local length under the rotation and scale of matrix.
    static float TransformValue(const Matrix& matrix, float value);
    void setVisibilityLimit(float value) override;
    void setVisibilityLimitNear(float value) override;
    // The bound NavigationInfo's avatar height and collision distance as a script sets them;
    // the world values follow the viewpoint's frame. Negative values change nothing.
    void setAvatarHeight(float value) override;
    void setCollisionDistance(float value) override;
    // The highest step the avatar climbs, as the bound NavigationInfo's avatar size gives it.
    void setStepOverSize(float value) override;
    // How fast the user's navigation moves the camera now (units per second).
    float getCurrentSpeed() const override;
    // The navigation's walking speed (its fast speed follows); a negative or undefined speed
    // changes nothing.
    void setWalkSpeed(float speed) override;
    float getWalkSpeed() const override;
    // Switches the headlight; a change asks the host window to repaint.
    void setHeadlight(bool on) override;
    // A background node drawn instead of the bound one (none: the bound one draws); true for a
    // node.
    bool SetBackground(SnNode* node);
    // The clear colour, handed to the render state.
    int SetBackgroundColor(const Point3<float>& color);

    // --- Camera placement and animation (GPlayerCamera.cpp) ---
    // At a viewpoint node: bound at once, or animated to; 0 placed, -1 not a viewpoint.
    int SetCamera(SnNode* node, const Matrix* matrix, bool animate, double duration);
    // At a camera value.
    int SetCamera(const GCamera* camera, const Matrix* matrix, bool animate, double duration);
    // Frames a box from the front, then orbits by angles (x, y) and rolls by angles.z.
    int SetCamera(BBox3<float>& box, float fieldOfView, const Point3<float>& angles, float zoom,
                  const Matrix* matrix, bool animate, double duration);
    // Frames a node where it stands in the world; -1 for none.
    int SetCameraToNode(SnNode* node, float fieldOfView, const Point3<float>& angles, float zoom,
                        bool animate, double duration) override;
    // By a viewpoint's DEF name or description, or by "position=x y z orientation=... animate=";
    // 1 when it found something to go to.
    int SetCamera(const char* text, bool animate);
    // The camera of a fresh world: the default view or the world's box fitted from a direction.
    void ResetCamera(bool defaultView, bool perspective, int viewMode, bool animate);
    int AnimateToCamera(SnNode* node, SnPath& path, double duration);
    int AnimateToCamera(const GCamera* camera, const Matrix* matrix, double duration);
    int AnimateToCamera(SnNode* node, const Matrix* matrix, double duration);
    // One step of the running animation: 1 running, 2 finished (0 without one). In the rotate
    // and examine modes (or as the "animate-center" option says) the camera turns about the
    // examine centre, which stays on a straight screen path.
    int AnimateCameraStep();
    // Whether animations turn about the examine centre now.
    bool AnimatesAboutCenter() const;
    void AnimateCameraStop();
    // Stops the user's input for an animation and drops what it had accumulated.
    void PrepareNavigationForAnimation();
    // The navigation's centre of rotation from the view camera just placed.
    void TakeExamineCenter();
    int SetViewpoint(int index, bool animate);
    int SetNextViewpoint(bool animate);
    int SetPrevViewpoint(bool animate);
    // Flags: 1 animate, 2 unbind the viewpoint first, 4 relative move, 8 test for collision.
    int setViewpointByValue(const Point3<float>& position, const Rotation& orientation,
                            int flags) override;
    // which 1: the global camera, 2: the third-person one when it is in use, else the view one.
    int getViewpointByValue(Point3<float>& position, Rotation& orientation, int which) override;
    int getViewpointList(SnMFNode* list) override;
    bool IsUiViewpoint(int index);
    // The named camera operations of scripts and the host; -1 for an unknown name.
    int ApplyCameraOp(const char* op, const Point3<float>& value) override;
    // The current view as a new viewpoint of the world; answers 1.
    virtual int SaveCamera(const char* name, bool viewVolume);
    // The world's box, measured again when outdated.
    BBox3<float> GetSceneBoundingBox();
    // Measures the world's box into sceneBox; quick counts only what is shown now and the
    // boxes groups declare. Answers the traversal's answer.
    int UpdateBoundingBox(bool quick);
    // The near and far planes of the drawing and global cameras from the world's box as it is
    // now (or from the visibility limit), before each frame.
    void UpdateDefaultZRange();

    // Bound viewpoint's frame: the global camera is the view camera under viewpointMatrix.
    Matrix viewpointMatrix, viewpointMatrixInverse;
    bool viewpointMatrixIsIdentity = true;
    GCameraInterpolator* cameraAnimation = nullptr;
    CInterpolatorAsVrmlScript* getInterpolateTargetScript();
    bool boundingBoxOutdated = true;
    // Navigation values: as the bound NavigationInfo gives them and in world units.
    float localVisibilityLimit = 0, visibilityLimit = 0;
    float localVisibilityLimitNear = 0, visibilityLimitNear = 0;
    float localCollisionDistance = 0.25f, collisionDistance = 0.25f;
    float localAvatarHeight = 1.6f, avatarHeight = 1.6f;
    float localStepHeight = 0.75f, stepHeight = 0.75f;
    Point3<float> localDownDirection {0, -1, 0}, downDirection {0, -1, 0};
    bool autoDepthRange = true;

    // The time base of the follower nodes: every time update calls followerTimer.OnTimeUpdate
    // with the new world time, which ticks the dampers that are moving.
    CFollowerTimer followerTimer {0};

    // --- The script engine's roles: what they add to the operations above
    //     (GPlayerScriptBrowser.cpp) ---
    void QueueEventsProcessed(SnScript* script) override;
    SnField* WorldTimeField() override;
    bool HasSceneInfo() const override;
    IBrowserContext* GetContext() override;
    SnNode* GetBrowserNode() override;
    GString InstallDirectory() const override;
    SnNode* GetWorldNode() override;
    bool AddVrmlToWorld(const char* text, GReporter* reporter, SnNode* group) override;
    void ReplaceWorld(const std::function<void(SnMFNode& children)>& fill,
                      const char* baseUrl) override;
    void AddWorldRoute(SnNode* from, int out, SnNode* to, int in, bool trace) override;
    void DeleteWorldRoute(SnNode* from, int out, SnNode* to, int in) override;
    Ref<SnNode> AddFieldUpdate(double time, SnNode* node, int eventIn, const Ref<SnField>& value,
                               const Ref<SnField>& to, double duration) override;
    float GetWindowAspect() const override;
    bool IsRendering() const override;
    bool QuitPlayer() override;
    void SetUiMode(int mode) override;
    long GetUiMode() const override;
    bool SetCadUIMode(const GString& mode) override;
    bool GetCadUIMode(GString& mode) const override;
    void SetRenderBeep(int32_t frequency, int32_t duration) override;
    void SetBspMode(int32_t mode) override;
    void SetBspLoadingMode(int32_t mode) override;
    void SetInactiveInlinesLimit(int32_t limit) override;
    void SetInlineUnloadAge(float seconds) override;
    CNavigation* GetNavigation() override;
    float GetAvatarHeight() const override;
    float GetCollisionDistance() const override;
    float GetVisibilityLimit() const override;
    float GetVisibilityLimitNear() const override;
    float GetStepHeight() const override;
    void SetViewpointAnimation(bool on) override;
    bool GetViewpointAnimation() const override;
    double GetViewpointAnimationDuration() const override;
    GCamera* GetGlobalCamera() override;
    void SetMyAvatar(SnNode* node) override;
    bool GetThirdPersonView() const override;

private:
    // The parts the player owns work on its state.
    friend class GBackgroundLoads;
    friend class GBindableStacks;
    friend class GBrowserRequests;
    friend class GFrameDrawing;
    friend class GPicking;
    friend class GWorldLoading;

    // Removes the bound avatar from the world with its gesture route (after leaveWorld when
    // sendLeave) and empties boundAvatar; the binding's targets stay.
    void unbindAvatar(bool sendLeave);
    // Navigation sizes from a newly bound avatar: its avatarSize values, else its box.
    void takeAvatarSizes(SnNode* node);
    void setAvatarChoice(int which);  // to the switch target's whichChoice

    // The option table: one row per name, with what SetOption and GetOption do for it.
    struct OptionValue;
    struct OptionRow;
    static const OptionRow* FindOptionRow(const char* name);
    int SetPrefixOption(const char* name, const OptionValue& value);
    // The device's profile settings read once its render state runs.
    void ApplyStartupProfile();
    // Linear filtering on hardware, with driver-built mip-maps where the device makes them.
    void StartTextureFiltering(bool hardware);
    // An eye's filter colour of the stereo render method ("%g %g %g").
    int SetStereoColour(bool left, const char* text);
    int GetStereoColour(bool left, GString& answer) const;
    // The texturing switch applied to the render state's attribute words.
    void ApplyTexturing(bool on);
    // The advance shared by every reader of the clock; answers the clock value.
    double AdvanceClock();
    void ResetClock();
    // The fields whose connections Term deletes, in that order.
    void DeleteBrowserConnections();
    // An option's current value as SetOption takes it, also for world-level options that
    // cannot be asked; false when there is none to keep.
    bool GetUserValue(const char* name, GString& answer);
    // Restores the options the current world changed, latest first.
    void RestoreWorldOptions();

    GReporter* hostReporter = nullptr;
    IPlayerControl* playerControl = nullptr;
    std::shared_ptr<GPlayer*> cursorOwner {std::make_shared<GPlayer*>(this)};
    GProfileStore profileStore;
    // Nodes a loader worker reads into a scene not yet shown ask for a redraw too.
    std::atomic<bool> redraw {false};
    std::function<GOpenglDevice*()> deviceFactory;
    Poco::ThreadPool* loaderPool = nullptr;
    GResourceManager* resourceManager = nullptr;  // one reference held
    GSystemClock systemClock;
    GGlobalClock* globalClock = &systemClock;
    // Options set by the current world with the user's values before it set them.
    std::vector<std::pair<std::string, std::string>> worldOptionsSaved;

    // State of the player's own sections that nothing outside them reads.
    Ref<SnNode> navigatorNode, geoNavigatorNode;  // getNavigator, getGeoNavigator
    // The host's reporter the tick made the process's current one; Term and a new host undo it.
    GReporter* installedReporter = nullptr;
    GString userFolder;
    Ref<SnRoute> gestureRoute;  // gesture_changed of the avatar to myAvatarGesture
    bool timeSensorsTriggered = false;
    bool followerTimerStarted = false;
    // The Script node that computes animations about the examine centre; made once, owned.
    CInterpolatorAsVrmlScript* viewpointAnimationScript = nullptr;
    SnSFNode animationTarget;
    SnPath animationPath;
    BBox3<float> sceneBox;  // the world's box as UpdateBoundingBox measured it
};
