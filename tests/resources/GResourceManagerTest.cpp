#include "resources/GResourceManager.h"

#include "LoaderTestUtil.h"

#include <Poco/AutoPtr.h>
#include <Poco/ThreadPool.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A manager on a pool of its own, collected the way the player's tick collects.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GCountingFile::Reset(); }
    void TearDown() override
    {
        if (rig)
            Stop();
        GCountingFile::Reset();
    }

    void Start(int capacity)
    {
        pool = std::make_unique<Poco::ThreadPool>("GResourceManager", 1, capacity, 60);
        rig = new GResourceManager(*pool);
        rig->AddRef();
    }
    void Stop()
    {
        rig->StopPending();
        rig->stop();
        pool->joinAll();
        rig->Release();
        rig = nullptr;
    }

    std::string World(const std::string& name)
    {
        const std::string path = dir / name;
        WriteFile(path, "#VRML V2.0 utf8\n");
        return path;
    }

    int Request(GFileRef& handle, const std::string& url, float priority = 1.0f)
    {
        GString resolved;
        int state = handle.SetupUrl("", url.c_str(), "", "test", kFileReportErrors, nullptr, 0,
                                    Poco::Timestamp(0), nullptr, nullptr, resolved, rig);
        if (state == kFileSetUp)
            state = rig->Add(&handle, priority);
        return state;
    }

    // Takes every finished load from the result queue.
    int Collect()
    {
        int n = 0;
        while (Poco::AutoPtr<Poco::Notification> note = rig->resultQueue().dequeueNotification()) {
            auto* loaded = dynamic_cast<ResourceLoadedNotification*>(note.get());
            GFile* file = loaded->file;
            results[file->GetUrl().c_str()] = loaded->result;
            file->workerPhase = 0;
            rig->RemovePending(file);
            if (!(file->flags & kFileNeverShare))
                rig->AddCompleted(file);
            ++n;
        }
        return n;
    }
    // Collects until n results came (at most 2 minutes: a guard against a hang).
    bool CollectAll(int n)
    {
        const auto end = Clock::now() + std::chrono::minutes(2);
        int got = 0;
        while ((got += Collect()) < n && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return got >= n;
    }
    bool WaitForResults(int n)
    {
        const auto end = Clock::now() + std::chrono::minutes(2);
        while (rig->resultQueue().size() < n && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return rig->resultQueue().size() >= n;
    }

    TempDir dir;
    RecordingReporter reporter;
    std::unique_ptr<Poco::ThreadPool> pool;
    GResourceManager* rig = nullptr;
    std::map<std::string, int> results;
    LoadGate gate;
};

}  // namespace

TEST_F(ManagerTest, SameUrlQueuedTwiceIsLoadedOnceAndSharedAfterwards)
{
    Start(8);
    const std::string world = World("a.wrl");
    GCountingRef first, second, later;
    EXPECT_EQ(kFileQueued, Request(first, world));
    const int shared = Request(second, world);
    EXPECT_TRUE(shared == kFileQueued || shared == kFileLoading) << shared;
    EXPECT_EQ(first.GetFile(), second.GetFile());
    ASSERT_TRUE(CollectAll(1));

    EXPECT_EQ(kFileLocal, first.GetState());
    EXPECT_EQ(kFileLocal, second.GetState());
    EXPECT_EQ(world, second.localFile.c_str());  // copied once the tick collected it

    // Asked again after collection: the completed request answers, nothing loads again.
    EXPECT_EQ(kFileLocal, Request(later, world));
    EXPECT_EQ(first.GetFile(), later.GetFile());
    EXPECT_EQ(std::vector<std::string> {world}, GCountingFile::Loaded());
    EXPECT_EQ(1, rig->requestedCount.load());
}

TEST_F(ManagerTest, NeverShareRequestsLoadEachTime)
{
    Start(2);
    const std::string world = World("a.wrl");
    GCountingRef first, second;
    GString resolved;
    for (GCountingRef* handle : {&first, &second}) {
        ASSERT_EQ(kFileSetUp,
                  handle->SetupUrl("", world.c_str(), "", "test", kFileNeverShare, nullptr, 0,
                                   Poco::Timestamp(0), nullptr, nullptr, resolved, rig));
        EXPECT_EQ(kFileQueued, rig->Add(handle, 1.0f));
    }
    ASSERT_TRUE(CollectAll(2));
    EXPECT_EQ(2u, GCountingFile::Loaded().size());
    EXPECT_NE(first.GetFile(), second.GetFile());
    EXPECT_FALSE(rig->RemoveUnused());  // nothing was recorded as completed
}

TEST_F(ManagerTest, UrgentRequestGoesBeforeQueuedOnes)
{
    Start(1);
    GCountingFile::gate = &gate;
    gate.Close();
    GCountingRef blocker, n1, n2, n3, urgent;
    Request(blocker, World("blocker.wrl"));
    ASSERT_TRUE(gate.WaitFor(1));  // the only worker is busy
    Request(n1, World("n1.wrl"));
    Request(n2, World("n2.wrl"));
    Request(n3, World("n3.wrl"));
    Request(urgent, World("urgent.wrl"), 2.0f);
    EXPECT_EQ(4, rig->queuedLoads());
    gate.Open();
    ASSERT_TRUE(CollectAll(5));
    const std::vector<std::string> expected = {dir / "blocker.wrl", dir / "urgent.wrl",
                                               dir / "n1.wrl", dir / "n2.wrl", dir / "n3.wrl"};
    EXPECT_EQ(expected, GCountingFile::Loaded());
}

