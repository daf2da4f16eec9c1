#pragma once
// GResourceManager: loads requested resources in the background.
//
// Loading nodes hand it the file behind their handle; it keeps one request per file, lets later
// handles for the same URL share a pending or finished request, queues requests (urgent ones
// first) and runs them on a thread pool, where the file's own ProcessEx fetches, unpacks, parses
// or decodes it. Finished requests come back on a result queue that the player drains on its
// tick, so the GUI thread never waits for a worker.
//
// Lock order: the manager's mutex may be held while a handle's or a file's mutex is taken; a
// worker takes the manager's mutex only after it has unlocked its file.

#include "base/GString.h"
#include "base/Ref.h"
#include "resources/GFile.h"

#include <Poco/Mutex.h>
#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <map>
#include <string>

namespace Poco {
class ThreadPool;
}

class GFileRef;
class GRenderDevice;

// A request waiting for a worker. A notification without a file only wakes a worker.
class LoadResourceNotification : public Poco::Notification {
public:
    explicit LoadResourceNotification(GFile* file) : file(file) { }
    Ref<GFile> file;
};

// A finished request: the answer of the file's ProcessEx, or -1 when the request was skipped.
class ResourceLoadedNotification : public Poco::Notification {
public:
    ResourceLoadedNotification(GFile* file, int result) : file(file), result(result) { }
    Ref<GFile> file;
    int result;
};

class GResourceManager : public Poco::Runnable {
public:
    // The pool is the player's; it must outlive the manager's workers.
    explicit GResourceManager(Poco::ThreadPool& pool);
    ~GResourceManager() override;

    int AddRef();
    int Release();  // deletes the manager at zero

    // Queues the handle's file, or attaches the handle to a matching request. Answers
    // kFileQueued when the file was queued, the state of a shared request otherwise,
    // kFileCancelled without a file.
    int Add(GFileRef* handle, float priority);
    // Attaches the handle to a matching completed or pending request; true when it did.
    bool ShareRequest(GFileRef* handle);
    // Queues a file: to the front of the load queue when priority is above 1.0.
    void enqueue(GFile* file, float priority, bool alreadyPending);
    // Records a finished file among the requests later handles may share.
    void AddCompleted(GFile* file);
    // Removes this very file from the pending requests; true when it was there.
    bool RemovePending(GFile* file);
    // Drops completed requests nobody holds any more; true when any was dropped.
    bool RemoveUnused();
    // Kills every pending file; true when there was at least one.
    bool StopPending();
    // Sets the stop flag, empties the queues and the request maps and wakes every worker.
    void stop();
    int queuedLoads() const;
    // Refreshes the handle's state and answers it; nothing is removed.
    int Remove(GFileRef* handle);

    // The worker loop, run by the pool.
    void run() override;
    // How long an idle worker waits for a request before it leaves (10 s); read as it starts.
    void SetIdleWait(Poco::Timespan wait) { waitTime = wait; }

    virtual void OnDeviceCreated(GRenderDevice* device);
    virtual void OnDeviceDestroy(GRenderDevice* device);
    virtual void OnDeviceReset(GRenderDevice* device);
    virtual void OnDeviceLost(GRenderDevice* device);
    virtual void OnDeviceRestored(GRenderDevice* device);

    // Read by the player on its tick.
    Poco::NotificationQueue& resultQueue() { return results; }
    // The queue the workers wait on; a test that finds a worker still waiting after stop ends
    // its wait here.
    Poco::NotificationQueue& loadQueue() { return loads; }
    bool isStopped() const { return stopFlag; }

    // Requests queued and finished since the player last reset them (status text).
    std::atomic<int> requestedCount {0};
    std::atomic<int> finishedCount {0};
    // Loads the player collected since a LoadSensor last read and cleared the count (GUI thread).
    int32_t completedLoadCount = 0;

private:
    using RequestMap = std::multimap<std::string, Ref<GFile>>;

    // The first file under the handle file's URL that the handle's file may use.
    static GFile* FindMatch(RequestMap& map, GFile* file);
    template <class Hook> void ForEachFile(Hook hook);
    // Processes or skips one file and posts its result.
    void Perform(Ref<GFile>&& file);
    void Post(Ref<GFile>&& file, int result);

    std::atomic<int> refCount {0};
    RequestMap pending;
    RequestMap completed;
    std::atomic<bool> stopFlag {false};
    Poco::NotificationQueue loads;
    Poco::NotificationQueue results;
    Poco::ThreadPool& pool;
    Poco::Timespan waitTime {10, 0};
    Poco::Thread::Priority priority = Poco::Thread::PRIO_NORMAL;
    mutable Poco::FastMutex mutex;

    GResourceManager(const GResourceManager&) = delete;
    GResourceManager& operator=(const GResourceManager&) = delete;
};
