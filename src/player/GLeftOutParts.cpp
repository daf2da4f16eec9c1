#include "player/GLeftOutParts.h"

#include <cstdint>
#include <unordered_set>

#include "base/math/Matrix.h"
#include "input/SnProximitySensor.h"
#include "player/GLoadInlinesTraversal.h"
#include "player/GPlayer.h"
#include "player/SnInline.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GSnglRenderTraversal.h"
#include "scenegraph/SnNode.h"

namespace {

constexpr int kLoadAtOnce = 3;  // a load level that fetches where the walk meets the node

// Enters each node once, along the choices a frame shows; below a use the walks leave out
// (walked once, as the registration walks it) it loads Inlines and lists what runs there.
class LeftOutWalk : public GPathTraversal {
public:
    LeftOutWalk()
    {
        cutNodes = CutNodes::walkedOnce;
        // One visit per node and reference: never reached, and room for what the Inlines it
        // takes in add to it.
        nodeVisitLimit = INT64_MAX / 2;
    }

    int Do(GNode* object) override
    {
        if (!object || !entered.insert(object).second)
            return 0;
        const bool leftOut = insideWalkedOnce;
        loadModes[GLoadInlinesTraversal::inlineLoads] = leftOut ? kLoadAtOnce : 0;
        if (leftOut && object->IsA(SnProximitySensor::info)) {
            GPathElement here(static_cast<SnNode*>(object), currentPath);
            sensors->push_back({static_cast<SnProximitySensor*>(object), SnPath()});
            sensors->back().path.SetByList(&here);
            return 0;
        }
        if (leftOut && object->IsA(SnInline::info))
            inlines->push_back(static_cast<SnInline*>(object));
        return GPathTraversal::Do(object);
    }

    std::vector<GLeftOutParts::Sensor>* sensors = nullptr;
    std::vector<Ref<SnInline>>* inlines = nullptr;

private:
    std::unordered_set<const GNode*> entered;
};

}  // namespace

GLeftOutParts::GLeftOutParts(GPlayer& player) : player(player) { }

GLeftOutParts::~GLeftOutParts() = default;

void GLeftOutParts::Clear()
{
    sensors.clear();
    inlines.clear();
    foundAtCount = -1;
    loadsRunning = 0;
}

void GLeftOutParts::find(GSnglRenderTraversal& frame)
{
    sensors.clear();
    inlines.clear();
    LeftOutWalk walk;
    walk.sensors = &sensors;
    walk.inlines = &inlines;
    walk.player = &player;
    walk.inlineDepthLimit = frame.inlineDepthLimit;
    walk.SetCamera(frame.camera);
    walk.InitializeAttributes();
    player.Traverse(walk);
    loadsRunning = walk.requestsStarted;
}

void GLeftOutParts::AfterFrame(GSnglRenderTraversal& frame)
{
    // Counted again (the world changed) or loads to take in: the parts are found again. A
    // world without cuts has none.
    const GWorldLoading& world = player.world;
    if (world.walkCounts != foundAtCount || loadsRunning > 0) {
        foundAtCount = world.walkCounts;
        loadsRunning = 0;
        if (!world.walkMarked.empty() || world.newNodesCutSaid || !sensors.empty() ||
            !inlines.empty())
            find(frame);
        frame.requestsStarted += loadsRunning;
    }
    // Loaded worlds stay: the frames that do not draw them are not what leaves them unused.
    for (const Ref<SnInline>& held : inlines)
        held->lastUsedTime = player.currentTime;
    if (!frame.proximitySensors || !frame.camera)
        return;
    // A sensor taken out of the world was a change of its structure: not listed since.
    for (const Sensor& s : sensors) {
        Matrix placed;
        s.path.getMatrix(placed, s.path.getLength() - 1, 0);
        Matrix inverse;
        inverse.SetToInverse(placed);
        s.sensor->Evaluate(inverse, *frame.camera, &player);
    }
}
