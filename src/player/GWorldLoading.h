#pragma once
// GWorldLoading: the road by which a world enters the player and leaves it again, one per
// player. A file is read by its format (scene files, pictures, stereo pictures, movies, sounds);
// every world is installed by SetScene, which ends the old one, resets the per-world defaults,
// starts the new world's loads, rebuilds the scene information, binds the first bindable nodes
// and the world's options and starts its scripts. It also runs the player's traversals over the
// world and keeps the scene information current.

#include "base/GString.h"
#include "base/Ref.h"
#include "geometry/GTriangulationBudget.h"
#include "player/GWalkCountCache.h"

#include <cstdint>
#include <memory>
#include <vector>

class CNavigation;
enum _NavigationMode : int32_t;
class GFile;
class GPlayer;
class GTraversal;
class GWalkCountTraversal;
class SnNode;
class SnScene;
class SnSceneInfo;

class GWorldLoading {
public:
    explicit GWorldLoading(GPlayer& player);
    ~GWorldLoading();
    GWorldLoading(const GWorldLoading&) = delete;
    GWorldLoading& operator=(const GWorldLoading&) = delete;

    // --- Reading (GPlayer::ReadModel, LoadUrl) ---
    // A processed file as the world; a negative result deletes its cached copy.
    int ReadModel(GFile* file);
    // The file at path by its format code; 0 or more for success.
    int ReadModel(const char* path, int format, GFile* file);
    // Fetches, unpacks and reads a world by file name or URL.
    int LoadUrl(const char* url);
    // Pictures, stereo pictures and movies as flat worlds.
    int ReadTexturedPolygon(const char* path, int format);
    int ReadStereoImage(const char* mode, const char* leftUrl, const char* rightUrl);
    int ReadMediaWorld(const char* path, GFile* file);

    // --- Installation and termination ---
    int SetScene(SnScene* scene, GFile* file, bool bind, bool resetCamera);
    int TermScene();
    void ResetSceneDefaults(bool is2D);
    void BindScene();

    // --- Scene information and traversal ---
    int UpdateSceneInfo(bool collectBindables, bool initScripts);
    // Rebuilt first when stale (unless locked) or missing, and no traversal is running.
    SnSceneInfo* GetSceneInfo();
    // Runs t over the world and the user-interface scene, counting their walks first when
    // their structure changed since the last count.
    int Traverse(GTraversal& t);
    // The count of the work a whole walk over the world makes (GWalkCountTraversal), made
    // again where a node field changed since, between walks: a world whose frame's walk passes
    // both walkVisitBound and walkAmplification times what the part it draws holds for drawing
    // has the uses of shared nodes that take it beyond walkVisitBound left out, said once per
    // world with the count; one whose walks through every choice would pass walkAmplification
    // times what the world holds has them enter the choices no frame draws once (quietly).
    void CountWalks();
    // Whether the last count found a frame drawing more uses of shapes than the part it draws
    // writes Shapes: only such a frame is ended by time.
    bool UsesOutnumberShapes() const;
    // A frame's drawing ran out of its time after visits node visits, having drawn shapes: the
    // frames after enter no shared node past as many visits, said once per world.
    void KeepWhatDrew(int64_t visits, int64_t shapes);
    // Counts nodes new to the world before they are walked (made by a script, expanded by a
    // prototype instance; held by parent, null for a scene walked by itself), leaving out what
    // takes their walks too far as CountWalks does, said once for the world.
    // Answers the work a walk over them makes without what was left out.
    int64_t CountNewNodes(SnNode* const* roots, int n, const SnNode* parent);

    // The world's URL, else the current file's; the same for the home URL.
    const char* GetUrl() const;
    const char* GetHomeUrl() const;

