#include "resources/GResourceManager.h"

#include "resources/GFileRef.h"

#include <Poco/Exception.h>
#include <Poco/ThreadPool.h>

#include <exception>
#include <vector>

namespace {

// Empties a queue through our own references rather than POCO's clear(): a worker may drop its
// reference to a notification just posted, and the release that deletes it must be one the
// thread checker sees (POCO's library is built without it).
void drain(Poco::NotificationQueue& queue)
{
    while (Poco::AutoPtr<Poco::Notification> note = queue.dequeueNotification()) {
    }
}

std::string KeyOf(GFile* file)
{
    // A request for a local path has no URL; its local file tells requests apart.
    return file->GetUrl().c_str();
}

}  // namespace

GResourceManager::GResourceManager(Poco::ThreadPool& pool) : pool(pool) { }

GResourceManager::~GResourceManager() = default;

int GResourceManager::AddRef()
{
    return ++refCount;
}

int GResourceManager::Release()
{
    const int count = --refCount;
    if (count <= 0)
        delete this;
    return count;
}

GFile* GResourceManager::FindMatch(RequestMap& map, GFile* file)
{
    auto range = map.equal_range(KeyOf(file));
    for (auto it = range.first; it != range.second; ++it) {
        GFile* candidate = it->second.get();
        if (candidate && candidate != file && file->CanShareRequest(candidate))
            return candidate;
    }
    return nullptr;
}

int GResourceManager::Add(GFileRef* handle, float priority)
{
    if (!handle || stopFlag)
        return kFileCancelled;  // a stopped manager has no pool left
    handle->GetState();
    Ref<GFile> toLoad = handle->GetFile();
    if (!toLoad)
        return kFileCancelled;

    if (!(toLoad->flags & kFileNeverShare)) {
        Poco::FastMutex::ScopedLock guard(mutex);
        if (GFile* done = FindMatch(completed, toLoad)) {
            handle->SetLoader(done);
            std::lock_guard<std::recursive_mutex> fileGuard(done->mutex);
            if (done->state != kFileSetUp && done->state != kFileCancelled)
                return done->state;
            if (done->state == kFileCancelled || done->killed) {
                done->killed = 0;
                done->state = kFileSetUp;
            }
            toLoad = done;
        }
        if (GFile* queued = FindMatch(pending, toLoad)) {
            handle->SetLoader(queued);
            return handle->GetState();
        }
    }
    toLoad->useThreads = false;
    toLoad->killed = 0;
    enqueue(toLoad, priority, false);
    return kFileQueued;
}

bool GResourceManager::ShareRequest(GFileRef* handle)
{
    if (!handle || stopFlag)
        return false;
    handle->GetState();
    GFile* file = handle->GetFile();
    if (!file)
        return false;

    Poco::FastMutex::ScopedLock guard(mutex);
    if (GFile* done = FindMatch(completed, file)) {
        handle->SetLoader(done);
        std::lock_guard<std::recursive_mutex> fileGuard(done->mutex);
        done->killed = 0;
        if (done->state == kFileCancelled)
            done->state = kFileSetUp;
        return true;
    }
    if (GFile* queued = FindMatch(pending, file)) {
        queued->killed = 0;
        handle->SetLoader(queued);
        handle->GetState();
        return true;
    }
    return false;
}

void GResourceManager::enqueue(GFile* file, float urgency, bool alreadyPending)
{
    if (!file || stopFlag)
        return;
    {
        std::lock_guard<std::recursive_mutex> fileGuard(file->mutex);
        if (file->state == kFileSetUp)
            file->state = kFileQueued;
        if (!file->resourceManager) {
            file->resourceManager = this;
        }
    }
    Poco::FastMutex::ScopedLock guard(mutex);
    if (stopFlag)
        return;  // stopped since the test above: nothing may wait in a drained queue
    if (!alreadyPending) {
        pending.emplace(KeyOf(file), Ref<GFile>(file));
        ++requestedCount;
    }
    Poco::Notification::Ptr note(new LoadResourceNotification(file));
    if (urgency > 1.0f)
        loads.enqueueUrgentNotification(note);
    else
        loads.enqueueNotification(note);
    // The pool keeps idle threads allocated; what matters is whether one can still be had.
    if (!loads.hasIdleThreads() && pool.used() < pool.capacity()) {
        try {
            pool.startWithPriority(priority, *this, "LoadResourceNotification");
        } catch (const Poco::Exception&) {
            // No thread free: a running worker takes the request when it is done.
        }
    }
}

void GResourceManager::AddCompleted(GFile* file)
{
    if (!file)
        return;
    Poco::FastMutex::ScopedLock guard(mutex);
    completed.emplace(KeyOf(file), Ref<GFile>(file));
}

bool GResourceManager::RemovePending(GFile* file)
{
    if (!file)
        return false;
    Ref<GFile> removed;  // released after the manager's mutex
    {
        Poco::FastMutex::ScopedLock guard(mutex);
        auto range = pending.equal_range(KeyOf(file));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.get() != file)
                continue;
            removed = std::move(it->second);
            pending.erase(it);
            return true;
        }
    }
    return false;
}

