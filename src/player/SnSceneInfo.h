#pragma once
// SnSceneInfo: a world's registry of what the player drives on its own: the time-dependent
// nodes it ticks, the media it plays, the scripts it initialises and shuts down, the sensors by
// kind, the loaded Inlines, the viewpoints and lights with their paths, the first bindable nodes
// of the world and the nodes that sit in reference loops. The player rebuilds it from the world
// (GSnSceneInfoTraversal) when the world changes; nodes are filed in the order the walk meets
// them, and nodes created between rebuilds file themselves through the player.
//
// Every list holds a reference on its nodes. An entry whose node nothing but the list holds any
// more is treated as gone: the passes skip it and then purge the list.

#include <unordered_set>
#include <vector>

#include "base/math/Matrix.h"
#include "input/GDeviceSensorLists.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnPath.h"
#include "view/IViewpointRegistry.h"

class GNode;
class GPathTraversal;
class SnNode;
class SnScene;
class SnSFBool;

// The device handler reads the device sensor lists, a ViewpointGroup files its viewpoints
// through IViewpointRegistry.
class SnSceneInfo final : public GDeviceSensorLists, public IViewpointRegistry {
public:
    SnSceneInfo() = default;
    SnSceneInfo(const SnSceneInfo&) = delete;
    SnSceneInfo& operator=(const SnSceneInfo& other);
    ~SnSceneInfo();

    // Filing; each appends once and answers whether the node was new to its list.
    bool RegisterTimeSensor(SnNode* node);
    // Into the scripts, and into the scripts to initialize while the script waits for it.
    bool RegisterScript(SnNode* node);
    bool RegisterViewpoint(SnNode* node);
    // A light met under a grouping node, with its path from the scene root (light last).
    bool RegisterLight(SnNode* node, const SnPath& path);
    bool RegisterMovieTexture(SnNode* node);
    bool RegisterAudioNode(SnNode* node);
    bool RegisterSoundNode(SnNode* node);
    bool RegisterInline(SnNode* node);
    // A node of another class that wants the time on every tick.
    bool RegisterTimeDependent(SnNode* node);
    // A sensor filed by kind (time, menu, device, key, mouse, trigger sensors); any other
    // sensor is not filed and false is answered.
    bool RegisterSensor(SnNode* node);
    // One more time step for node in the current tick.
    void Schedule(SnNode* node);
    // The first node of each bindable kind met; later ones are ignored.
    void FirstBackground(SnNode* node) { first(background, node); }
    void FirstFog(SnNode* node) { first(fog, node); }
    void FirstNavigationInfo(SnNode* node) { first(navigationInfo, node); }
    void FirstWorldInfo(SnNode* node) { first(worldInfo, node); }
    void FirstCamera(SnNode* node) { first(camera, node); }

    // The filling visit of one node met by a registration walk; answers 0 for an object that is
    // not a scene node (the walk then does not enter it), 1 otherwise.
    int Do(GPathTraversal& t, GNode* node);
    // Lists a viewpoint met at the traversal's place (path, matrix), unless the world already
    // has a first viewpoint and this one has neither a DEF name nor a description.
    void fileViewpoint(GPathTraversal& t, SnNode* node) override;

    // Gives time t to every live time sensor in order, then runs at most maxScheduledPasses
    // passes over the nodes scheduled meanwhile; answers whether any sensor was active.
    bool TriggerTimeSensors(double t);
    // One pass over the nodes scheduled so far; nodes scheduled during it wait for the next.
    // Answers the last node's answer, 0 when there was none.
    int TriggerScheduledTimeSensors(double t);
    // Time t to every live movie texture; the answers or'ed (non-zero: a new frame is shown).
    int TriggerMovieTextures(double t);
    // Every live movie texture lets go of its texture object; the next frame makes it again.
    void ReleaseMovieSurfaces();
    // Time t to every live sound node, then to every live time-dependent node; answers or'ed.
    int TriggerMedia(double t);
    // The media classes live in a library above this one, which installs these calls.
    struct MediaCalls {
        void (*pause)(SnNode* media, bool pause) = nullptr;  // movie textures and sound nodes
        // Silences a sound node no render pass drew at or after time; whether it did.
        bool (*muteUnrendered)(SnNode* sound, double time) = nullptr;
    };
    static MediaCalls mediaCalls;
    // Pauses (TRUE) or resumes (FALSE) the live movie textures and sound nodes.
    int PauseMedia(SnSFBool& pause);
    // Silences every live sound node that no render pass drew at or after time (the frame's
    // world time); answers whether any was.
    bool MuteUnrenderedSounds(double time);
    // Term on every sound node, time-dependent node and movie texture.
    int TermMedia();
    // Term on every registered Sound node: each sets its sound up again on its next update.
    void TermSoundNodes();
    bool HasMedia() const;