TEST_F(ManagerTest, HandleReleasedWhileQueuedIsSkipped)
{
    Start(1);
    GCountingFile::gate = &gate;
    gate.Close();
    GCountingRef blocker;
    Request(blocker, World("blocker.wrl"));
    ASSERT_TRUE(gate.WaitFor(1));
    const std::string dropped = World("dropped.wrl");
    {
        GCountingRef handle;
        EXPECT_EQ(kFileQueued, Request(handle, dropped));
    }
    gate.Open();
    ASSERT_TRUE(CollectAll(2));
    EXPECT_EQ(-1, results[dropped]);
    EXPECT_EQ(0, results[dir / "blocker.wrl"]);
    EXPECT_EQ(std::vector<std::string> {dir / "blocker.wrl"}, GCountingFile::Loaded());
    EXPECT_TRUE(rig->RemoveUnused());  // the dropped file was held by nobody
}

// An idle worker waiting an hour for a request is woken by the stop: joining it takes no wait.
TEST_F(ManagerTest, StopWakesAnIdleWorker)
{
    Start(8);
    rig->SetIdleWait(Poco::Timespan(3600, 0));
    GCountingRef handle;
    Request(handle, World("first.wrl"));
    ASSERT_TRUE(CollectAll(1));  // the worker now waits on the empty queue
    rig->StopPending();
    rig->stop();
    auto joined = std::async(std::launch::async, [&] { pool->joinAll(); });
    const bool woken = joined.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(woken) << "stop() left the idle worker in its hour-long wait";
    // A wake that failed is made up for here, so the test ends now and not in an hour.
    while (joined.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        rig->loadQueue().enqueueNotification(new LoadResourceNotification(nullptr));
    rig->Release();
    rig = nullptr;
}

// The load that ends after the stop posts a result nobody collects: once the handles go, neither
// file nor the manager is held any longer.
TEST_F(ManagerTest, StopLetsTheRunningLoadEndAndStartsNoOther)
{
    const int alive = GCountingFile::alive;
    {
        Start(1);
        GCountingFile::gate = &gate;
        gate.Close();
        GCountingRef busy, queued;
        Request(busy, World("busy.wrl"));
        ASSERT_TRUE(gate.WaitFor(1));
        Request(queued, World("queued.wrl"));

        auto stopping = std::async(std::launch::async, [&] {
            rig->StopPending();  // must not wait for the busy file, which waits at the gate
            rig->stop();
        });
        EXPECT_EQ(std::future_status::ready, stopping.wait_for(std::chrono::minutes(2)));
        gate.Open();
        stopping.wait();
        pool->joinAll();
        rig->Release();
        rig = nullptr;
        EXPECT_EQ(std::vector<std::string> {dir / "busy.wrl"}, GCountingFile::Loaded());
        EXPECT_EQ(kFileCancelled, queued.GetState());  // killed while queued
    }
    EXPECT_EQ(alive, GCountingFile::alive);
}

TEST_F(ManagerTest, GetStateAnswersAtOnceWhileAWorkerHoldsTheFile)
{
    Start(2);
    GCountingFile::gate = &gate;
    gate.Close();
    const std::string world = World("held.wrl");
    GCountingRef handle;
    Request(handle, world);
    ASSERT_TRUE(gate.WaitFor(1));  // the worker holds the file's mutex now

    auto poll = std::async(std::launch::async, [&] {
        return std::make_pair(handle.GetState(), std::string(handle.GetUrl().c_str()));
    });
    const bool answered = poll.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    if (!answered)
        gate.Open();
    ASSERT_TRUE(answered);
    EXPECT_EQ(kFileLoading, poll.get().first);

    gate.Open();
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_EQ(kFileLoading, handle.GetState());  // finished, but not collected yet
    EXPECT_TRUE(handle.localFile.isEmpty() || handle.localFile == world.c_str());
    Collect();
    EXPECT_EQ(kFileLocal, handle.GetState());
    EXPECT_EQ(world, handle.localFile.c_str());
    EXPECT_EQ(kFormatVrml, handle.format);
}

TEST_F(ManagerTest, CancelledCompletedRequestIsQueuedAgain)
{
    Start(2);
    const std::string world = World("a.wrl");
    GCountingRef first;
    Request(first, world);
    ASSERT_TRUE(CollectAll(1));
    GFile* file = first.GetFile();
    file->SetState(kFileCancelled);
    GCountingRef again;
    EXPECT_EQ(kFileQueued, Request(again, world));
    EXPECT_EQ(file, again.GetFile());
    ASSERT_TRUE(CollectAll(1));
    EXPECT_EQ(kFileLocal, again.GetState());
    EXPECT_EQ(2u, GCountingFile::Loaded().size());
}

TEST_F(ManagerTest, RemoveUnusedKeepsHeldFiles)
{
    Start(4);
    auto held = std::make_unique<GCountingRef>();
    auto a = std::make_unique<GCountingRef>();
    auto b = std::make_unique<GCountingRef>();
    Request(*held, World("held.wrl"));
    Request(*a, World("a.wrl"));
    Request(*b, World("b.wrl"));
    ASSERT_TRUE(CollectAll(3));
    GFile* fileA = a->GetFile();
    GFile* fileB = b->GetFile();
    a.reset();
    b.reset();
    // A worker may still be letting go of its last file: wait until only the map holds them.
    for (int i = 0; i < 60000 && (fileA->refCount > 1 || fileB->refCount > 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(rig->RemoveUnused());
    EXPECT_FALSE(rig->RemoveUnused());
    GCountingRef again;
    EXPECT_EQ(kFileLocal, Request(again, dir / "held.wrl"));  // still shared
}
