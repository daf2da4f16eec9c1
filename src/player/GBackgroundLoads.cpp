// GBackgroundLoads: the load walks over the world, the tick's collection of finished files with
// the progress shown, the unloading of what the world no longer uses, and the EXTERNPROTO scenes.

#include "player/GBackgroundLoads.h"

#include "base/GReporter.h"
#include "player/GLoadInlinesTraversal.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GRenderState.h"
#include "render/GTraversal.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnExternProto.h"

#include <Poco/AutoPtr.h>

#include <algorithm>

// Empties the result queue without waiting for workers, files each finished file with the resource
// manager, and lets requests that were waiting for it go on. The return value counts the files
// taken in this call, not all files finished so far.
int GBackgroundLoads::CheckTasks()
{
    if (!player.resourceManager)
        return 0;
    int collected = 0;
    Poco::NotificationQueue& results = player.resourceManager->resultQueue();
    // The AutoPtr takes over the reference that dequeueNotification hands out, so each note is
    // released at the end of its pass. A null note means the queue is empty and ends the loop.
    while (Poco::AutoPtr<Poco::Notification> note = results.dequeueNotification()) {
        auto* loaded = dynamic_cast<ResourceLoadedNotification*>(note.get());
        // A note of another kind, one without a file, or one whose result is still pending is
        // dropped and does not count as collected.
        if (!loaded || !loaded->file || loaded->result == kLoadPending)
            continue;
        GFile* file = loaded->file;
        file->workerPhase = 0;
        // The file changes from pending to completed before the waiting requests are looked at,
        // because that check calls Load on them again. Files flagged kFileNeverShare leave the
        // pending set but are not entered among the completed ones.
        player.resourceManager->RemovePending(file);
        if (!(file->flags & kFileNeverShare))
            player.resourceManager->AddCompleted(file);
        player.checkCreateVrmlFromUrl(file);
        ++player.resourceManager->completedLoadCount;
        ++collected;
    }
    const int requested = player.resourceManager->requestedCount;
    const int finished = player.resourceManager->finishedCount;
    if (player.hostWindow) {
        // With a host window this runs on every tick, even when nothing was collected, since
        // ShowProgress filters out repeats itself. The reporter has no such filter and hears only
        // of ticks that collected something.
        ShowProgress(requested, finished);
    } else if (GReporter* reporter = player.GetReporter(); collected && requested > 0 && reporter) {
        // With 3 of 8 files finished the line reads "Loading 3/8 resources"; at 8 of 8 it becomes
        // "Loaded 8 resources".
        if (finished != requested)
            reporter->Status("Loading %d/%d resources", finished, requested);
        else
            reporter->Status("Loaded %d resources", finished);
    }
    // Scripts that follow the loading hear of every change of the counts.
    if (player.onResourcesLoaded.getConnections()) {
        // x carries the finished count and y the requested one. The pair is compared with the
        // value sent last, so an unchanged pair sends no event.
        const Point2d<float> counts {float(finished), float(requested)};
        const Point2d<float>& sent = player.onResourcesLoaded.getValue();
        if (sent.x != counts.x || sent.y != counts.y)
            player.onResourcesLoaded.setValue(counts);
    }
    if (collected)
        player.setRedraw();
    return collected;
}

// Builds the status text and sends it only when it differs from the last one. The text stays empty
// while nothing has been requested or the world's first frame is still to come. The host window is
// used without a check, so callers must make sure it exists.
void GBackgroundLoads::ShowProgress(int requested, int loaded)
{
    constexpr int kProgressTextMax = 128;
    GStringT<char> text;
    if (requested >= 1 && !player.world.firstFramePending) {
        if (loaded == requested)
            text.FormatN(kProgressTextMax, "Loaded %d resources", loaded);
        else
            text.FormatN(kProgressTextMax, "Loading %d/%d resources", loaded, requested);
    }
    // The same text is not sent twice; an empty one after a text clears the status field.
    if (text == lastProgressMessage)
        return;
    lastProgressMessage = text;
    player.hostWindow->Message(text.c_str(), player.kMessageProgress);
}

// Each proto is listed at most once, and null is ignored. The list holds plain pointers without a
// reference, so a proto has to be unregistered before it is destroyed.
void GBackgroundLoads::RegisterPending(SnExternProto* proto)
{
    if (proto && !IsPending(proto))
        pendingProtos.push_back(proto);
}

void GBackgroundLoads::UnRegisterPending(SnExternProto* proto)
{
    // Taking off a proto that is not listed changes nothing.
    pendingProtos.erase(std::remove(pendingProtos.begin(), pendingProtos.end(), proto),
                        pendingProtos.end());
}

