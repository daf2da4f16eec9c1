// Background pictures and fog drawn through the player on the 64x64 offscreen device: the six
// picture faces each seen in its own direction, the sky showing where a picture cannot load,
// a Background2D picture filling the view, and fog distances that follow the bound viewpoint's
// scale while it changes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "media/ImageFixtures.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnSFVec.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"
#include "view/SnBackground.h"

namespace {

// A picture of one colour as PNG bytes.
fixtures::Bytes PlainPng(uint8_t r, uint8_t g, uint8_t b)
{
    fixtures::PngSpec spec;
    spec.width = spec.height = 4;
    spec.colorType = 2;  // RGB
    for (int i = 0; i < 16; ++i)
        spec.rows.insert(spec.rows.end(), {r, g, b});
    return fixtures::Png(spec);
}

class BackgroundDraw : public OffscreenPlayerTest {
protected:
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        files = std::make_unique<fixtures::TempDir>();
        const struct {
            const char* name;
            uint8_t r, g, b;
        } pictures[] = {{"red.png", 255, 0, 0},    {"green.png", 0, 255, 0},
                        {"blue.png", 0, 0, 255},   {"yellow.png", 255, 255, 0},
                        {"cyan.png", 0, 255, 255}, {"magenta.png", 255, 0, 255}};
        for (const auto& p : pictures)
            files->Write(p.name, PlainPng(p.r, p.g, p.b));
    }

    void LoadWorld(const std::string& text)
    {
        const std::string path = files->Write("world.wrl", "#VRML V2.0 utf8\n" + text);
        ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    }

    // Draws frames until the centre pixel leaves `from` (the workers decode between frames),
    // or a generous deadline passes; answers the centre pixel.
    Rgba SettleCentre(const Rgba& from, int minFrames = 3)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        Rgba centre = from;
        for (int frame = 0; frame < minFrames || centre == from; ++frame) {
            player->OnIdle();
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
            centre = Pixel(kSize / 2, kSize / 2);
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::yield();
        }
        return centre;
    }

    static bool Near(const Rgba& px, int r, int g, int b)
    {
        return std::abs(px[0] - r) <= 40 && std::abs(px[1] - g) <= 40 && std::abs(px[2] - b) <= 40;
    }

    // The horizon lies inside the sky's band from blue to green; the clear colour is green.
    static bool IsSkyBand(const Rgba& px) { return px[0] < 40 && px[2] > 60; }

    std::unique_ptr<fixtures::TempDir> files;
};

constexpr const char* kSkyBand =
    "Background { skyColor [ 0 0 1, 0 0 1, 0 1 0 ] skyAngle [ 1.4, 1.7 ]\n";

constexpr const char* kSixFaces =
    "Background { skyColor 0.5 0.5 0.5\n"
    "  frontUrl \"red.png\" backUrl \"green.png\" leftUrl \"blue.png\"\n"
    "  rightUrl \"yellow.png\" topUrl \"cyan.png\" bottomUrl \"magenta.png\" }\n";

}  // namespace

TEST_F(BackgroundDraw, EachPictureFaceShowsInItsOwnDirection)
{
    const Rgba grey {128, 128, 128, 255};
    const struct {
        const char* orientation;
        const char* face;
        int r, g, b;
    } cases[] = {
        {"0 1 0 0", "front (-z)", 255, 0, 0},      {"0 1 0 3.14159", "back (+z)", 0, 255, 0},
        {"0 1 0 1.5708", "left (-x)", 0, 0, 255},  {"0 1 0 -1.5708", "right (+x)", 255, 255, 0},
        {"1 0 0 1.5708", "top (+y)", 0, 255, 255}, {"1 0 0 -1.5708", "bottom (-y)", 255, 0, 255},
    };
    for (const auto& c : cases) {
        LoadWorld(std::string("Viewpoint { position 0 0 0 orientation ") + c.orientation + " }\n" +
                  kSixFaces);
        const Rgba centre = SettleCentre(grey);
        EXPECT_TRUE(Near(centre, c.r, c.g, c.b)) << c.face << ": " << Text(centre);
    }
}

// A face whose picture cannot load is not drawn: the sky cap shows, and the failure is told once.
TEST_F(BackgroundDraw, AMissingPictureLeavesTheSkyAndWarnsOnce)
{
    WarningLog log;
    player->SetHostWindow(nullptr);
    LoadWorld(std::string(kSkyBand) + "frontUrl \"missing.png\" backUrl \"nowhere/gone.png\" }\n");
    const Rgba black {0, 0, 0, 255};
    const Rgba centre = SettleCentre(black, 10);
    EXPECT_TRUE(IsSkyBand(centre)) << Text(centre);
    for (int i = 0; i < 5; ++i)
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
    int missing = 0, gone = 0;
    for (const std::string& w : log.warnings) {
        const bool told = w.find("Missing or bad image file") != std::string::npos;
        missing += told && w.find("missing.png") != std::string::npos;
        gone += told && w.find("gone.png") != std::string::npos;
    }
    EXPECT_EQ(1, missing) << log.all();
    EXPECT_EQ(1, gone) << log.all();
}

