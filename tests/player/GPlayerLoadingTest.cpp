/*
 * Runs a player's background loading twice: once with a real temporary file, once with counters
 * set by hand. The first test starts the pool, queues one local world, calls CheckTasks until the
 * result is collected, then runs Term on another thread so that a hang is noticed. The second
 * writes the manager's counters directly and checks which progress lines reach the host window.
 * Both need StartLoaderPool before the manager is used and Term before Release.
 */
#include "player/GPlayer.h"

#include "base/GReporter.h"
#include "resources/GFileRef.h"
#include "resources/GResourceManager.h"
#include "support/HostWindowDouble.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

class StatusReporter : public GReporter {
public:
    // Stores a copy of the text, so a line can still be checked after the reporting call has
    // returned.
    int Status1(const char* text) override
    {
        status.push_back(text);
        return 0;
    }
    std::vector<std::string> status;
};

}  // namespace

TEST(GPlayerLoading, TickCollectsBackgroundLoadsAndTermJoinsThePool)
{
    char name[] = "/tmp/orvane-player-XXXXXX";
    // mkdtemp writes the final directory name over the X's, so name must be a writable array.
    ASSERT_NE(nullptr, mkdtemp(name));
    const std::string world = std::string(name) + "/a.wrl";
    FILE* f = fopen(world.c_str(), "w");
    fputs("#VRML V2.0 utf8\n", f);
    fclose(f);

    StatusReporter reporter;
    GPlayer* player = new GPlayer;
    player->AddRef();
    player->setHostReporter(&reporter);
    EXPECT_EQ(nullptr, player->GetResourceManager());
    EXPECT_FALSE(player->LoadsInBackground());
    player->StartLoaderPool();
    GResourceManager* manager = player->GetResourceManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(player->LoadsInBackground());
    // An idle worker that is not woken would sleep for an hour, far past the two-minute limit on
    // Term below.
    manager->SetIdleWait(Poco::Timespan(3600, 0));  // Term must wake the idle worker

    {
        // The handle is destroyed at the end of this block, before Term takes the manager away.
        GFileRef handle;
        GString resolved;
        ASSERT_EQ(kFileSetUp,
                  handle.SetupUrl("", world.c_str(), "", "test", 1, nullptr, 0, Poco::Timestamp(0),
                                  nullptr, nullptr, resolved, manager));
        EXPECT_EQ(kFileQueued, manager->Add(&handle, 1.0f));
        int collected = 0;
        // The deadline only bounds a failing run; the loop ends at the first CheckTasks that
        // collects something.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (collected == 0 && std::chrono::steady_clock::now() < end) {
            collected = player->CheckTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(1, collected);
        EXPECT_EQ(kFileLocal, handle.GetState());
        EXPECT_TRUE(player->getRedraw());
        ASSERT_FALSE(reporter.status.empty());
        EXPECT_EQ("Loaded 1 resources", reporter.status.back().substr(0, 18));
    }

    auto term = std::async(std::launch::async, [&] { player->Term(); });
    EXPECT_EQ(std::future_status::ready, term.wait_for(std::chrono::minutes(2)));
    term.wait();
    EXPECT_EQ(nullptr, player->GetResourceManager());
    player->Release();
    std::filesystem::remove_all(name);
}

TEST(GPlayerLoading, ProgressReachesTheHostOncePerChange)
{
    HostWindowDouble host;
    GPlayer* player = new GPlayer;
    player->AddRef();
    player->SetHostWindow(&host);
    player->StartLoaderPool();
    GResourceManager* manager = player->GetResourceManager();
    ASSERT_NE(nullptr, manager);

    manager->requestedCount = 3;
    manager->finishedCount = 1;
    player->CheckTasks();  // before the first frame: nothing
    EXPECT_TRUE(host.messages.empty());

    player->world.firstFramePending = false;
    player->CheckTasks();
    // Six calls in three pairs give three messages: the second of each pair finds the counters
    // unchanged and sends nothing.
    player->CheckTasks();
    manager->finishedCount = 3;
    player->CheckTasks();
    player->CheckTasks();
    manager->requestedCount = 0;
    manager->finishedCount = 0;
    player->CheckTasks();
    player->CheckTasks();
    const std::vector<std::string> expected {"Loading 1/3 resources", "Loaded 3 resources", ""};
    EXPECT_EQ(expected, host.messages);

    player->Term();
    player->SetHostWindow(nullptr);
    player->Release();
}
