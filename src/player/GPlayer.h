#pragma once
// GPlayer: the browser core, one per browser window: it owns the current world and runs it. It is
// at the same time a scene node (the "Browser" node) and its own browser.

#include "base/Ref.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

#include <vector>

namespace Poco {
class ThreadPool;
}

class GRenderDevice;
class GReporter;
class GResourceManager;
class SnExternProto;
class SnProto;
class SnScene;

class GPlayer : public SnNode {
    SN_NODE_DECLARE(GPlayer);

public:
    GPlayer();
    ~GPlayer() override;

    // --- Background loading ---
    // Creates the resource manager's worker pool and the manager on it.
    void Initialize();
    // Collects the background loads that have finished since the last tick; answers their count.
    int CheckTasks();
    // Ends background loading: pending loads stopped, the manager stopped, its pool joined.
    void Term() override;
    GResourceManager* GetResourceManager() const { return resourceManager; }
    // Loads go to the resource manager only when there is one and the option is set.
    bool LoadsInBackground() const { return resourceManager && backgroundLoading; }
    bool backgroundLoading = true;

    // Render-device events, passed on to the resource manager.
    void OnDeviceReset(GRenderDevice* device);
    void OnDeviceLost(GRenderDevice* device);
    void OnDeviceRestored(GRenderDevice* device);

    // Pending EXTERNPROTO loads.
    void RegisterPending(SnExternProto* proto);
    void UnRegisterPending(SnExternProto* proto);
    bool IsPending(SnExternProto* proto) const;

    // Scenes of loaded EXTERNPROTO files, kept for their PROTO declarations and shared by every
    // declaration that names the same file. Adding drops the scene's graph; a scene is kept once.
    void addProtoScene(SnScene* scene);
    // The PROTO of that name (with an empty name the first one that is not external) in the kept
    // scene whose URL is url; null when no scene is kept for url.
    SnProto* getProto(const char* url, const char* name) const;
    const SnMFNode& getProtoScenes() const { return protoScenes; }

    // Per-frame load counts, cleared at the start of each frame.
    void ClearFrameCounts()
    {
        processedLoads = failedLoads = completedLoads = expandedInstances = 0;
    }
    int processedLoads = 0;
    int failedLoads = 0;
    int completedLoads = 0;
    int expandedInstances = 0;

    // The host window's reporter, else the current one.
    GReporter* GetReporter() const;
    void setHostReporter(GReporter* reporter) { hostReporter = reporter; }

    // Asks for the scene to be drawn again.
    void setRedraw() { redraw = true; }
    bool getRedraw() const { return redraw; }
    void clearRedraw() { redraw = false; }

    // Raised when the world changed in a way the scene information must be rebuilt for.
    int sceneInfoDirty = 0;

    // The current simulation time in seconds.
    double getTime() const { return time; }
    void setTime(double t) { time = t; }

private:
    GReporter* hostReporter = nullptr;
    bool redraw = false;
    double time = 0;
    Poco::ThreadPool* pool = nullptr;
    Ref<GResourceManager> resourceManager;
    std::vector<SnExternProto*> pendingProtos;
    SnMFNode protoScenes;
};
