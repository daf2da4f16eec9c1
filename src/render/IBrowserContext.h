#pragma once
// IBrowserContext: what a scene node and a walk may ask of the browser they run in.
//
// Nodes and traversals hold this, never the player itself, so the scene core builds and links
// without it; the player implements it. It sits beside the traversal framework because every
// walk carries one; the scene's classes appear here by name only.

#include <cstdint>

class GBspFaceTreeCollectorList;
class GFile;
class GCamera;
class CFollowerTimer;
class GRenderState;
class GReporter;
class GResourceManager;
class ISceneScope;
class ISoundDevice;
class ISoundPlayer;
class SnBackgroundNode;
class SnCamera;
class SnExternProto;
class SnFog;
class SnInline;
class SnLightNode;
class SnMFNode;
class SnMenuSensor;
class SnNavigationInfo;
class SnNode;
class SnProto;
class SnScene;
class SnScript;
class SnSoundNode;
class SnTimeSensor;
class SnViewpointNode;

class IBrowserContext {
public:
    // --- Time ---
    // The time of the current tick, what nodes read as "now".
    virtual double getTime() const = 0;
    virtual double getWorldStartTime() const = 0;
    // The global clock's reading in seconds.
    virtual double GlobalTime() = 0;

    // --- Redraw and messages ---
    virtual void setRedraw() = 0;
    virtual GReporter* GetReporter() const = 0;
    // A message for the host window (status text, progress, alerts by type).
    virtual void Message(const char* text, int type) = 0;

    // --- Resources and URLs ---
    virtual GResourceManager* GetResourceManager() const = 0;
    // Loads go to the resource manager in the background.
    virtual bool LoadsInBackground() const = 0;
    // The world's URL (else its file's) and the base relative URLs resolve against.
    virtual const char* GetUrl() const = 0;
    virtual const char* GetHomeUrl() const = 0;
    virtual SnScene* getWorld() const = 0;
    // The file the world was loaded from; null when none.
    virtual GFile* GetWorldFile() const { return nullptr; }

    // --- Per-frame load budgets ---
    // A scene file (an Inline's world, an EXTERNPROTO file) taken in this frame: a completed one
    // counts as processed too.
    enum class LoadOutcome { completed, failed };
    virtual void CountSceneLoad(LoadOutcome outcome) = 0;
    // A prototype instance expanded in this frame.
    virtual void CountExpandedInstance() = 0;
    // Nodes new to the world, counted before they are walked (held by parent, null for a scene
    // walked by itself): what takes their walks too long is left out; answers the work a walk
    // over them makes then. The base counts nothing.
    virtual int64_t CountNewNodes(SnNode* const* /*roots*/, int /*n*/, const SnNode* /*parent*/)
    {
        return 0;
    }
    // A texture defined in this frame, failed or not; the budget is spent once as many were
    // defined as the frame allows.
    virtual void CountTextureDefinition(bool failed) = 0;
    virtual bool TextureBudgetSpent() const = 0;
    // A shader source file present locally and taken into its node in this frame.
    virtual void CountShaderLoad() { }

    // --- Registration of nodes that need the browser ---
    // A node that appeared after the scene information was built files itself.
    virtual void RegisterNode(SnNode* node) = 0;
    virtual void Register(SnLightNode* light) = 0;
    virtual void Register(SnMenuSensor* sensor) = 0;
    // A viewpoint met while drawing.
    virtual void Register(SnViewpointNode* node) = 0;
    virtual SnNode* Register(SnTimeSensor* node) = 0;
    virtual SnNode* Register(SnSoundNode* node) = 0;
    virtual SnNode* Register(SnScript* node) = 0;
    virtual SnNode* Register(SnInline* node) = 0;
    // EXTERNPROTO declarations waiting for their files.
    virtual void RegisterPending(SnExternProto* proto) = 0;
    virtual void UnRegisterPending(SnExternProto* proto) = 0;
    // Scenes of loaded EXTERNPROTO files, kept for their PROTO declarations: the one of url by
    // name (null when no scene of url is kept).
    virtual void addProtoScene(ISceneScope* scene) = 0;
    virtual SnProto* getProto(const char* url, const char* name) const = 0;
    // Nodes on reference loops that a declaration going away could not release, because
    // something outside still holds them: the browser keeps them until its world goes. Answers
    // the number taken.
    virtual int addNodesWithLoops(const SnMFNode& list) = 0;
    // One more time step for node in the current tick.
    virtual void Schedule(SnNode* node) = 0;
    virtual void AddActiveProximitySensor(SnNode* sensor) = 0;
    virtual void AddActiveVisibilitySensor(SnNode* sensor) = 0;
    // A zone the viewer entered this frame joins the active zones, which leave after the frame
    // when not entered again.
    virtual void AddActiveZone(SnNode* zone) = 0;
    // The world changed in a way the scene information must be rebuilt for.
    virtual void MarkSceneInfoDirty() = 0;

    // --- Bindable stacks ---
    virtual void BindViewpoint(SnViewpointNode* node, bool bind) = 0;
    virtual void BindNavigationInfo(SnNavigationInfo* node, bool bind) = 0;
    virtual void BindBackground(SnBackgroundNode* node, bool bind) = 0;
    virtual void BindFog(SnFog* node, bool bind) = 0;
    virtual void BindCamera(SnCamera* node, bool bind) = 0;

    // --- Options nodes read ---
    // The headlight of the bound NavigationInfo.
    virtual bool HeadlightOn() const = 0;
    // Lights light only their own group; transparent shapes grouped into face trees.
    virtual bool ScopedLighting() const = 0;
    // The "fontTexture" option: Text may draw with a font texture.
    virtual bool FontTextureOn() const { return false; }
    virtual int32_t TransparencyQuality() const = 0;
    // The render state frames are drawn with; null before the renderer starts.
    virtual GRenderState* GetRenderState() const = 0;
    // The camera of the view, and the one it is seen through (the third-person camera while
    // that view is on, else the same): what walks outside a frame measure with. Null before
    // the renderer starts.
    virtual GCamera* GetViewCamera() const { return nullptr; }
    virtual GCamera* GetViewingCamera() const { return nullptr; }
    // The time base of the follower nodes.
    virtual CFollowerTimer* FollowerTimer() = 0;
    // The face-tree collectors kept across frames.
    virtual GBspFaceTreeCollectorList* TransparencyCollectors() = 0;
    // Counts the frames that applied global lights.
    virtual int32_t GlobalLightFrame() const = 0;

    // --- Media ---
    // The sound device the sound nodes play through, made on first use while sound is on; null
    // where there is none.
    virtual ISoundDevice* GetSoundDevice() = 0;
    // A new media player (count 0) for a movie's sound, from the host window; null where the
    // host has none.
    virtual ISoundPlayer* CreateSoundPlayer() = 0;

protected:
    ~IBrowserContext() = default;
};
