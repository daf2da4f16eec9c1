#pragma once
// GTraversal: the base of every walk over the scene (drawing, bounding boxes, picking, path
// search, writing, loading, scene registration). It visits nodes by double dispatch and carries
// the stack of per-kind attribute elements that nodes push and unwind as the walk descends.

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <Poco/Timestamp.h>

#include "base/Array.h"
#include "base/GString.h"
#include "base/TypeInfo.h"
#include "base/math/Matrix.h"
#include "render/GSkinningSlots.h"
#include "render/IBrowserContext.h"

class GFile;
class GFileRef;
class GNode;
class GResourceManager;
class GPathElement;
class GReporter;
class GStackableAttribute;
class SnNode;

class GTraversal : public RTRoot {
    RT_DECLARE_TYPE(GTraversal);

public:
    GTraversal();
    // Unwinds whatever is still pushed and returns every element to its pool.
    ~GTraversal() override;
    GTraversal(const GTraversal&) = delete;
    GTraversal& operator=(const GTraversal&) = delete;

    // Forgets the appearance last applied, so the next one is applied in full.
    virtual void InvalidateAppearanceCache();
    // The URL that relative URLs met in the walk resolve against: the Inline or scene being
    // walked (an Inline also gives its children's refresh time in stamp), else the player's
    // world; null without either.
    virtual const char* GetUrl(Poco::Timestamp& stamp);
    // The base for relative URLs: the home URL of the Inline, scene or EXTERNPROTO being walked,
    // else the player's; null without either.
    virtual const char* GetHomeUrl();
    // Prepares a resource request of a loading node against the walk's URLs and answers the
    // request's state. The player's resource manager serves it in the background when asked.
    virtual int SetupLoader(GFileRef& ref, const GString& urls, const char* kind, GString& result,
                            int flags, Poco::Timestamp stamp, bool useManager);
    // The player's world file, which requests take their reporter, owner and share group from;
    // null without a player.
    GFile* WorldFile() const;
    // Visits one node through the node's Do for this traversal's class.
    virtual int Do(GNode* node);
    // Installs the base element of every attribute kind the traversal uses; called once.
    virtual void InitializeAttributes();

    // Installs a base element: the first install of a kind wins, a later one is pooled.
    void Set(GStackableAttribute* element);
    // The current element of an attribute id, or null.
    GStackableAttribute* GetAttribute(int id) const
    {
        return id > 0 && id < attributes.getLength() ? attributes[id] : nullptr;
    }
    // Makes e (taken from the current element's pool and filled) the current element of its id at
    // the current level and applies it. Without a base element of that kind e goes back to its
    // pool and false is answered.
    bool Push(GStackableAttribute* e);
    // Pops every element pushed at the current level or deeper, re-applying what was current
    // before, then decrements the level.
    void Unwind();
    GStackableAttribute* TopElement() const { return topElement; }

    // The browser's reporter when the walk runs in a browser, else the current one.
    GReporter* getReporter() const;
    // The browser's resource manager, or null.
    GResourceManager* getResourceManager() const;

    // Attribute table and element chain.
    Array<GStackableAttribute*> attributes;
    GStackableAttribute* topElement = nullptr;

