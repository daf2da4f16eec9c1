// What the window shows follows the world's state without being asked: a change a script makes
// is drawn in the window's next frame.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "app/CConsole.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/GHostWindow.h"
#include "media/ImageFixtures.h"
#include "nodes/targets/SnGroupAntiAlias.h"
#include "player/GPlayer.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnDB.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"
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

namespace {

// The frames the probe draws of world at width by height on its offscreen device, each as
// window pixels (row by row from the top); the first is drawn as a first frame, the others
// culled as the window draws them.
std::vector<std::vector<Rgb>> OffscreenFrames(const std::string& world, int width, int height,
                                              int frames)
{
    std::vector<std::vector<Rgb>> pictures;
    HostWindowDouble host;
    GPlayer* player = NewHeldPlayer(&host);
    player->SetRenderDeviceFactory(
        [width, height]() { return new GOpenglDeviceOffscreen(width, height); });
    tagRECT rect {0, 0, width, height};
    if (player->Initialize(GHostWindow(), &rect, nullptr) == 0 &&
        player->LoadUrl(world.c_str()) == 0) {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
        for (int i = 0; i < frames; ++i) {
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
            player->world.firstFramePending = false;
            gl->glReadBuffer(GL_BACK);
            gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
            gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            std::vector<Rgb> picture;
            picture.reserve(size_t(width) * size_t(height));
            for (int y = height - 1; y >= 0; --y)
                for (int x = 0; x < width; ++x) {
                    const unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
                    picture.push_back(Rgb {p[0], p[1], p[2]});
                }
            pictures.push_back(std::move(picture));
        }
    }
    EndHeldPlayer(player);
    return pictures;
}

// The window's next frames as a user sees them: the one on show, then each one drawn after a
// redraw is asked for.
void ReadShownFrames(COrvane& window, int frames, std::vector<std::vector<Rgb>>& shown)
{
    for (int i = 0; i < frames; ++i) {
        if (i > 0) {
            const int drawn = window.GetFramesDrawn();
            window.Refresh(false);
            ASSERT_TRUE(RunEventsQuietlyUntil([&] { return window.GetFramesDrawn() > drawn; }, 10));
        }
        shown.push_back(ReadWindowPixels(window));
    }
}

// The world's first frames in the window, as a user sees them, and the probe's frames of it at
// the window's canvas size.
struct WindowAndProbeFrames {
    wxSize size;
    std::vector<std::vector<Rgb>> shown, probe;
};
void ReadWindowAndProbeFrames(const std::string& world, int frames, WindowAndProbeFrames& out)
{
    CMainFrame* frame = OpenMainFrame(world);
    COrvane& window = *frame->GetBrowserWindow();
    out.size = window.GetClientSize();
    ReadShownFrames(window, frames, out.shown);
    CloseFrame(frame);
    if (::testing::Test::HasFatalFailure())
        return;
    out.probe = OffscreenFrames(world, out.size.GetWidth(), out.size.GetHeight(), frames);
    ASSERT_EQ(size_t(frames), out.probe.size());
}

// Pixels of two pictures of one size that differ by more than a rounding step in a channel.
int DifferingPixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    int differ = 0;
    for (size_t k = 0; k < a.size(); ++k)
        differ += std::max({std::abs(a[k].r - b[k].r), std::abs(a[k].g - b[k].g),
                            std::abs(a[k].b - b[k].b)}) > 8;
    return differ;
}

}  // namespace

// A shadow map with receivers: the window draws the picture the probe draws, in the first frame
// and in the three after it. The receiver blends over the lit floor by the map's coverage, so
// the floor stays lit away from the box's patch, which is darkened. The floor is drawn before the
// group in one world and as the group's own child, after its receiver pass, in the other: the
// receiver stays in front of it on every device.
TEST_F(CWindowPicture, AShadowMapWithReceiversIsDrawnAsTheProbeDrawsIt)
{
    for (const char* name : {"shadow-map-receivers.wrl", "shadow-map-receiver-child.wrl"}) {
        SCOPED_TRACE(name);
        WindowAndProbeFrames frames;
        ASSERT_NO_FATAL_FAILURE(ReadWindowAndProbeFrames(AppTestWorld(name), 4, frames));
        const auto& [size, shown, probe] = frames;
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            ASSERT_EQ(probe[i].size(), shown[i].size());
            EXPECT_LE(DifferingPixels(shown[i], probe[i]), 20) << "a few isolated pixels at most";
            int lit = 0, dark = 0;
            for (const Rgb& a : shown[i]) {
                lit += a.r > 190 && a.g > 190 && a.b > 190;
                dark += a.r < 10 && a.g < 10 && a.b < 10;
            }
            const int area = size.GetWidth() * size.GetHeight();
            EXPECT_GT(lit, area / 4) << "the floor away from the box's patch is lit";
            EXPECT_GT(dark, area / 100) << "the box's patch is darkened";
            EXPECT_LT(dark, lit / 4);
        }
    }
}

// Shapes beside their mirror image (a USE under one negative scale axis): the window draws the
// picture the probe draws, in the first frame and in the three after it, and the mirrored half
// is drawn and lit as the half it mirrors.
TEST_F(CWindowPicture, AMirroredWorldIsDrawnAsTheProbeDrawsIt)
{
    WindowAndProbeFrames frames;
    ASSERT_NO_FATAL_FAILURE(
        ReadWindowAndProbeFrames(AppTestWorld("mirrored-shapes.wrl"), 4, frames));
    const auto& [size, shown, probe] = frames;
    const int width = size.GetWidth(), height = size.GetHeight();
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(probe[i].size(), shown[i].size());
        EXPECT_LE(DifferingPixels(shown[i], probe[i]), 20) << "a few isolated pixels at most";
        // The halves above the square: lit pixels and their summed light.
        long covered[2] = {0, 0}, light[2] = {0, 0};
        for (int y = 0; y < height * 3 / 4; ++y)
            for (int x = 0; x < width; ++x) {
                if (x * 2 + 1 == width)
                    continue;
                const Rgb& p = shown[i][size_t(y) * width + x];
                const int half = x * 2 >= width;
                covered[half] += p.r + p.g + p.b > 0;
                light[half] += p.r + p.g + p.b;
            }
        EXPECT_GT(covered[0], long(width) * height / 50);
        EXPECT_NEAR(covered[1], covered[0], covered[0] * 0.03);
        EXPECT_NEAR(light[1], light[0], light[0] * 0.03);
    }
}
