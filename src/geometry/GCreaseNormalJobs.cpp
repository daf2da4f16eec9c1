#include "geometry/GCreaseNormalJobs.h"

#include "geometry/GVertexFace.h"

#include <algorithm>
#include <sched.h>
#include <system_error>
#include <utility>

namespace {

thread_local GCreaseNormalJobs* activeJobs = nullptr;

// Beyond a few, the workers outrun the build that takes their results.
constexpr int kMostWorkers = 3;

}  // namespace

GCreaseNormals GCreaseNormalJob::Compute() const
{
    GCreaseNormals r;
    r.answer = computeNormalIndices(
        length, coordIndex, coordCount, coords, creaseAngle, ccw, r.faceNormals, r.normalIndex,
        firstCorners ? &r.firstCorners : nullptr, &r.slotNormals, &r.everyCorner);
    return r;
}

void GCreaseNormalJobs::Add(const void* owner, const GCreaseNormalJob& job)
{
    if (!threads.empty() || !byOwner.emplace(owner, int(jobs.size())).second)
        return;
    jobs.push_back({job, State::waiting, nullptr});
}

void GCreaseNormalJobs::Start(int workers, int aheadJobs)
{
    ahead = std::max(aheadJobs, 1);
    counts.jobs = int(jobs.size());
    const int wanted = jobs.empty() ? 0 : std::max(workers, 0);
    // A thread the system refuses (a process at its limit) leaves the jobs to fewer workers, or
    // to the build itself.
    try {
        for (int i = 0; i < wanted; ++i)
            threads.emplace_back([this]() { Work(); });
    } catch (const std::system_error&) {
    }
    counts.workers = int(threads.size());
}

int GCreaseNormalJobs::nextClaim(bool& finished)
{
    finished = stopping;
    if (finished)
        return -1;
    const int n = int(jobs.size());
    claimFrom = std::max(claimFrom, cursor);
    while (claimFrom < n && jobs[size_t(claimFrom)].state != State::waiting)
        ++claimFrom;
    finished = claimFrom >= n;
    if (finished || claimFrom >= cursor + ahead || held >= ahead)
        return -1;
    // A large list waits until the ones held are taken, unless it is the only one.
    const int length = jobs[size_t(claimFrom)].job.length;
    if (held > 0 && heldEntries + length > kAheadEntries)
        return -1;
    return claimFrom++;
}

void GCreaseNormalJobs::release(Entry& e)
{
    e.result.reset();
    --held;
    heldEntries -= e.job.length;
}

void GCreaseNormalJobs::wakeWorker()
{
    // Once half the room is free, so that a worker woken computes several before it waits
    // again: a wake for every result taken would cost the builder more than the jobs save.
    const int room = std::min(cursor + ahead - claimFrom, ahead - held);
    if (idleWorkers > 0 && room >= (ahead + 1) / 2)
        claimable.notify_all();
}

void GCreaseNormalJobs::pass(Entry& e)
{
    if (e.state == State::done)
        release(e);
    e.state = State::passed;  // one under way is dropped by its worker
}

void GCreaseNormalJobs::Work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        bool finished = false;
        int k = nextClaim(finished);
        while (!finished && k < 0) {
            ++idleWorkers;
            claimable.wait(lock);
            --idleWorkers;
            k = nextClaim(finished);
        }
        if (finished)
            return;
        Entry& e = jobs[size_t(k)];
        e.state = State::computing;
        ++held;
        heldEntries += e.job.length;
        counts.peakHeld = std::max(counts.peakHeld, held);
        lock.unlock();
        auto result = std::make_unique<GCreaseNormals>(e.job.Compute());
        lock.lock();
        ++counts.workerJobs;
        e.result = std::move(result);
        if (e.state == State::passed) {
            release(e);  // the build went past it
        } else {
            e.state = State::done;
            if (builderWaits)
                computed.notify_one();
        }
    }
}

bool GCreaseNormalJobs::Take(const void* owner, const GCreaseNormalJob& job, GCreaseNormals& out)
{
    const auto found = byOwner.find(owner);
    if (found == byOwner.end())
        return false;
    const int k = found->second;
    std::unique_lock<std::mutex> lock(mutex);
    if (k < cursor || threads.empty())
        return false;
    // The jobs before it the build did not reach (a node it did not build after all).
    for (int j = cursor; j < k; ++j)
        pass(jobs[size_t(j)]);
    cursor = k + 1;
    wakeWorker();  // the window moved on
    Entry& e = jobs[size_t(k)];
    if (!(e.job == job)) {
        pass(e);
        return false;
    }
    if (e.state == State::waiting) {
        e.state = State::claimed;
        ++counts.computedHere;
        return false;
    }
    builderWaits = true;
    computed.wait(lock, [&e]() { return e.state != State::computing; });
    builderWaits = false;
    if (e.state != State::done)
        return false;
    out = std::move(*e.result);
    release(e);
    e.state = State::passed;
    ++counts.taken;
    wakeWorker();  // room for another
    return true;
}

void GCreaseNormalJobs::Finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    claimable.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (Entry& e : jobs)
        e.result.reset();
    held = 0;
    heldEntries = 0;
}

int GCreaseNormalJobs::WorkersForThisMachine()
{
    // The cores this process may run on, which a machine's count may exceed.
    cpu_set_t set;
    const int usable = sched_getaffinity(0, sizeof(set), &set) == 0
        ? CPU_COUNT(&set)
        : int(std::thread::hardware_concurrency());
    return usable <= 1 ? 0 : std::min(usable - 1, kMostWorkers);
}

GCreaseNormalJobs* GCreaseNormalJobs::Active()
{
    return activeJobs;
}

GCreaseNormalJobs::Scope::Scope(GCreaseNormalJobs* jobs)
    : previous(activeJobs), beforeEvents(
                                [](void* context) {
                                    if (context)
                                        static_cast<GCreaseNormalJobs*>(context)->Finish();
                                },
                                jobs)
{
    activeJobs = jobs;
}

GCreaseNormalJobs::Scope::~Scope()
{
    activeJobs = previous;
}