    // Per-walk state read by node classes.
    // The nodes the player gives every walk, by PlayerNode index.
    enum PlayerNode {
        defaultAppearanceNode = 0,
        defaultMaterialNode = 1,
        defaultLinePropertiesNode = 2
    };
    SnNode* playerNodes[6] = {};
    bool lightSwitch = false;       // point and spot lights test it before defining a light
    bool scriptSwitch = true;       // scripts test it in path walks
    bool walkUserInterface = true;  // the player also walks its user-interface scene
    bool geometryStateA = true;     // kept in step with the render state by geometry nodes
    bool geometryStateB = false;
    bool appearanceApplied = false;
    bool linePropertiesApplied = false;  // the current line properties are in the render state
    SnNode* currentAppearance = nullptr;
    int32_t tessellation = 16;
    int32_t currentFog = 0;
    SnNode* currentShape = nullptr;
    // Appearance cache: identities of what was applied last (-1 none).
    int32_t lastMaterial = -1, lastMaterialAlpha = -1, lastTexture = -1, lastTextureProperties = -1,
            lastTextureTransform = -1, textureCount = 0, textureFlags = 0;
    bool sameTexture = false, cacheFlag1 = false, cacheFlag2 = false, cacheFlag3 = false;
    Matrix cacheMatrix;
    GSkinningSlots skinning;  // set by a Humanoid for the Joints of its skeleton
    int32_t value1 = 0, value2 = 0;
    int32_t nodeDepth = 0;          // raised by SnNode::Traverse around each visit
    int32_t nodeDepthLimit = 2048;  // nodes nested deeper are not visited
    // The work a whole walk may take, about two seconds of a frame here: visits weighed by what a
    // frame does there (a passed leaf node one, some 18-25 ns; a group, a drawn shape more; see
    // GWalkCountTraversal). The player counts, once per change of its world's structure, the
    // work a frame's walk over it would make and what the world as written holds (every node,
    // every USE, every value of a list and character of a string once), of the whole world and of
    // the part a frame draws, counting only what drawing reads. A frame's walk that passes both
    // this and kWalkAmplification times what the part it draws holds (a small file that makes
    // far more work than it holds) has the uses of shared nodes (DEF/USE) that take it beyond
    // this left out; no frame within this is cut, however little its file holds.
    static constexpr int64_t kWalkVisits = 80000000;
    static constexpr int64_t kWalkAmplification = 300;
    // A walk visits past nodeVisitLimit (what its count foresaw: the scene changed under it, or
    // its nodes are in no world counted) only for about kWalkSeconds more, polling the clock
    // every kClockPollVisits visits; then it visits nothing more and says so once.
    static constexpr int64_t kNodeVisitLimit = 16000000;
    static constexpr double kWalkSeconds = 1.0;
    static constexpr int64_t kClockPollVisits = 1 << 14;
    int64_t nodeVisits = 0;
    int64_t nodeVisitLimit = kNodeVisitLimit;
    double pastLimitSince = -1;   // the clock when the walk passed its limit, -1 before
    double (*clock)() = nullptr;  // seconds; null for the steady clock (tests give their own)
    bool nodeVisitsStopped = false;
    // Set by a frame's drawing walk that ran out of its time (a world whose frame draws more
    // uses of shapes than its file writes Shapes), with the visits it had made: past
    // sharedUsesFrom visits a walk enters no shared node (DEF/USE), only the nodes held once,
    // which the file holds. The frames after take the same, so they draw what it drew.
    bool stoppedByTime = false;
    int64_t sharedUsesFrom = INT64_MAX;
    // How the walk meets a node the count left out: skips it; walks it, and every node below
    // it, once each (walks that file what the world holds: a sensor or a script in a part too
    // large to draw still runs); or enters it like any other (walks that write or count).
    enum class CutNodes : uint8_t { skipped, walkedOnce, entered };
    CutNodes cutNodes = CutNodes::skipped;
    bool insideWalkedOnce = false;
    // Set for the walks over a world whose hidden choices would take the walks through them
    // too far: a choice of a Switch or LOD that a frame does not draw is walked with everything
    // below it once.
    bool choicesOnce = false;
    std::unordered_set<const void*> walkedOnce;  // the nodes entered inside a walked-once node
    // The node whose visit is open innermost and that visit's number (nodeVisits as it began):
    // the parent of the next node the walk meets, for the count's cuts of single uses. The uses
    // of a node whose cut use starts past the first are numbered per visit of the parent.
    const SnNode* visiting = nullptr;
    int64_t visitingNumber = 0;
    std::map<std::pair<int64_t, const void*>, uint32_t> usesMet;
    // This walk's number, unique in the process: a node on the walk's path carries it, so that
    // a node met again inside itself (a loop that slipped past the checks) is found at once.
    const uint64_t walkNumber;
    // Walks that follow the nodes a Script holds as values (writing, registration, node and
    // loop search, the tree display) may come back to a node on their own path, and deal with
    // it themselves; every other walk skips such a node and says so once.
    bool revisitsPath = false;
    bool loopSaid = false;
    int32_t level = 0;         // attribute level
    int32_t levelLimit = 128;  // bounding-box walks do not descend below it
    int32_t inlineDepth = 0, inlineDepthLimit = 32;
    int32_t loadValues[2] = {};
    bool traverseAll = false, traverseAllFields = false;
    // Set by a find walk after its match; the child loops do not test it, so the walk goes on.
    int32_t done = 0;
    bool loadingAllowed = true, reloadFlag = false;
    int32_t registrationValue = 0;  // depth inside node-valued fields
    bool buildFlag = false;
    uint8_t staticFlag = 0;     // 1 below a StaticGroup: geometry built there does not change
    int32_t loadModes[7] = {};  // inlines, images, movies, sounds, prototypes, scripts, geometry
    int32_t requestsStarted = 0;
    int32_t loadFlags = 0;              // added to the flags of every request the walk sets up
    int32_t instancesExpanded = 0;      // prototype instances this walk expanded
    IBrowserContext* player = nullptr;  // the browser the walk runs in, or null
    bool loadFlag = false;
    bool attributesInitialised = false;
    GPathElement* currentPath = nullptr;  // innermost level of the path, kept by path walks

private:
    GString homeUrl;  // what GetHomeUrl answered last
};