bool GBackgroundLoads::IsPending(SnExternProto* proto) const
{
    return std::find(pendingProtos.begin(), pendingProtos.end(), proto) != pendingProtos.end();
}

void GBackgroundLoads::addProtoScene(SnScene* scene)
{
    if (!scene || player.protoScenes.find(scene) >= 0)
        return;
    scene->deleteSceneGraph();
    player.protoScenes.append(scene);
}

// Looks for a PROTO first in the kept EXTERNPROTO scenes, then in files that are already open. The
// first kept scene with the same URL decides the answer, even when it has no PROTO of that name. A
// null or empty URL skips the kept scenes and asks only the open world.
SnProto* GBackgroundLoads::getProto(const char* url, const char* name) const
{
    const bool named = url && *url;
    if (named)
        for (int i = 0; i < player.protoScenes.getNum(); i++) {
            auto* scene = static_cast<SnScene*>(player.protoScenes.get1(i));
            if (scene && scene->worldUrl.getValue() == url)
                return scene->getProto(name);
        }
    // A file already open as the world or as an Inline gives its PROTO without another load.
    const SnScene* open = nullptr;
    if (player.worldScene && (!named || player.worldScene->worldUrl.getValue() == url))
        open = player.worldScene;
    else if (named && player.sceneInfo)
        open = player.sceneInfo->FindInline(url);
    SnProto* proto = open ? open->getProto(name) : nullptr;
    // An EXTERNPROTO found there may be the one asking: its own file load settles it.
    return proto && !proto->IsA(SnExternProto::info) ? proto : nullptr;
}

int GBackgroundLoads::LoadAllInlines(bool wait)
{
    if (!player.worldScene)
        return 0;
    const bool background = backgroundLoading;
    // With wait, background loading is off just for this walk; the option gets its earlier value
    // back afterwards, whichever it was.
    if (wait)
        backgroundLoading = false;
    GLoadInlinesTraversal walk;
    walk.inlineDepthLimit = maxInlineDepth;
    walk.InitializeAttributes();
    player.Traverse(walk);
    backgroundLoading = background;
    // Raises the mark to at least 1 without lowering a higher count: 0 becomes 1, while 3 stays 3.
    player.world.sceneInfoDirty = std::max(player.world.sceneInfoDirty, 1);
    return walk.requestsStarted;
}

namespace {

// Load requests of a walk: movies, sounds.
constexpr int kMovieRequest = 2, kSoundRequest = 3;

}  // namespace

// Walks the world with only the chosen kinds of loading switched on. The result is 1 in every
// case, also without a world, so it tells nothing about how many loads started.
int GBackgroundLoads::LoadAllInlines(int, bool loadInlines, bool loadMedia)
{
    if (!player.worldScene)
        return 1;
    constexpr int kLoad = 3;
    using Kind = GLoadInlinesTraversal::LoadKind;
    GLoadInlinesTraversal walk;
    InitTraversal(walk);
    // Every kind starts switched off, so a kind not named below requests nothing. Scripts are
    // switched on whatever the two flags say.
    for (int32_t& level : walk.loadModes)
        level = 0;
    walk.loadModes[Kind::scriptLoads] = kLoad;
    walk.loadModes[Kind::inlineLoads] = loadInlines ? kLoad : 0;
    if (loadMedia) {
        walk.loadModes[Kind::imageLoads] = walk.loadModes[Kind::movieLoads] = kLoad;
        walk.loadModes[Kind::soundLoads] = player.useSound ? kLoad : 0;
        // Preloading never asks for what an option switched off.
        if (player.textureMode == 0)
            walk.loadModes[Kind::imageLoads] = 0;
        honourMediaSwitches(walk);
    }
    walk.InitializeAttributes();
    player.Traverse(walk);
    player.world.sceneInfoDirty = std::max(player.world.sceneInfoDirty, 1);
    return 1;
}

void GBackgroundLoads::InitTraversal(GLoadInlinesTraversal& walk)
{
    walk.player = &player;
    walk.inlineDepthLimit = maxInlineDepth;
    walk.SetCamera(player.globalCamera);
    // The third-person camera counts as the physical one only while that view is on and the camera
    // exists; otherwise both roles fall to the global camera.
    walk.physicalCamera = player.thirdPersonView && player.thirdPersonCamera
        ? player.thirdPersonCamera
        : player.globalCamera;
}

// Only ever switches kinds off, so it can follow any other choice of load levels. The callers here
// run it before InitializeAttributes and the walk itself.
void GBackgroundLoads::honourMediaSwitches(GTraversal& walk) const
{
    // Movies switched off ("useMovies" FALSE) and sound switched off are never requested.
    if (player.movieMode == 0)
        walk.loadModes[kMovieRequest] = 0;
    if (!player.useSound)
        walk.loadModes[kSoundRequest] = 0;
}

