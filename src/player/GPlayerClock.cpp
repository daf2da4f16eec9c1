// GPlayer: the world clock and the tick. The world clock follows the global clock, or in
// relative time runs at its own rate between two bounds and wraps at them; once per tick the
// player advances it, publishes it, drives the time-dependent nodes and performs the world
// changes that scripts asked for.

#include <cstring>
#include <unordered_set>

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "input/SnTimeSensor.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GRenderMethodStereo.h"
#include "render/GTraversal.h"
#include "render/GWorldClock.h"
#include "script/SnScript.h"
#include "script/VsRunGuard.h"
#include "view/SnNavigationInfo.h"

namespace {
constexpr int kLoadScripts = 3;  // a walk's load level that fetches script files
// The packed face lists deflated per tick: about 17 shapes of 400 points, a few milliseconds.
constexpr size_t kFoldBytesPerTick = 64 * 1024;
}  // namespace

double GPlayer::AdvanceClock()
{
    return AdvanceWorldClock(*this, globalClock->GetGlobalTime());
}

void GPlayer::ResetClock()
{
    worldStartTime = lastClockTime = globalClock->GetGlobalTime();
    loopCount = 0;
    worldTime = timeStart;
}

double GPlayer::SetTheTime(double t)
{
    currentTime = t;
    if (clockFrozen) {
        lastClockTime = globalClock->GetGlobalTime();
        worldTime = t;
    }
    time_changed.setValue(currentTime);
    followerTimer.OnTimeUpdate(currentTime);
    followerTimerStarted = true;
    timeSensorsTriggered = false;
    if (hostWindow)
        if (GReporter* reporter = hostWindow->GetReporter())
            GReporter::current = installedReporter = reporter;
    timeSetThisTick = true;
    return currentTime;
}

double GPlayer::SetTheTime()
{
    if (clockFrozen) {
        if (timeSetThisTick)
            return currentTime;
        SetTheTime(worldTime);
    } else {
        SetTheTime(AdvanceClock());
    }
    timeSetThisTick = false;
    return currentTime;
}

double GPlayer::Now()
{
    return AdvanceClock();
}

bool GPlayer::OnIdle()
{
    // The scripts of this tick share one frame budget.
    VsRunGuard::FrameScope frame;
    SetTheTime();
    if (cameraAnimation)
        AnimateCameraStep();
    dispatcher.OnTimer();
    TriggerTimeSensors();
    // Finished loads (Inline worlds among them) change the world's box and so the depth range.
    if (CheckTasks() > 0)
        boundingBoxOutdated = true;
    // The stereo method asks for frames after a move or resize, and always while it shows the
    // eyes in turn.
    if (stereoRenderMethod && stereoRenderMethod->OnIdle())
        setRedraw();
    CheckForSceneChange();
    // Shells that the last frames showed for the first time pack their lists smaller now.
    GShell::FoldPackedTopologies(kFoldBytesPerTick);
    // Geometries whose costly faces were fanned for the budget wait for the next frame's.
    if (!world.firstFramePending && world.costlyFaces.HasWaiting())
        setRedraw();
    return redraw;
}

bool GPlayer::TriggerTimeSensors()
{
    timeSensorsTriggered = true;
    if (!sceneInfo || editMode)
        return false;
    bool changed = false;
    if (worldScene && worldScene->updates.getNum() > 0) {
        worldScene->TriggerUpdateCommands(currentTime);
        changed = true;
    }
    sceneInfo->ScriptsCallInitialize();
    if (sceneInfo->HasTimeDependentNodes()) {
        sceneInfo->TriggerTimeSensors(currentTime);
        changed = true;
    }
    // A movie that moved on to a new frame must be drawn again, even in a world at rest.
    if (sceneInfo->movieTextures.getNum() > 0 && sceneInfo->TriggerMovieTextures(currentTime)) {
        setRedraw();
        changed = true;
    }
    if (sceneInfo->HasMedia())
        sceneInfo->TriggerMedia(currentTime);
    callPendingScripts();
    // The bound NavigationInfo changed or was bound again: navigation follows it from this tick
    // on, not only from the next frame.
    if (bindables.navigationChanged) {
        bindables.navigationChanged = false;
        if (SnNode* node = boundNavigationInfo.getValue();
            node && node->IsA(SnNavigationInfo::info))
            static_cast<SnNavigationInfo*>(node)->Apply(this);
    }
    // The pass may have rebuilt the registry; it is read again.
    if (sceneInfo) {
        sceneInfo->ScriptsCallShutdown();
        sceneInfo->ShutdownSomeScripts();
    }
    return changed;
}

void GPlayer::InstallScriptCalls()
{
    SnSceneInfo::ScriptCalls& calls = SnSceneInfo::scriptCalls;
    if (calls.state)
        return;
    calls.state = [](SnNode* node) {
        auto* script = dynamic_cast<SnScript*>(node);
        return script ? script->getScriptState() : 0;
    };
    calls.initialize = [](SnNode* node) {
        if (auto* script = dynamic_cast<SnScript*>(node))
            script->initialize();
    };
    calls.shutdown = [](SnNode* node) {
        if (auto* script = dynamic_cast<SnScript*>(node))
            script->shutdown();
    };
}

void GPlayer::callPendingScripts()
{
    if (editMode) {
        // Dropped without their call; they queue again with their next event.
        for (int i = 0; i < pendingScripts.getNum(); i++)
            if (auto* script = dynamic_cast<SnScript*>(pendingScripts.get1(i)))
                script->dropEventsProcessed();
        pendingScripts.deleteAll();
        return;
    }
    // Scripts of the world (and of worlds added since) that are not started yet: PROTO
    // instances and script files load here, compiled ones run initialize.
    if (sceneInfo)
        for (int i = 0; i < sceneInfo->scripts.getNum(); i++) {
            auto* script = dynamic_cast<SnScript*>(sceneInfo->scripts.get1(i));
            if (!script)
                continue;
            if (script->getScriptState() == SnScript::scriptNotLoaded) {
                GTraversal walk;
                walk.player = this;
                walk.loadModes[0] = kLoadScripts;
                script->Load(walk);
            }
            if (script->getScriptState() == SnScript::scriptParsed)
                script->initialize();
        }
    // Time sensors the scripts' events started or stopped take their step in this tick.
    if (sceneInfo)
        sceneInfo->TriggerScheduledTimeSensors(currentTime);
    // Scripts queued while this runs are served too, each once per tick: one queued again after
    // its turn (two scripts feeding each other) waits for the next tick instead of spinning here.
    std::unordered_set<SnNode*> served;
    SnMFNode again;
    for (int i = 0; i < pendingScripts.getNum(); i++) {
        SnNode* node = pendingScripts.get1(i);
        if (!node)
            continue;
        if (!served.insert(node).second) {
            again.append(node);
            continue;
        }
        if (auto* script = dynamic_cast<SnScript*>(node))
            script->callEventsProcessed();
        // A script only this list still holds has left its world: the registry's shutdown
        // queue lets it go at the end of the tick, without running its code again.
        if (node->getRefCount() == 1 && sceneInfo)
            sceneInfo->scriptsToShutdown.append(node);
    }
    pendingScripts.deleteAll();
    for (int i = 0; i < again.getNum(); i++)
        pendingScripts.append(again.get1(i));
    if (sceneInfo)
        sceneInfo->TriggerScheduledTimeSensors(currentTime);
}
