#pragma once
// Crease normals of the face sets a frame will build, computed ahead on worker threads.
//
// GCreaseNormalJob: the inputs of one computeNormalIndices call, by raw pointers into the
// arrays of the node that makes it; GCreaseNormals: its answer and arrays.
// GCreaseNormalJobs: the jobs of one frame, in the order the frame builds them. A few workers
// claim them in that order, never more than a bounded number ahead of the thread that draws, and
// that thread takes each result as its build reaches it: a job no worker has claimed yet it
// computes itself, one under way it waits for. Workers read only the arrays the jobs name, which
// nothing changes while the frame draws; Finish, before the frame ends, stops every worker and
// drops every result not taken.

#include "base/Array.h"
#include "base/math/PointArray.h"
#include "scenegraph/SnBeforeEvents.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

struct GCreaseNormals {
    int answer = -1;  // computeNormalIndices's
    PointArray faceNormals;
    IntArray normalIndex;
    IntArray firstCorners;  // only when asked for
    PointArray slotNormals;
    bool everyCorner = false;
};

struct GCreaseNormalJob {
    int length = 0;
    int32_t const* coordIndex = nullptr;
    int coordCount = 0;
    Point3<float> const* coords = nullptr;
    float creaseAngle = 0;
    bool ccw = true;
    bool firstCorners = false;

    bool operator==(const GCreaseNormalJob& o) const
    {
        return length == o.length && coordIndex == o.coordIndex && coordCount == o.coordCount &&
            coords == o.coords && creaseAngle == o.creaseAngle && ccw == o.ccw &&
            firstCorners == o.firstCorners;
    }
    // The plain computation.
    GCreaseNormals Compute() const;
};

class GCreaseNormalJobs {
public:
    // Results held at once, and index-list entries held at once beyond the next job's.
    static constexpr int kAhead = 12;
    static constexpr int64_t kAheadEntries = 1 << 20;

    // What a frame's jobs came to.
    struct Counts {
        int jobs = 0;
        int taken = 0;         // computed by a worker and taken by the build
        int computedHere = 0;  // reached before a worker claimed them
        int workerJobs = 0;    // computed by workers, taken or not
        int peakHeld = 0;      // results held at once, under way or waiting
        int workers = 0;
    };

    GCreaseNormalJobs() = default;
    GCreaseNormalJobs(const GCreaseNormalJobs&) = delete;
    GCreaseNormalJobs& operator=(const GCreaseNormalJobs&) = delete;
    ~GCreaseNormalJobs() { Finish(); }

    // Files a job for the node (a key, never read); a node filed before keeps its first job.
    void Add(const void* owner, const GCreaseNormalJob& job);
    int getJobCount() const { return int(jobs.size()); }
    // Starts the workers over the jobs filed.
    void Start(int workers, int ahead = kAhead);
    // The result of the owner's job when its inputs are job's, moved into out; false when the
    // owner has no job here, its inputs differ, or its job came too late to take (the caller
    // then computes as it would without jobs). Jobs filed before it that were not taken are
    // dropped.
    bool Take(const void* owner, const GCreaseNormalJob& job, GCreaseNormals& out);
    // Stops and joins every worker, drops every result not taken; the counts stay.
    void Finish();
    const Counts& getCounts() const { return counts; }

    // A few workers beside the thread that draws: none on a machine of one core.
    static int WorkersForThisMachine();

    // The jobs the thread that draws installs around its frame's draw, so that the builds of
    // that walk find them; null on every other thread and outside the draw. The first event
    // the draw sends to other nodes finishes them: it may change the arrays they read.
    static GCreaseNormalJobs* Active();
    class Scope {
    public:
        explicit Scope(GCreaseNormalJobs* jobs);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GCreaseNormalJobs* previous;
        SnBeforeEvents beforeEvents;
    };

private:
    enum class State : uint8_t { waiting, claimed, computing, done, passed };
    struct Entry {
        GCreaseNormalJob job;
        State state = State::waiting;
        std::unique_ptr<GCreaseNormals> result;
    };

    void Work();
    // Under the lock: the index of the next job a worker may claim, or -1 to wait; sets
    // finished when nothing is left to claim.
    int nextClaim(bool& finished);
    // Under the lock: a result no longer held.
    void release(Entry& e);
    // Under the lock: a job the build went past without taking it.
    void pass(Entry& e);
    // Under the lock: lets a waiting worker look for a job again.
    void wakeWorker();

    std::vector<Entry> jobs;
    std::unordered_map<const void*, int> byOwner;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable claimable;  // workers wait on it for a job they may claim
    std::condition_variable computed;   // the builder waits on it for the job under way
    int idleWorkers = 0;
    bool builderWaits = false;
    int cursor = 0;  // the jobs before it were taken or passed
    int claimFrom = 0;
    int held = 0;
    int64_t heldEntries = 0;
    int ahead = kAhead;
    bool stopping = false;
    Counts counts;
};
