// The window's life beyond drawing: a still world costs the processor only the timer's ticks,
// closing does not wait for downloads that hang, File > Quit ends it and Help > About names it.

#include <atomic>
#include <cstdio>
#include <fstream>

#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "WindowTestSupport.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "player/GPlayer.h"
#include "resources/GResourceManager.h"
#include "resources/GURIInputStream.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTempDir.h"

namespace {

class COrvaneLife : public WindowTest {
protected:
    COrvane& Open(const std::string& world)
    {
        frame = OpenMainFrame(world);
        return *frame->GetBrowserWindow();
    }
    bool FrameIsOpen() const { return wxTopLevelWindows.Find(frame) != nullptr; }

    CMainFrame* frame = nullptr;
};

// Network waits that would outlast any test, so that only a cancelled download ends in time.
struct EndlessNetworkWaits {
    EndlessNetworkWaits()
    {
        Poco_timeoutSeconds = 3600;
        Poco_responseHeadSeconds = 3600;
        Poco_downloadDeadlineSeconds = 0;
        Poco_downloadMinRate = 0;
    }
    ~EndlessNetworkWaits()
    {
        Poco_timeoutSeconds = timeout;
        Poco_responseHeadSeconds = head;
        Poco_downloadDeadlineSeconds = deadline;
        Poco_downloadMinRate = rate;
    }
    int timeout = Poco_timeoutSeconds;
    double head = Poco_responseHeadSeconds;
    int deadline = Poco_downloadDeadlineSeconds;
    int64_t rate = Poco_downloadMinRate;
};

}  // namespace

TEST_F(COrvaneLife, AStillWorldIsTickedByTheTimerAloneAndAMovingOneAsOftenAsItDraws)
{
    COrvane& window = Open(AppTestWorld("red-box.wrl"));
    GPlayer& player = *window.GetPlayer();
    // Settles first: the first frames after a load (and a window shown after another test's
    // closed) may follow the load itself.
    const double settle = player.getTime();
    ASSERT_TRUE(RunEventsQuietlyUntil([&] { return player.getTime() - settle >= 0.5; }));
    // Two seconds of world time with nothing moving: about 59 ticks a second from the 17 ms
    // timer, where idle events asked for without end gave thousands.
    const long ticks = window.GetTicks();
    const int frames = window.GetFramesDrawn();
    const double start = player.getTime();
    ASSERT_TRUE(RunEventsQuietlyUntil([&] { return player.getTime() - start >= 2.0; }));
    const long ticked = window.GetTicks() - ticks;
    RecordProperty("ticks_in_two_seconds", int(ticked));
    EXPECT_GT(ticked, 10);
    EXPECT_LT(ticked, 2 * 3 * 1000 / COrvane::kRenderTimerMs) << ticked;
    // Nothing changed, so nothing was drawn again.
    EXPECT_EQ(window.GetFramesDrawn(), frames);

    // A world that asks to be drawn is drawn again at once.
    player.setRedraw();
    ASSERT_TRUE(RunEventsQuietlyUntil([&] { return window.GetFramesDrawn() > frames; }));
    CloseFrame(frame);
}