    // The first loaded Inline whose URL is url (exact), else null.
    SnScene* FindInline(const char* url) const;
    // Unloads the Inlines unused since before time, longest unused first, when there are at
    // least minimum of them: permille of them above 0, all at 0, (-permille)/1000 of them below
    // 0. Answers the number unloaded.
    int UnloadSomeInlines(double time, int minimum, int permille);

    // Script housekeeping. A script's state and its initialize/shutdown calls belong to the
    // script library, which installs them here; without them no script is called.
    enum ScriptState { scriptParsed = 2, scriptInitialized = 4 };
    struct ScriptCalls {
        int (*state)(SnNode* script) = nullptr;
        void (*initialize)(SnNode* script) = nullptr;
        void (*shutdown)(SnNode* script) = nullptr;
    };
    static ScriptCalls scriptCalls;
    // Initialises the scripts waiting for it that the world still holds; 1 when one was.
    int ScriptsCallInitialize();
    // Shuts down the scripts queued for it that something still holds; 1 when one was.
    int ScriptsCallShutdown();
    // Shuts down and drops the scripts only this registry holds, among count entries from first
    // (count below 0: all).
    int ScriptsCheckShutdown(int first, int count);
    // The same over a window of the scripts that moves on with every call, so that a world with
    // many scripts spreads the cost over ticks.
    int ShutdownSomeScripts();
    // The window size that ShutdownSomeScripts checks for a list of n scripts and a random r.
    static int ShutdownWindow(int n, int r);

    // Whether a render-to-texture group or PostProcessing on the path is enabled now: a light
    // below it lights what the pass draws, not the world.
    static bool IsInEnabledPass(const SnPath& path);

    // Breaks the reference loops among the nodes of list that nothing outside them holds: such a
    // node drops its node fields and leaves the list. A node whose loop something outside can
    // still reach keeps its fields and stays listed.
    static void CheckNodesWithLoops(SnMFNode& list);

    // Empties every list and drops the first nodes. With breakLoops, the node fields of scripts
    // nothing else holds are emptied first and the loop nodes' loops broken, so reference loops
    // through them end.
    void Flush(bool breakLoops);

    bool HasTimeDependentNodes() const { return timeSensors.getNum() > 0; }

    static constexpr int maxScheduledPasses = 6;

    SnMFNode timeSensors;
    SnMFNode scripts;
    SnMFNode viewpoints;
    SnMFNode lights;
    std::vector<SnPath> lightPaths;  // one per entry of lights
    // Lights among the children of a pass that was enabled when filed: they light the world only
    // while the pass is switched off.
    SnMFNode passLights;
    std::vector<SnPath> passLightPaths;  // one per entry of passLights
    SnSFNode background;
    SnSFNode fog;
    SnSFNode navigationInfo;
    SnSFNode worldInfo;
    SnSFNode camera;

    int nodeCount = 0;                 // nodes visited while filling
    bool recordFirstNodes = true;      // whether filling records the first bindable nodes
    SnNode* firstViewpoint = nullptr;  // the first listed viewpoint in no layer
    SnNode* firstLight = nullptr;
    SnMFNode loopNodes;                     // nodes met again inside their own subtree
    std::vector<SnPath> viewpointPaths;     // one per entry of viewpoints
    std::vector<Matrix> viewpointMatrices;  // the model matrix of each, as filled
    SnMFNode audioNodes;
    SnMFNode soundNodes;
    SnMFNode scheduledNodes;
    SnMFNode timeDependentNodes;
    SnMFNode movieTextures;
    SnMFNode scriptsToInitialize;
    SnMFNode scriptsToShutdown;
    SnMFNode menuSensors;
    SnMFNode triggerSensors;
    SnMFNode inlines;
    int shutdownPosition = 0;

private:
    // Files node in a list of scripts once. filed holds the scripts the list holds, so that
    // filing a world's many scripts takes time in their number, not its square.
    bool fileScript(SnMFNode& list, std::unordered_set<const SnNode*>& filed, SnNode* node);
    std::unordered_set<const SnNode*> filedScripts, filedToInitialize;

    static void first(SnSFNode& slot, SnNode* node)
    {
        if (node && !slot.getValue())
            slot.set(node, false);
    }
    void fileLight(GPathTraversal& t, SnNode* node);
};
