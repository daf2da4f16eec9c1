// A world the window shows whose first frame runs out of time keeps what that frame drew in
// every frame after, also once the window is made larger.

#include <string>

#include "../media/ImageFixtures.h"
#include "WindowTestSupport.h"
#include "app/CConsole.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "player/GPlayer.h"

namespace {

using COrvaneTimeCut = WindowTest;

// A clock that moves a quarter of a second each time a frame reads it: every frame that is
// timed runs out at the same shape, whatever the machine's load.
double stepNow = 0;
double SteppingClock()
{
    return stepNow += 0.25;
}
// A clock that moves a whole second each read: a larger window, or a busier machine, where a
// frame timed again would stop at its first read.
double busyNow = 0;
double BusyClock()
{
    return busyNow += 1;
}

// 2^15 uses of a green box under a moved, turned and scaled parent, a bare Shape after them.
std::string GreenFan()
{
    std::string world = "#VRML V2.0 utf8\n"
                        "Transform { translation 0.5 0.3 -2 rotation 0 1 0 0.2 scale 1.5 1.5 1.5 "
                        "children [\n"
                        "DEF A0 Shape { appearance Appearance { material Material { diffuseColor "
                        "0 0 0 emissiveColor 0 1 0 } } geometry Box { size 3 3 0.1 } }\n";
    for (int i = 1; i <= 15; i++)
        world += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + " ] }\n";
    world += "] }\nTransform { translation 3 3 -5 children Shape { geometry Box { } } }\n";
    return world;
}

int GreenPixels(COrvane& window)
{
    int green = 0;
    for (const Rgb& p : ReadWindowPixels(window))
        green += p.g > 200 && p.r < 60 && p.b < 60;
    return green;
}

}  // namespace

TEST_F(COrvaneTimeCut, TheFramesAfterACutFrameDrawWhatItDrewAfterAResize)
{
    CMainFrame* frame = OpenMainFrame(AppTestWorld("red-box.wrl"));
    COrvane& window = *frame->GetBrowserWindow();
    GPlayer* player = window.GetPlayer();
    const auto console = [&] { return window.GetConsole()->GetLog().Text(); };
    fixtures::TempDir folder;
    const std::string path = folder.Write("fan.wrl", GreenFan());
    player->frame.clock = &SteppingClock;
    frame->LoadFile(wxString::FromUTF8(path));
    ASSERT_TRUE(RunEventsUntil(
        [&] { return console().find("took more than a second") != std::string::npos; }, 60))
        << console();
    const int64_t kept = player->frame.shapesDrawn;
    EXPECT_GT(kept, 2);
    EXPECT_LT(kept, 32768);
    // A world that does not move is drawn again only when the window changes.
    const int green = GreenPixels(window);
    EXPECT_GT(green, 100);

    player->frame.clock = &BusyClock;
    const wxSize size = frame->GetSize();
    frame->SetSize(size.GetWidth() + 200, size.GetHeight() + 150);
    const int resized = player->frame.frameCount;
    ASSERT_TRUE(RunEventsUntil([&] { return player->frame.frameCount > resized; }, 60));
    EXPECT_EQ(player->frame.shapesDrawn, kept);
    EXPECT_GT(GreenPixels(window), green);
    EXPECT_EQ(console().find("took more than a second"), console().rfind("took more than a second"))
        << console();
    CloseFrame(frame);
}
