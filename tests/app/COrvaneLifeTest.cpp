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
#include "resources/GURIInputStream.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTempDir.h"

namespace {

class COrvaneLife : public WindowTest {
protected:
    COrvane& Open(const std::string& world)
    {
        wxArrayString list;
        list.Add(wxString::FromUTF8(world));
        testing::internal::CaptureStdout();
        frame = static_cast<COrvaneApp*>(wxTheApp)->StartMainFrame(list);
        testing::internal::GetCapturedStdout();
        COrvane& window = *frame->GetBrowserWindow();
        EXPECT_TRUE(RunEventsUntil([&] { return window.GetFramesDrawn() > 0; }));
        return window;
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
    EXPECT_TRUE(RunEventsQuietlyUntil([&] { return left.load(); }, 10));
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
    EXPECT_TRUE(RunEventsUntil([&] { return !FrameIsOpen(); }, 10));
}