    // Set from construction and by every new world until the host has drawn a frame: frames
    // publish the viewpoint, picking waits and no progress is shown.
    bool firstFramePending = true;
    // The traversal inside Traverse now, null otherwise.
    GTraversal* runningTraversal = nullptr;
    // Raised when the world changed in a way the scene information must be rebuilt for.
    int sceneInfoDirty = 0;
    // Option "sceneInfoLock": a stale scene information is not rebuilt on demand.
    bool sceneInfoLock = false;
    // While set, node registration ignores nodes (the first rebuild files them all).
    bool registrationSuspended = false;
    // The last count of the walks (tests lower the bound): whether the world was counted, its
    // table, the nodes whose uses it left out, the scenes it counted, the work a drawing walk
    // would make and a walk through every choice, what the walks make with the cuts, how many
    // counts were made, the bound and the multiple of what the world as written holds a world
    // must pass both to be cut, and whether a cut was said for this world and for nodes new to it.
    uint64_t walksCountedAt = 0;  // 0 until the world's first count
    GWalkCountCache walkCache;
    std::vector<SnNode*> walkMarked;
    const void* walksCounted[2] = {};
    int64_t walkVisits = 0;
    int64_t walkAllWork = 0;
    int64_t walkReach = 0;
    int64_t walkDrawnReach = 0;
    int32_t walkCounts = 0;
    int64_t walkVisitBound;
    int64_t walkAmplification;
    // The last selection of a cut world: the budgets it was given and left, the counts it was
    // made for (a frame's, every choice's, the table's nodes), what the walks reach with it,
    // and the parents its cuts are held by. A change no cut lies above and the margins cover
    // keeps it. walkUsesMet: the uses the last selection met (0 when kept).
    struct WalkSelection {
        bool made = false;
        int64_t drawnBudget = 0, hiddenBudget = 0, drawnLeft = 0, hiddenLeft = 0;
        int64_t drawn = 0, all = 0, nodes = 0;
    } walkSelection;
    std::vector<const SnNode*> walkMarkedParents;
    int64_t walkUsesMet = 0;
    int64_t walkReachKept = 0, walkDrawnReachKept = 0;  // the reaches with the cuts kept
    // The uses of shapes a frame draws and the Shapes its part writes, and the node visits past
    // which a frame's drawing enters no shared node (one ran out of time there; the whole walk
    // until one does).
    int64_t walkShapeUses = 0;
    int64_t walkWrittenShapes = 0;
    int64_t walkKeptVisits = INT64_MAX;
    // Whether the walks through every choice would pass what the world holds: they then enter
    // the choices a frame does not draw once (GTraversal::choicesOnce).
    bool walkChoicesOnce = false;
    bool walkCutSaid = false;
    bool walkTimeCutSaid = false;
    bool newNodesCutSaid = false;
    // The count of nodes new to the world, kept between counts (see CountNewNodes).
    std::unique_ptr<GWalkCountTraversal> newNodesCount;
    // The tessellator's work that the costly faces of the world's shells share: started for a
    // world by SetScene and kept until its first frame is shown, then fresh for each frame.
    GTriangulationBudget costlyFaces;
    // Option "preload": above 0, a new world starts its Inline and media loads before drawing.
    int32_t preloadLevel = 0;
    // The layout of the last stereo image world, and its eyes' textures (left, right): a split
    // picture's halves, else the views'.
    GString stereoImageMode;
    Ref<SnNode> stereoEyeTextures[2];

private:
    // The multiple of the work as written a world's walks must pass to be cut (saturated).
    int64_t amplified(int64_t written) const;
    // Says a count's cut once (said is the flag for the nodes counted).
    void sayWalkCut(bool& said, int64_t work, int cuts);
    // After count's Count of the roots: whether a frame's walk passes what is allowed, the
    // budgets a selection gives it and the walks through every choice (all the work), and
    // whether those walks would pass what the whole world holds beyond what a frame walks.
    bool WalkBudgets(const GWalkCountTraversal& count, int64_t& drawnBudget, int64_t& hiddenBudget,
                     bool& choicesOnce) const;
    // The marks of the world's last selection taken back.
    void ClearWalkCuts();
    // Files the world's nodes into info.
    void CollectSceneInfo(SnSceneInfo& info, bool collectBindables);
    int ReadScene(const char* path, int format, GFile* file);
    // The render state a new world starts from: lit materials, no alpha test, texturing on.
    void ResetRenderStateForWorld();
    // A flat world holding node; its URLs come from file, else from the current file.
    SnScene* NewPictureWorld(SnNode* node, GFile* file);
    // Installs a picture world (releasing it) and lets the user slide over it.
    void ShowPictureWorld(SnScene* scene, GFile* file);
    // Every navigation mode allowed again, the user's collision and gravity switches, then
    // mode; null without a navigation.
    CNavigation* ResetNavigation(_NavigationMode mode);

    GPlayer& player;
};