int GBackgroundLoads::PrefetchNodes()
{
    if (!player.worldScene)
        return 0;
    GLoadInlinesTraversal walk(true);
    walk.inlineDepthLimit = maxInlineDepth;
    honourMediaSwitches(walk);
    walk.InitializeAttributes();
    player.Traverse(walk);
    return walk.requestsStarted;
}

// Walks only the given nodes and what lies below them, not the whole world. Null entries are
// skipped, and the result is the number of requests this one walk started.
int GBackgroundLoads::PrefetchNodes(const SnMFNode* nodes, int, bool loadInlines, bool loadMedia)
{
    if (!nodes || (!loadInlines && !loadMedia))
        return 0;
    GLoadInlinesTraversal walk(loadMedia);
    walk.inlineDepthLimit = maxInlineDepth;
    walk.player = &player;
    honourMediaSwitches(walk);
    walk.InitializeAttributes();
    for (int i = 0; i < nodes->getNum(); i++)
        if (SnNode* node = nodes->get1(i))
            node->Traverse(walk);
    return walk.requestsStarted;
}

bool GBackgroundLoads::UnloadTextures(int first, int second)
{
    return player.renderState && player.renderState->ReleaseOldTextures(first, second) != 0;
}

int GBackgroundLoads::UnloadUnusedProto()
{
    if (player.worldScene) {
        const SnMFNode& protos = player.worldScene->getProtos();
        for (int i = 0; i < protos.getNum(); i++) {
            SnNode* proto = protos.get1(i);
            // The world's own list accounts for one reference, so a higher count means that
            // something else still uses the prototype.
            if (!proto || proto->getRefCount() > 1)
                continue;
            GUnloadTraversal walk;
            walk.player = &player;
            proto->Traverse(walk);
        }
    }
    if (player.renderState)
        player.renderState->DeleteUnusedTextures();
    return 0;
}

// Drops Inlines that have not been drawn lately once the world holds more of them than a limit,
// and returns how many went.
int GBackgroundLoads::UnloadUnusedInlines()
{
    if (!player.sceneInfo)
        return 0;
    // The device's load figure in percent moves the limit: a busy device (or one that cannot
    // tell, which answers -1) keeps a quarter of the Inlines, an idle one four times as many.
    int limit = inactiveInlinesLimit;
    // The cast turns -1 into the largest unsigned value, so an unknown load falls into the busy
    // branch. With a limit of 200, a load of 95 gives 50, a load of 80 leaves 200 and a load of 40
    // gives 800.
    const unsigned load = static_cast<unsigned>(player.GetCap(16));
    if (load >= 90)
        limit /= 4;
    else if (load <= 69)
        limit *= 4;
    if (player.sceneInfo->inlines.getNum() <= limit)
        return 0;
    // Inlines not drawn during about the last four frames count as inactive.
    constexpr int kUnusedFrames = 4;
    constexpr float kPerMille = 1000.0f;
    // currentTime is in seconds and the frame time in milliseconds, hence the division. A last
    // frame of 25 ms puts the mark 4 * 25 / 1000 = 0.1 seconds back.
    const double since = player.currentTime - kUnusedFrames * player.frame.lastFrameTime / 1000.0;
    // The purge share is handed over in thousandths: 0.07 becomes 70.
    const int unloaded =
        player.sceneInfo->UnloadSomeInlines(since, limit, int(inactiveInlinesPurge * kPerMille));
    if (unloaded > 0) {
        // Nodes of the dropped worlds that hold each other let go now.
        if (player.nodesWithLoops.getNum() > 0)
            SnSceneInfo::CheckNodesWithLoops(player.nodesWithLoops);
        // This follows the loop check, so files that were held only by such loops can already
        // count as unused.
        if (player.resourceManager)
            player.resourceManager->RemoveUnused();
        if (player.renderState)
            player.renderState->DeleteUnusedContainer();
    }
    return unloaded;
}

// Unused files are removed even when there is no world or the walk dropped nothing; the scene
// information is marked only when the walk did unload something.
int GBackgroundLoads::UnloadResources()
{
    int unloaded = 0;
    if (player.worldScene) {
        GUnloadTraversal walk;
        player.Traverse(walk);
        unloaded = walk.unloaded;
    }
    if (player.resourceManager)
        player.resourceManager->RemoveUnused();
    if (unloaded > 0)
        player.world.sceneInfoDirty = std::max(player.world.sceneInfoDirty, 1);
    return unloaded;
}