// A front picture alone lies under the sky cap; with another picture it is drawn over the caps.
TEST_F(BackgroundDraw, AFrontPictureAloneLiesUnderTheSky)
{
    const Rgba black {0, 0, 0, 255};
    LoadWorld(std::string(kSkyBand) + "frontUrl \"red.png\" }\n");
    Rgba centre = SettleCentre(black, 10);
    EXPECT_TRUE(IsSkyBand(centre)) << Text(centre);

    LoadWorld(std::string(kSkyBand) + "frontUrl \"red.png\" backUrl \"green.png\" }\n");
    centre = SettleCentre(black, 10);
    // The sky may show before the pictures have loaded: wait for the picture to change it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!Near(centre, 255, 0, 0) && std::chrono::steady_clock::now() < deadline)
        centre = SettleCentre(centre, 1);
    EXPECT_TRUE(Near(centre, 255, 0, 0)) << Text(centre);
}

// A Background2D picture fills the whole view behind the world once it has loaded; without
// one, or while it cannot load, the frame shows the back colour.
TEST_F(BackgroundDraw, ABackground2DPictureFillsTheViewBehindTheWorld)
{
    const Rgba black {0, 0, 0, 255};
    LoadWorld("Background2D { backColor 0 0 1 url \"red.png\" }\n"
              "Transform { translation 0.6 0 0 children Shape { appearance Appearance {\n"
              "  material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } }\n"
              "  geometry Box { size 0.2 0.2 0.2 } } }\n");
    const Rgba centre = SettleCentre(black, 10);
    EXPECT_TRUE(Near(centre, 255, 0, 0)) << Text(centre);
    for (const auto& corner : {Pixel(1, 1), Pixel(kSize - 2, kSize - 2)})
        EXPECT_TRUE(Near(corner, 255, 0, 0)) << Text(corner);
    bool boxSeen = false;  // the world lies in front of the picture
    for (int x = kSize / 2; x < kSize; ++x)
        boxSeen |= Near(Pixel(x, kSize / 2), 0, 255, 0);
    EXPECT_TRUE(boxSeen);

    LoadWorld("Background2D { backColor 0 0 1 url \"missing.png\" }\n");
    const Rgba blue = SettleCentre(black, 10);
    EXPECT_TRUE(Near(blue, 0, 0, 255)) << Text(blue);
}

// The fog's end distance follows the bound viewpoint's scale when a route changes it.
TEST_F(BackgroundDraw, FogDistancesFollowTheViewpointScale)
{
    LoadWorld("DEF T Transform { children Viewpoint { } }\n"
              "Fog { visibilityRange 10 }\n");
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_FLOAT_EQ(10, gl->fogEnd);

    SnNode* t = player->getWorld()->getNode(GName("T"));
    ASSERT_NE(nullptr, t);
    static_cast<SnSFVec3f*>(t->getField("scale"))->setValue(Point3<float>(3, 3, 3));
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_FLOAT_EQ(30, gl->fogEnd);
    EXPECT_FLOAT_EQ(0.1f, gl->fogDensity);
}

// One ground colour with no angles covers the whole lower hemisphere, as a ground of one band;
// the sky above the horizon keeps its colour.
TEST_F(BackgroundDraw, ASingleGroundColourFillsTheLowerHemisphere)
{
    const struct {
        const char* background;
        const char* what;
    } cases[] = {
        {"Background { skyColor 0 0 1 groundColor 1 0 0 }", "one sky and one ground colour"},
        {"Background { skyColor [ 0 0 1, 0 0 1 ] skyAngle 1.0 groundColor 1 0 0 }",
         "a sky band and one ground colour"},
    };
    for (const auto& c : cases) {
        // Looking a little down: the horizon crosses the view above its centre.
        LoadWorld(std::string("Viewpoint { position 0 0 0 orientation 1 0 0 -0.3 }\n") +
                  c.background + "\n");
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap)) << c.what;
        EXPECT_TRUE(Near(Pixel(kSize / 2, 2), 255, 0, 0))
            << c.what << ": " << Text(Pixel(kSize / 2, 2));
        EXPECT_TRUE(Near(Pixel(kSize / 2, kSize / 2), 255, 0, 0)) << c.what;
        EXPECT_TRUE(Near(Pixel(kSize / 2, kSize - 2), 0, 0, 255))
            << c.what << ": " << Text(Pixel(kSize / 2, kSize - 2));
    }
}

// The caps are drawn with back faces culled. Where the shapes set their own face culling the
// render state is told so; where they do not (render op 80 off), the background leaves the
// render state's culling to the world's shapes drawn after it.
TEST_F(BackgroundDraw, FaceCullingReachesTheRenderStateOnlyWhereShapesSetTheirOwn)
{
    auto* rs = static_cast<GglRenderState*>(player->GetRenderState());
    ASSERT_NE(rs, nullptr);
    for (bool perShape : {true, false}) {
        Ref<SnBackground> background(new SnBackground);
        background->skyColor.editValues().Append(Point3<float>(0, 0, 1));
        background->skyAngle.editValues().Append(1.0f);
        GCamera camera;
        GglRenderTraversal t;
        t.player = player;
        t.renderState = rs;
        t.SetCamera(&camera);
        t.SetPhysicalCamera(&camera, GDB_BACK);
        t.flag80 = perShape;
        t.InitializeAttributes();
        rs->SetCulling(false, false);
        background->Apply(t, false);
        EXPECT_EQ(background->builtNodes.getNum(), 1) << perShape;
        EXPECT_EQ(rs->backfaceCulling, perShape);
        EXPECT_TRUE(t.currentSolid);
        EXPECT_FALSE(t.currentClockwise);
    }
}
