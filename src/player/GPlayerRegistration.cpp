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

constexpr uint32_t kRegisteredNode = 0x2;  // node flag: entered in the scene information

}  // namespace

void GPlayer::RegisterNode(SnNode* node)
{
    if (!node || registrationSuspended)
        return;
    if (sceneInfo && SnIsKindOf(node, "SnSensor")) {
        if (SnIsKindOf(node, "SnTimeSensor")) {
            Register(static_cast<SnTimeSensor*>(node));
        } else if (sceneInfo->RegisterSensor(node)) {
            node->setFlags(kRegisteredNode);
        } else if (SnIsKindOf(node, "SnProximitySensor")) {
            sceneInfoDirty = std::max(sceneInfoDirty, 1);
        } else {
            node->setFlags(kRegisteredNode);
        }
        return;
    }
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

int GPlayer::addNodesWithLoops(const SnMFNode& list)
{
    for (int i = 0; i < list.getNum(); i++)
        if (SnNode* node = list.get1(i))
            nodesWithLoops.append(node);
    return list.getNum();
}

void GPlayer::AutoStartClock()
{
    if (clockRunning)
        return;
    clockRunning = true;
    clockFrozen = false;
}

// ---- loading and unloading walks

int GPlayer::LoadAllInlines(bool wait)
{
    if (!worldScene)
        return 0;
    const bool background = backgroundLoading;
    if (wait)
        backgroundLoading = false;
    GLoadInlinesTraversal walk;
    walk.inlineDepthLimit = maxInlineDepth;
    walk.InitializeAttributes();
    Traverse(walk);
    backgroundLoading = background;
    sceneInfoDirty = std::max(sceneInfoDirty, 1);
    return walk.requestsStarted;
}

namespace {

// Load requests of a walk: movies, sounds.
constexpr int kMovieRequest = 2, kSoundRequest = 3;

}  // namespace

int GPlayer::LoadAllInlines(int, bool loadInlines, bool loadMedia)
{
    if (!worldScene)
        return 1;
    constexpr int kLoad = 3;
    using Kind = GLoadInlinesTraversal::LoadKind;
    GLoadInlinesTraversal walk;
    InitTraversal(walk);
    for (int32_t& level : walk.loadModes)
        level = 0;
    walk.loadModes[Kind::scriptLoads] = kLoad;
    walk.loadModes[Kind::inlineLoads] = loadInlines ? kLoad : 0;
    if (loadMedia) {
        walk.loadModes[Kind::imageLoads] = walk.loadModes[Kind::movieLoads] = kLoad;
        walk.loadModes[Kind::soundLoads] = useSound ? kLoad : 0;
        // Preloading never asks for what an option switched off.
        if (textureMode == 0)
            walk.loadModes[Kind::imageLoads] = 0;
        honourMediaSwitches(walk);
    }
    walk.InitializeAttributes();
    Traverse(walk);
    sceneInfoDirty = std::max(sceneInfoDirty, 1);
    return 1;
}

void GPlayer::InitTraversal(GLoadInlinesTraversal& walk)
{
    walk.player = this;
    walk.inlineDepthLimit = maxInlineDepth;
    walk.SetCamera(globalCamera);
    walk.physicalCamera = thirdPersonView && thirdPersonCamera ? thirdPersonCamera : globalCamera;
}

void GPlayer::honourMediaSwitches(GTraversal& walk) const
{
    // Movies switched off ("useMovies" FALSE) and sound switched off are never requested.
    if (movieMode == 0)
        walk.loadModes[kMovieRequest] = 0;
    if (!useSound)
        walk.loadModes[kSoundRequest] = 0;
}

int GPlayer::PrefetchNodes()
{
    if (!worldScene)
        return 0;
    GLoadInlinesTraversal walk(true);
    walk.inlineDepthLimit = maxInlineDepth;
    honourMediaSwitches(walk);
    walk.InitializeAttributes();
    Traverse(walk);
    return walk.requestsStarted;
}

int GPlayer::PrefetchNodes(const SnMFNode* nodes, int, bool loadInlines, bool loadMedia)
{
    if (!nodes || (!loadInlines && !loadMedia))
        return 0;
    GLoadInlinesTraversal walk(loadMedia);
    walk.inlineDepthLimit = maxInlineDepth;
    walk.player = this;
    honourMediaSwitches(walk);
    walk.InitializeAttributes();
    for (int i = 0; i < nodes->getNum(); i++)
        if (SnNode* node = nodes->get1(i))
            node->Traverse(walk);
    return walk.requestsStarted;
}

bool GPlayer::UnloadTextures(int first, int second)
{
    return renderState && renderState->ReleaseOldTextures(first, second) != 0;
}

int GPlayer::UnloadUnusedProto()
{
    if (worldScene) {
        const SnMFNode& protos = worldScene->getProtos();
        for (int i = 0; i < protos.getNum(); i++) {
            SnNode* proto = protos.get1(i);
            if (!proto || proto->getRefCount() > 1)
                continue;
            GUnloadTraversal walk;
            walk.player = this;
            proto->Traverse(walk);
        }
    }
    if (renderState)
        renderState->DeleteUnusedTextures();
    return 0;
}

int GPlayer::UnloadUnusedInlines()
{
    if (!sceneInfo)
        return 0;
    // The device's load figure in percent moves the limit: a busy device (or one that cannot
    // tell, which answers -1) keeps a quarter of the Inlines, an idle one four times as many.
    int limit = inactiveInlinesLimit;
    const unsigned load = static_cast<unsigned>(GetCap(16));
    if (load >= 90)
        limit /= 4;
    else if (load <= 69)
        limit *= 4;
    if (sceneInfo->inlines.getNum() <= limit)
        return 0;
    // Inlines not drawn during about the last four frames count as inactive.
    constexpr int kUnusedFrames = 4;
    constexpr float kPerMille = 1000.0f;
    const double since = currentTime - kUnusedFrames * frame.lastFrameTime / 1000.0;
    const int unloaded =
        sceneInfo->UnloadSomeInlines(since, limit, int(inactiveInlinesPurge * kPerMille));
    if (unloaded > 0) {
        // Nodes of the dropped worlds that hold each other let go now.
        if (nodesWithLoops.getNum() > 0)
            SnSceneInfo::CheckNodesWithLoops(nodesWithLoops);
        if (resourceManager)
            resourceManager->RemoveUnused();
        if (renderState)
            renderState->DeleteUnusedContainer();
    }
    return unloaded;
}

int GPlayer::UnloadResources()
{
    int unloaded = 0;
    if (worldScene) {
        GUnloadTraversal walk;
        Traverse(walk);
        unloaded = walk.unloaded;
    }
    if (resourceManager)
        resourceManager->RemoveUnused();
    if (unloaded > 0)
        sceneInfoDirty = std::max(sceneInfoDirty, 1);
    return unloaded;
}
