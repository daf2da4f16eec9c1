// What the window tells its user: a world read with errors says so in the status bar with the
// first error and its line, a failed load gives its reason, every message is kept in the console,
// and View > Console shows it with what a world printed; runaway scripts of a world it reads cost
// it what they cost the probe.

#include <functional>
#include <string>

#include <wx/menu.h>
#include <wx/statusbr.h>

#include "../media/ImageFixtures.h"
#include "WindowTestSupport.h"
#include "app/CConsole.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "player/GPlayer.h"
#include "support/RunGuardBudget.h"

namespace {

class COrvaneReports : public WindowTest {
protected:
    // Opens the window on world and waits for its first frame.
    COrvane& Open(const std::string& world)
    {
        frame = OpenMainFrame(world);
        return *frame->GetBrowserWindow();
    }
    std::string ConsoleText(COrvane& window) const { return window.GetConsole()->GetLog().Text(); }

    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(COrvaneReports, AWorldReadWithErrorsSaysSoWithTheFirstErrorAndItsLine)
{
    const std::string broken = AppTestWorld("broken-box.wrl");
    testing::internal::CaptureStderr();
    COrvane& window = Open(broken);
    const std::string terminal = testing::internal::GetCapturedStderr();
    const wxString status = StatusText(*frame);
    EXPECT_FALSE(status == wxString("Url ") + broken) << status;
    EXPECT_TRUE(status.Contains("line 2: Couldn't read value for field \"size\"")) << status;
    EXPECT_TRUE(status.Contains(wxString::FromUTF8(broken))) << status;
    // The whole message is in the console and on the terminal.
    EXPECT_NE(ConsoleText(window).find("Couldn't read value for field \"size\""), std::string::npos)
        << ConsoleText(window);
    EXPECT_NE(terminal.find("Error: "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Couldn't read value for field \"size\""), std::string::npos);

    // A clean world afterwards says "Url" alone: the errors of the last load are not counted.
    const std::string clean = AppTestWorld("red-box.wrl");
    frame->LoadFile(wxString::FromUTF8(clean));
    EXPECT_EQ(StatusText(*frame), wxString("Url ") + wxString::FromUTF8(clean));
    CloseFrame(frame);
}

TEST_F(COrvaneReports, AFailedLoadGivesItsReasonInAStatusFieldAsWideAsTheBar)
{
    COrvane& window = Open(AppTestWorld("red-box.wrl"));
    const std::string missing = AppTestWorld("missing.wrl");
    testing::internal::CaptureStderr();
    frame->LoadFile(wxString::FromUTF8(missing));
    testing::internal::GetCapturedStderr();
    const wxString status = StatusText(*frame);
    EXPECT_TRUE(status.StartsWith(wxString::Format("Had error loading \"%s\": ", missing)))
        << status;
    EXPECT_TRUE(status.Contains("No such file or directory")) << status;
    EXPECT_NE(ConsoleText(window).find("No such file or directory"), std::string::npos);

    // Field 1 is never written: field 0 takes the bar's width, so the text is not cut at half.
    wxStatusBar* bar = frame->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(0, field));
    EXPECT_GT(field.GetWidth(), bar->GetClientSize().GetWidth() * 3 / 4);
    CloseFrame(frame);
}

TEST_F(COrvaneReports, ViewConsoleShowsTheConsoleWithAScriptsPrintedLine)
{
    COrvane& window = Open(AppTestWorld("print.wrl"));
    ASSERT_TRUE(RunEventsUntil([&] {
        return ConsoleText(window).find("hello from the world") != std::string::npos;
    })) << ConsoleText(window);
    EXPECT_FALSE(window.IsConsoleShown());

    wxCommandEvent item(wxEVT_MENU, CMainFrameBase::kIdShowConsole);
    frame->ProcessWindowEvent(item);
    EXPECT_TRUE(window.IsConsoleShown());
    frame->UpdateWindowUI();
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(CMainFrameBase::kIdShowConsole));
    EXPECT_TRUE(window.GetConsole()->GetShownText().Contains("hello from the world"));
    // The loading road's trace is there too, without its mark byte.
    EXPECT_TRUE(window.GetConsole()->GetShownText().Contains("Loading scene "));
    EXPECT_FALSE(window.GetConsole()->GetShownText().Contains("\x02"));

    // The item toggles: a second choice hides it and clears the mark.
    frame->ProcessWindowEvent(item);
    EXPECT_FALSE(window.IsConsoleShown());
    frame->UpdateWindowUI();
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(CMainFrameBase::kIdShowConsole));
    CloseFrame(frame);
}

// Six endless initialize functions: the window's reading of a world gives them the one frame
// budget the probe's does (two shares, a cut and postponements), not a full call limit each, on
// the guard's test clock.
TEST_F(COrvaneReports, EndlessInitializeFunctionsCostTheWindowWhatTheyCostTheProbe)
{
    COrvane& window = Open(AppTestWorld("red-box.wrl"));
    fixtures::TempDir folder;
    std::string world = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 6; i++)
        world += "Script { url \"vrmlscript: function initialize() { while (true) { } }\" }\n";
    const std::string path = folder.Write("six.wrl", world);
    struct Cost {
        double clockSeconds;  // on the guard's stepping test clock
        int cut, postponed, stopped;
    };
    const auto read = [&](const std::function<int()>& road) {
        FrameBudget budget(10, 2, 0.1);
        const size_t before = ConsoleText(window).size();
        const double start = clockNow;
        EXPECT_GE(road(), 0);
        const std::string said = ConsoleText(window).substr(before);
        const auto count = [&](const std::string& part) {
            int n = 0;
            for (size_t at = said.find(part); at != std::string::npos; at = said.find(part, at + 1))
                n++;
            return n;
        };
        return Cost {clockNow - start, count("script cut short"), count("script postponed"),
                     count("script stopped")};
    };
    const Cost windowCost = read([&] { return window.ReadUrl(path.c_str(), nullptr, false, 0); });
    const Cost probeCost = read([&] { return window.GetPlayer()->LoadUrl(path.c_str()); });
    EXPECT_NEAR(probeCost.clockSeconds, windowCost.clockSeconds, 0.25);
    EXPECT_LT(windowCost.clockSeconds, 6);
    EXPECT_EQ(1, windowCost.cut);
    EXPECT_EQ(probeCost.postponed, windowCost.postponed);
    EXPECT_EQ(0, windowCost.stopped);
    EXPECT_EQ(0, probeCost.stopped);
    CloseFrame(frame);
}
