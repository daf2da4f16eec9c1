// What the window shows follows the world's state without being asked: a change a script makes
// is drawn in the window's next frame.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "app/CConsole.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "media/ImageFixtures.h"
#include "nodes/targets/SnGroupAntiAlias.h"
#include "player/GPlayer.h"
#include "scenegraph/SnDB.h"
#include "support/ProcessTempDir.h"

namespace {

using CWindowPicture = WindowTest;

// Pixels between black and white: the smoothed edges of white shapes on black.
int Blended(const std::vector<Rgb>& pixels)
{
    int n = 0;
    for (const Rgb& p : pixels) {
        const int most = std::max({p.r, p.g, p.b});
        n += most > 24 && most < 232;
    }
    return n;
}

}  // namespace

// A script switches a shown anti-alias group off: the window's next frame is the plain picture,
// its white box and the square after the group with hard edges.
TEST_F(CWindowPicture, AnAntiAliasGroupSwitchedOffIsDrawnPlainInTheNextFrame)
{
    const std::string world = ProcessTempDir() + "/anti-alias-off.wrl";
    {
        std::ofstream out(world);
        out << "#VRML V2.0 utf8\n"
               "NavigationInfo { headlight FALSE }\n"
               "Transform { translation 0.6 0.4 0 rotation 0 0 1 0.5 scale 1.3 1.3 1.3 children [\n"
               "  DEF AA GroupAntiAlias { children Shape { appearance Appearance { material\n"
               "    Material { diffuseColor 0 0 0 emissiveColor 1 1 1 } } geometry Box {\n"
               "    size 2 2 0.1 } } }\n"
               "  Shape { appearance Appearance { material Material { diffuseColor 0 0 0\n"
               "    emissiveColor 1 1 1 } } geometry IndexedFaceSet { coord Coordinate {\n"
               "    point [-3 -2 0, -2 -2.2 0, -2.1 -1.2 0] } coordIndex [0 1 2] } }\n"
               "] }\n"
               "DEF C TimeSensor { loop TRUE cycleInterval 0.5 }\n"
               "DEF S Script { eventIn SFTime tick field SFNode group USE AA field SFInt32 n 0\n"
               "  url \"javascript: function tick(v) { n = n + 1; if (n == 3) group.enabled = "
               "false; }\" }\n"
               "ROUTE C.cycleTime TO S.tick\n";
    }
    CMainFrame* frame = OpenMainFrame(world);
    COrvane& window = *frame->GetBrowserWindow();
    GPlayer& player = *window.GetPlayer();
    auto* group = static_cast<SnGroupAntiAlias*>(player.getWorld()->getNode(GName("AA")));
    ASSERT_NE(nullptr, group);
    ASSERT_TRUE(group->IsA(SnGroupAntiAlias::info));
    ASSERT_TRUE(group->enabled.getValue());
    const int smoothed = Blended(ReadWindowPixels(window));
    EXPECT_GT(smoothed, 40) << "the group smooths the box's edges";

    ASSERT_TRUE(RunEventsQuietlyUntil([&] { return !group->enabled.getValue(); }, 60));
    // The frame after the switch may already be on the display: the picture is watched until it
    // is plain, for a few seconds of frames the window would draw.
    std::vector<Rgb> plain;
    EXPECT_TRUE(RunEventsQuietlyUntil(
        [&] {
            plain = ReadWindowPixels(window);
            return Blended(plain) < smoothed / 4;
        },
        5))
        << "the edges are hard once a frame is drawn after the switch";
    int white = 0;
    for (const Rgb& p : plain)
        white += p.r > 240 && p.g > 240 && p.b > 240;
    EXPECT_GT(white, 100);
    CloseFrame(frame);
}

// A texture in a subfolder, unloaded and loaded again by a script, then given a name beside the
// world: the window draws the world's pictures, never one beside the picture loaded last (a red
// decoy there), and asks for no file that is not there.
TEST_F(CWindowPicture, ATexturesNewUrlIsTheWorldsPicture)
{
    const std::string folder = ProcessTempDir() + "/texture-urls";
    std::filesystem::create_directories(folder + "/sub");
    auto write = [&](const std::string& name, const fixtures::Bytes& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    };
    write("sub/green.png", fixtures::PlainPng(4, 4, 0, 255, 0));
    write("sub/blue.png", fixtures::PlainPng(4, 4, 255, 0, 0));
    write("blue.png", fixtures::PlainPng(4, 4, 0, 0, 255));
    const std::string world = folder + "/world.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\n"
                            "NavigationInfo { headlight FALSE }\n"
                            "Transform { translation 0.3 -0.2 0 rotation 0 0 1 0.3 scale 1.2 1.2 1 "
                            "children [\n"
                            "  Shape { appearance Appearance { texture DEF T ImageTexture { url "
                            "\"sub/green.png\" } } geometry Box { size 3 3 0.1 } }\n"
                            "  Shape { geometry Box { size 0.2 0.2 0.2 } }\n"
                            "] }\n"
                            "DEF S Script { eventIn SFBool loaded eventOut SFBool unload eventOut "
                            "MFString next field SFInt32 n 0\n"
                            "  url \"javascript: function loaded(v) { if (!v) return; n = n + 1;\n"
                            "    if (n == 1) unload = true; if (n == 2) next = new "
                            "MFString('blue.png'); }\" }\n"
                            "ROUTE T.isLoaded TO S.loaded\n"
                            "ROUTE S.unload TO T.set_unload\n"
                            "ROUTE S.next TO T.set_url\n";
    CMainFrame* frame = OpenMainFrame(world);
    COrvane& window = *frame->GetBrowserWindow();
    Rgb centre;
    EXPECT_TRUE(RunEventsQuietlyUntil(
        [&] {
            centre = ReadCentrePixel(window);
            return centre.b > 200 && centre.r < 60 && centre.g < 60;
        },
        20))
        << centre.r << " " << centre.g << " " << centre.b;
    const std::string console = window.GetConsole()->GetLog().Text();
    EXPECT_EQ(std::string::npos, console.find("File Error")) << console;
    EXPECT_EQ(std::string::npos, console.find("sub/sub/")) << console;
    CloseFrame(frame);
}