bool GResourceManager::RemoveUnused()
{
    std::vector<Ref<GFile>> removed;  // released after the manager's mutex
    {
        Poco::FastMutex::ScopedLock guard(mutex);
        for (auto it = completed.begin(); it != completed.end();) {
            if (it->second->refCount <= 1) {
                removed.push_back(std::move(it->second));
                it = completed.erase(it);
            } else {
                ++it;
            }
        }
    }
    return !removed.empty();
}

bool GResourceManager::StopPending()
{
    std::vector<Ref<GFile>> files;
    {
        Poco::FastMutex::ScopedLock guard(mutex);
        for (auto& entry : pending)
            files.push_back(entry.second);
    }
    for (auto& file : files)
        file->Kill();
    return !files.empty();
}

void GResourceManager::stop()
{
    {
        // Under the lock, so that every result and request is either queued before the drains
        // below or refused after.
        Poco::FastMutex::ScopedLock guard(mutex);
        stopFlag = true;
    }
    drain(loads);
    drain(results);
    RequestMap dropped;
    {
        Poco::FastMutex::ScopedLock guard(mutex);
        dropped.swap(pending);
        for (auto& entry : completed)
            dropped.emplace(entry.first, std::move(entry.second));
        completed.clear();
    }
    loads.wakeUpAll();
    // A worker between its stop test and its wait would miss the wake-up: leave it a token.
    for (int i = 0; i < pool.capacity(); ++i)
        loads.enqueueNotification(new LoadResourceNotification(nullptr));
}

int GResourceManager::queuedLoads() const
{
    return loads.size();
}

int GResourceManager::Remove(GFileRef* handle)
{
    return handle ? handle->GetState() : kFileCancelled;
}

void GResourceManager::Post(Ref<GFile>&& file, int result)
{
    Poco::AutoPtr<ResourceLoadedNotification> note(new ResourceLoadedNotification(file, result));
    file.Clear();
    // Once stopped, nobody collects: a result queued then would hold its file, which holds this
    // manager, for good. A result not queued goes after the lock (declared after the note), as
    // its file may go with it.
    Poco::FastMutex::ScopedLock guard(mutex);
    if (!stopFlag)
        results.enqueueNotification(note);
}

void GResourceManager::Perform(Ref<GFile>&& file)
{
    if (file->refCount <= 2 || file->killed) {
        // Only the pending entry and the worker hold it: every handle has let go.
        ++finishedCount;
        file->SetState(kFileCancelled);
        Post(std::move(file), -1);
        return;
    }
    int result = -1;
    {
        std::lock_guard<std::recursive_mutex> fileGuard(file->mutex);
        file->workerPhase = 1;
        try {
            result = file->ProcessEx();
        } catch (const std::exception& e) {
            if (file->reporter)
                file->reporter->Error("Loading %s failed: %s\n", file->GetUrl().c_str(), e.what());
            result = -1;
        }
        file->workerPhase = 2;
    }
    ++finishedCount;
    Post(std::move(file), result);
}

void GResourceManager::run()
{
    const Ref<GResourceManager> self(this);  // the worker keeps its manager while it runs
    const long waitMs = long(waitTime.totalMilliseconds());
    while (!stopFlag) {
        Ref<GFile> file;
        {
            Poco::AutoPtr<Poco::Notification> note(loads.waitDequeueNotification(waitMs));
            if (auto* load = dynamic_cast<LoadResourceNotification*>(note.get()))
                file = load->file;
        }
        // The result is posted holding no reference of the worker's own, so the player's tick
        // sees the true holders of the file.
        if (file && !stopFlag)
            Perform(std::move(file));
        bool keepGoing;
        {
            Poco::FastMutex::ScopedLock guard(mutex);
            keepGoing = !stopFlag && (pool.used() <= 1 || !loads.empty());
        }
        if (!keepGoing)
            break;
    }
}

template <class Hook> void GResourceManager::ForEachFile(Hook hook)
{
    Poco::FastMutex::ScopedLock guard(mutex);
    for (auto& entry : pending)
        hook(entry.second.get());
    for (auto& entry : completed)
        hook(entry.second.get());
}

void GResourceManager::OnDeviceCreated(GRenderDevice*) { }
void GResourceManager::OnDeviceRestored(GRenderDevice*) { }

void GResourceManager::OnDeviceDestroy(GRenderDevice* device)
{
    ForEachFile([device](GFile* file) { file->OnDeviceDestroy(device); });
}

void GResourceManager::OnDeviceReset(GRenderDevice* device)
{
    ForEachFile([device](GFile* file) { file->OnDeviceReset(device); });
}

void GResourceManager::OnDeviceLost(GRenderDevice* device)
{
    ForEachFile([device](GFile* file) { file->OnDeviceLost(device); });
}
