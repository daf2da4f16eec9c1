// GPlayer: nodes that appear at run time file themselves into the scene information; the
// player's walks that load and unload Inline worlds.

#include <algorithm>

#include "input/SnTimeSensor.h"
#include "media/SnSoundNode.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GLoadInlinesTraversal.h"
#include "player/GPlayer.h"
#include "player/SnInline.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GRenderState.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnKindOf.h"
#include "script/SnScript.h"
#include "view/SnViewpointNode.h"

namespace {

// Files nodes into the scene information according to their kind. RegisterNode tests the kinds in
// turn and passes the node to the matching Register method, which hands it to sceneInfo and
// answers the node, or null when there is no scene information or no node. Time sensors, movies,
// audio, sounds and special media also start the player's clock; scripts and inlines do not.
constexpr uint32_t kRegisteredNode = 0x2;  // node flag: entered in the scene information

}  // namespace

void GPlayer::RegisterNode(SnNode* node)
{
    if (!node || world.registrationSuspended)
        return;
    // With scene information present, a sensor is dealt with wholly in this branch and never
    // reaches the kinds tested below.
    if (sceneInfo && SnIsKindOf(node, "SnSensor")) {
        if (SnIsKindOf(node, "SnTimeSensor")) {
            Register(static_cast<SnTimeSensor*>(node));
        } else if (sceneInfo->RegisterSensor(node)) {
            node->setFlags(kRegisteredNode);
        } else if (SnIsKindOf(node, "SnProximitySensor")) {
            // A proximity sensor that RegisterSensor turns down stays unflagged and marks the
            // scene information dirty instead. Taking the maximum keeps a higher dirty level
            // already set: 0 becomes 1, 2 stays 2.
            world.sceneInfoDirty = std::max(world.sceneInfoDirty, 1);
        } else {
            node->setFlags(kRegisteredNode);
        }
        return;
    }
    // The first matching kind wins, so the order of these tests decides where a node that fits
    // several of them is filed. The time step flag is looked at last, for nodes that fit no
    // earlier kind.
    if (SnIsKindOf(node, "SnScript")) {
        Register(static_cast<SnScript*>(node));
    } else if (SnIsKindOf(node, "SnMovieTexture")) {
        RegisterMovieTexture(node);
    } else if (SnIsKindOf(node, "SnAudioNode")) {
        RegisterAudioNode(node);
    } else if (SnIsKindOf(node, "SnLightNode")) {
        Register(static_cast<SnLightNode*>(node));
    } else if (SnIsKindOf(node, "SnViewpointNode")) {
        Register(static_cast<SnViewpointNode*>(node));
    } else if (node->IsA(SnInline::info)) {
        Register(static_cast<SnInline*>(node));
    } else if (const SnFieldData* table = node->getFieldData();
               table && (table->classFlags & SnFieldData::wantsTimeSteps)) {
        RegisterSpecialMedia(node);
    }
}

SnNode* GPlayer::Register(SnTimeSensor* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterTimeSensor(node);
    AutoStartClock();
    setRedraw();
    return node;
}

SnNode* GPlayer::RegisterMovieTexture(SnNode* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterMovieTexture(node);
    AutoStartClock();
    // Gives the movie the current time at once instead of leaving it to wait for the next time
    // change.
    node->OnTimeChange(currentTime);
    return node;
}

SnNode* GPlayer::RegisterAudioNode(SnNode* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterAudioNode(node);
    AutoStartClock();
    return node;
}

SnNode* GPlayer::Register(SnSoundNode* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterSoundNode(node);
    AutoStartClock();
    return node;
}

SnNode* GPlayer::Register(SnScript* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterScript(node);
    return node;
}

SnNode* GPlayer::Register(SnInline* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterInline(node);
    return node;
}

SnNode* GPlayer::RegisterSpecialMedia(SnNode* node)
{
    if (!sceneInfo || !node)
        return nullptr;
    sceneInfo->RegisterTimeDependent(node);
    AutoStartClock();
    return node;
}

void GPlayer::Schedule(SnNode* node)
{
    if (sceneInfo)
        sceneInfo->Schedule(node);
}

// Null entries are skipped, but the answer is the length of the list given: three entries with one
// null append two nodes and answer 3.
int GPlayer::addNodesWithLoops(const SnMFNode& list)
{
    for (int i = 0; i < list.getNum(); i++)
        if (SnNode* node = list.get1(i))
            nodesWithLoops.append(node);
    return list.getNum();
}

// Does nothing while the clock runs, so clockFrozen is cleared only by an actual start and a
// running clock that is frozen stays frozen.
void GPlayer::AutoStartClock()
{
    if (clockRunning)
        return;
    clockRunning = true;
    clockFrozen = false;
}