namespace {

// What the window does over two seconds of world time once it has settled: ticks of the
// player, idle rounds of the event loop and frames drawn.
struct Activity {
    long ticks = 0;
    long idleRounds = 0;
    int frames = 0;
};

Activity WatchTwoSeconds(COrvane& window)
{
    GPlayer& player = *window.GetPlayer();
    // Settles first: the first frames after a load may follow the load itself.
    const double settle = player.getTime();
    RunEventsQuietlyUntil([&] { return player.getTime() - settle >= 0.5; });
    long idleRounds = 0;
    auto onIdle = [&idleRounds](wxIdleEvent& event) {
        ++idleRounds;
        event.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    const long ticks = window.GetTicks();
    const int frames = window.GetFramesDrawn();
    const double start = player.getTime();
    EXPECT_TRUE(RunEventsQuietlyUntil([&] { return player.getTime() - start >= 2.0; }));
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
    return Activity {window.GetTicks() - ticks, idleRounds, window.GetFramesDrawn() - frames};
}

// Ticks come from the 17 ms timer alone (about 118 in two seconds), and the loop goes idle a
// few times for each: idle events that asked for more would give thousands of rounds.
void ExpectTimerPaced(const Activity& seen, const char* what)
{
    const long most = 2 * 3 * 1000 / COrvane::kRenderTimerMs;
    EXPECT_GT(seen.ticks, 10) << what;
    EXPECT_LT(seen.ticks, most) << what;
    EXPECT_LT(seen.idleRounds, 8 * most) << what << ": " << seen.idleRounds << " idle rounds";
}

}  // namespace

TEST_F(COrvaneLife, AnAnimatedWorldDrawsOnceATickAndAsksForNoIdleEvents)
{
    const std::string world = ProcessTempDir() + "/spinning-box.wrl";
    {
        std::ofstream out(world);
        out << "#VRML V2.0 utf8\n"
               "DEF T Transform { children Shape { geometry Box { } } }\n"
               "DEF C TimeSensor { loop TRUE cycleInterval 2 }\n"
               "DEF R OrientationInterpolator { key [0 0.5 1]\n"
               "  keyValue [0 1 0 0, 0 1 0 3.14, 0 1 0 6.28] }\n"
               "ROUTE C.fraction_changed TO R.set_fraction\n"
               "ROUTE R.value_changed TO T.set_rotation\n";
    }
    COrvane& window = Open(world);
    const Activity seen = WatchTwoSeconds(window);
    RecordProperty("animated_ticks", int(seen.ticks));
    RecordProperty("animated_frames", seen.frames);
    RecordProperty("animated_idle_rounds", int(seen.idleRounds));
    ExpectTimerPaced(seen, "animated world");
    // Every tick moves the box, so nearly every tick is drawn, and never more often.
    EXPECT_GT(seen.frames, seen.ticks / 2);
    EXPECT_LE(seen.frames, seen.ticks + 2);
    CloseFrame(frame);
    std::remove(world.c_str());
}

TEST_F(COrvaneLife, AnEmptyWindowAndAFailedLoadCostOnlyTheTimersTicks)
{
    struct Case {
        const char* what;
        std::string world;  // empty: no argument
    };
    const Case cases[] = {
        {"empty window", ""},
        {"failed load", ProcessTempDir() + "/no-such-world.wrl"},
        {"broken world", AppTestWorld("broken-box.wrl")},
    };
    for (const Case& c : cases) {
        COrvane& window = Open(c.world);
        ASSERT_GT(window.GetFramesDrawn(), 0) << c.what;
        const Activity seen = WatchTwoSeconds(window);
        RecordProperty(std::string(c.what) + " idle rounds", int(seen.idleRounds));
        ExpectTimerPaced(seen, c.what);
        EXPECT_EQ(seen.frames, 0) << c.what;
        CloseFrame(frame);
    }
}

TEST_F(COrvaneLife, StillDungeonsInWalkModeCostOnlyTheTimersTicks)
{
    // A torch LOD shared by two walls, and Sound nodes whose clips never load, once asked for a
    // frame on every tick of these worlds.
    const std::string corpus = std::string(ORVANE_SHARED_DIR) + "/corpus/sourcebook/";
    if (!wxFileExists(corpus + "LICENSE.txt"))
        GTEST_SKIP() << "no corpus at " << corpus;
    for (const char* world : {"Chapter26-Viewpoint/Figure26.5DungeonViewpoint.wrl",
                              "Chapter27-SensingVisibilityProximityCollision/"
                              "Figure27.3CollisionDetectionSpinningOrb.wrl"}) {
        COrvane& window = Open(corpus + world);
        GResourceManager* manager = window.GetPlayer()->GetResourceManager();
        ASSERT_NE(manager, nullptr);
        // The Inlines inside Inlines arrive first.
        EXPECT_TRUE(RunEventsQuietlyUntil([&] {
            return window.GetFramesDrawn() > 0 && manager->queuedLoads() == 0 &&
                manager->finishedCount == manager->requestedCount;
        }));
        const Activity seen = WatchTwoSeconds(window);
        RecordProperty(std::string(world) + " frames", seen.frames);
        ExpectTimerPaced(seen, world);
        EXPECT_LE(seen.frames, 4) << world;
        CloseFrame(frame);
    }
}

TEST_F(COrvaneLife, AWorldWaitingForADownloadCostsOnlyTheTimersTicks)
{
    EndlessNetworkWaits waits;
    std::atomic<bool> connected {false};
    LoopbackServer server([&](LoopbackServer& self, Poco::Net::StreamSocket& peer) {
        connected = true;
        self.HoldUntilTheClientLeaves(peer);
    });
    const std::string world = ProcessTempDir() + "/inline-pending.wrl";
    {
        std::ofstream out(world);
        out << "#VRML V2.0 utf8\nShape { geometry Box { } }\nInline { url \""
            << server.Url("/pending.wrl") << "\" }\n";
    }
    COrvane& window = Open(world);
    ASSERT_TRUE(RunEventsUntil([&] { return connected.load(); }));
    const Activity seen = WatchTwoSeconds(window);
    RecordProperty("pending_idle_rounds", int(seen.idleRounds));
    ExpectTimerPaced(seen, "pending download");
    EXPECT_EQ(seen.frames, 0);
    CloseFrame(frame);
    std::remove(world.c_str());
}

TEST_F(COrvaneLife, ClosingDoesNotWaitForADownloadThatHangs)
{
    EndlessNetworkWaits waits;
    std::atomic<bool> connected {false}, left {false};
    LoopbackServer server([&](LoopbackServer& self, Poco::Net::StreamSocket& peer) {
        connected = true;
        self.HoldUntilTheClientLeaves(peer);
        left = self.Running();
    });
    const std::string world = ProcessTempDir() + "/inline-hangs.wrl";
    {
        std::ofstream out(world);
        out << "#VRML V2.0 utf8\nShape { geometry Box { } }\nInline { url \""
            << server.Url("/hangs.wrl") << "\" }\n";
    }
    Open(world);
    ASSERT_TRUE(RunEventsUntil([&] { return connected.load(); }));
    frame->Close(true);
    // The frame goes once its windows are torn down; the download is not waited for.
    EXPECT_TRUE(RunEventsUntil([&] { return !FrameIsOpen(); }, 60));
    EXPECT_TRUE(RunEventsQuietlyUntil([&] { return left.load(); }, 120));
    std::remove(world.c_str());
}

TEST_F(COrvaneLife, QuitClosesTheFrameAndAboutNamesTheProgram)
{
    Open(AppTestWorld("red-box.wrl"));
    wxCommandEvent about(wxEVT_MENU, CMainFrameBase::kIdAboutBox);
    frame->ProcessWindowEvent(about);
    wxWindow* box = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top->GetTitle() == "About Orvane")
            box = top;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    // Its name line carries the version.
    bool named = false;
    for (wxWindow* child : box->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            named = named || text->GetLabel() == wxString("Orvane ") + ORVANE_VERSION;
    EXPECT_TRUE(named);

    wxCommandEvent quit(wxEVT_MENU, CMainFrameBase::kIdQuitApp);
    frame->ProcessWindowEvent(quit);
    EXPECT_TRUE(RunEventsUntil([&] { return !FrameIsOpen(); }, 120));
}
