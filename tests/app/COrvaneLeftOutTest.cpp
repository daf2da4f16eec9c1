// A world the window shows whose walks leave out part of it still runs that part: an Inline
// beside the uses in level 40 of a 2^60 fan-out loads without a preload and its Script prints
// to the console.

#include <string>

#include "../media/ImageFixtures.h"
#include "WindowTestSupport.h"
#include "app/CConsole.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "player/GPlayer.h"

namespace {

using COrvaneLeftOut = WindowTest;

}  // namespace

TEST_F(COrvaneLeftOut, AnInlineInALeftOutPartLoadsAndItsScriptPrints)
{
    CMainFrame* frame = OpenMainFrame(AppTestWorld("red-box.wrl"));
    COrvane& window = *frame->GetBrowserWindow();
    const auto console = [&] { return window.GetConsole()->GetLog().Text(); };
    fixtures::TempDir folder;
    folder.Write("inner.wrl",
                 ("#VRML V2.0 utf8\nScript { url \"javascript: function "
                  "initialize() { Browser.print('inner script ran'); }\" }\n"));
    std::string world = "#VRML V2.0 utf8\nDEF A0 Group { children Shape { geometry Box { } } }\n";
    for (int i = 1; i <= 60; i++)
        world += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + (i == 40 ? " Inline { url \"inner.wrl\" }" : "") +
            " ] }\n";
    const std::string path = folder.Write("fan.wrl", world);
    // A bound that keeps the cut world's frames short in a test.
    window.GetPlayer()->world.walkVisitBound = 100000;
    frame->LoadFile(wxString::FromUTF8(path));
    ASSERT_TRUE(
        RunEventsUntil([&] { return console().find("inner script ran") != std::string::npos; }, 60))
        << console();
    EXPECT_NE(console().find("The scene's walks would make "), std::string::npos) << console();
    CloseFrame(frame);
}
