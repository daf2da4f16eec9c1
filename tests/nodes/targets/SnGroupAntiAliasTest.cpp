// The anti-alias group: its children's edges are smoothed and laid over the frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nodes/targets/SnGroupAntiAlias.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GRenderMethodAntiAlias.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "support/NodeRef.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

// A red backdrop at the back, then a white square turned 30 degrees inside the group.
std::string World(const char* enabled)
{
    return std::string("#VRML V2.0 utf8\n"
                       "Transform { translation 0 0 -5 children Shape { appearance Appearance { "
                       "material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry "
                       "Box { size 30 4 0.1 } } }\n"
                       "DEF G GroupAntiAlias { enabled ") +
        enabled +
        " children Transform { rotation 0 0 1 0.5236 children Shape { appearance Appearance { "
        "material Material { diffuseColor 0 0 0 emissiveColor 1 1 1 } } geometry Box { size 4 "
        "4 0.1 } } } }\n";
}

// How many pixels of the row are neither black nor full white nor the backdrop's red.
int Intermediate(OffscreenPlayerTest& test, int y,
                 const std::function<OffscreenPlayerTest::Rgba(int, int)>& pixel)
{
    int n = 0;
    for (int x = 0; x < OffscreenPlayerTest::kSize; ++x) {
        const auto px = pixel(x, y);
        const bool pure = (px[1] == 0 || px[1] == 255) && (px[0] == 0 || px[0] == 255);
        n += !pure;
    }
    return n;
}

}  // namespace

using AntiAliasGroup = OffscreenPlayerTest;

TEST_F(AntiAliasGroup, EdgesShowIntermediateColoursWhereThePlainPictureHasNone)
{
    auto pixel = [this](int x, int y) { return Pixel(x, y); };
    Show(World("FALSE").c_str());
    auto* group = static_cast<SnGroupAntiAlias*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(nullptr, group->RenderMethod()) << "a plain group makes no method";
    int plain = 0;
    for (int y = 8; y < 56; y += 4)
        plain += Intermediate(*this, y, pixel);
    EXPECT_EQ(plain, 0);

    group->enabled.setValue(true);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    ASSERT_NE(nullptr, group->RenderMethod());
    EXPECT_TRUE(group->RenderMethod()->RendersToTexture());
    EXPECT_EQ(2 * kSize, group->RenderMethod()->TargetWidth());
    int smoothed = 0;
    for (int y = 8; y < 56; y += 4)
        smoothed += Intermediate(*this, y, pixel);
    EXPECT_GT(smoothed, 8);
    EXPECT_EQ(Text(Pixel(32, 32)), "255 255 255");
    EXPECT_EQ(Text(Pixel(2, 32)), "255 0 0") << "what the frame held stays where the group drew "
                                                "nothing";
    EXPECT_EQ(Text(Pixel(2, 2)), "0 0 0");

    // A new resolution reaches the method at the next frame.
    group->resolution.setValue(Point2d<float>(3, 3));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(3 * kSize, group->RenderMethod()->TargetWidth());
}

namespace {

// Records the drawing camera's pixel size and aspect in the render walk.
class CameraProbe : public SnNode {
    SN_NODE_DECLARE(CameraProbe);

public:
    CameraProbe() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
    using SnNode::Do;
    int Do(GglRenderTraversal& t) override
    {
        if (t.physicalCamera) {
            pixelWidth = t.physicalCamera->pixelWidth;
            pixelHeight = t.physicalCamera->pixelHeight;
            aspect = t.physicalCamera->aspect;
        }
        return 0;
    }
    double pixelWidth = 0, pixelHeight = 0, aspect = 0;
};

SN_NODE_IMPLEMENT(CameraProbe, SnNode)

}  // namespace

TEST_F(AntiAliasGroup, EachPathDrawsWithTheEnlargedPixelSizeAndTheWindowsAspect)
{
    Show((World("TRUE") + "DEF AFTER Group { }\n").c_str());
    auto* group = static_cast<SnGroupAntiAlias*>(player->getWorld()->getNode(GName("G")));
    auto* after = static_cast<SnGroup*>(player->getWorld()->getNode(GName("AFTER")));
    ASSERT_TRUE(group && after);
    Ref<CameraProbe> inside = MakeNode<CameraProbe>(), behind = MakeNode<CameraProbe>();
    group->children.append(inside.get());
    after->children.append(behind.get());
    group->resolution.setValue(Point2d<float>(3, 2));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_DOUBLE_EQ(3.0 * kSize, inside->pixelWidth);
    EXPECT_DOUBLE_EQ(2.0 * kSize, inside->pixelHeight);
    EXPECT_DOUBLE_EQ(1.0, inside->aspect) << "the picture is not stretched";
    // After the group the frame's camera has the window's size again.
    EXPECT_DOUBLE_EQ(kSize, behind->pixelWidth);
    EXPECT_DOUBLE_EQ(1.0, behind->aspect);
}

TEST_F(AntiAliasGroup, ADepthFormatIsUsedForTheViewTargetAndAnUnknownOneIsSaidOnce)
{
    struct Case {
        const char* parameter;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"depthFormat=D16", 80, nullptr},
        {"depthFormat=D32", 71, nullptr},
        {"depthFormat=NOTHING", -1, "names no depth format"},
    };
    for (const Case& c : cases) {
        WarningLog log;
        std::string world = World("TRUE");
        const std::string at = "GroupAntiAlias { ";
        world.replace(world.find(at), at.size(),
                      at + "parameter \"" + std::string(c.parameter) + "\" ");
        Show(world.c_str(), 3);
        auto* group = static_cast<SnGroupAntiAlias*>(player->getWorld()->getNode(GName("G")));
        ASSERT_NE(nullptr, group);
        ASSERT_NE(nullptr, group->RenderMethod());
        EXPECT_EQ(c.code, group->RenderMethod()->depthTextureFormat) << c.parameter;
        EXPECT_TRUE(group->RenderMethod()->RendersToTexture()) << c.parameter;
        // The smoothed square is drawn with its depth as before.
        EXPECT_EQ(Text(Pixel(32, 32)), "255 255 255") << c.parameter;
        if (c.said) {
            EXPECT_EQ(1u, log.warnings.size()) << log.all();
            EXPECT_TRUE(log.said(c.said)) << log.all();
        } else {
            // A device that cannot draw with the format says so and uses its default.
            EXPECT_TRUE(log.warnings.empty() || log.said("depth format")) << log.all();
        }
    }
}

namespace {

// A grey sphere below saturation in the group, off the origin under a moved, turned and scaled
// parent, then a bare box after the group; `script` may set a stereo mode as the world starts.
std::string SphereWorld(const char* material, const char* resolution, const char* script)
{
    return std::string("#VRML V2.0 utf8\n"
                       "Transform { translation 0.6 0.4 0 rotation 0 0 1 0.5 scale 1.3 1.3 1.3 "
                       "children [ DEF G GroupAntiAlias { resolution ") +
        resolution + " children Shape { appearance Appearance { material Material { " + material +
        " } } geometry Sphere { radius 1 } } } Transform { translation -2 -1.5 0 children Shape { "
        "appearance Appearance { material Material { " +
        material + " } } geometry Box { size 0.6 0.6 0.6 } } } ] }\n" + script;
}

}  // namespace

// Under red-blue stereo each eye draws the group's sphere at the weight a mono frame gives it:
// the eye's channels of the sphere's brightest pixel and the channel sums of the frame are the
// mono frame's, from the first frame when the world starts in stereo, and after stereo is
// switched on and off while it is shown.
TEST_F(AntiAliasGroup, EachStereoEyeDrawsTheGroupAtTheMonoWeight)
{
    struct Sums {
        double channel[3] = {};
    };
    auto sums = [this]() {
        Sums s;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int c = 0; c < 3; ++c)
                    s.channel[c] += Pixel(x, y)[c];
        return s;
    };
    const char* const stereoAtStart =
        "Script { url \"javascript: function initialize() { Browser.setOption('stereoMode', "
        "'RED-BLUE'); }\" }\n";
    struct Case {
        const char* material;
        const char* resolution;
    } cases[] = {{"diffuseColor 0.5 0.5 0.5", "2 2"},
                 {"diffuseColor 0 0 0 emissiveColor 0.3 0.3 0.3", "2 2"},
                 {"diffuseColor 0.5 0.5 0.5", "1 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + ", resolution " + c.resolution);
        Show(SphereWorld(c.material, c.resolution, "").c_str(), 2);
        int bestX = 0, bestY = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Pixel(x, y)[0] > Pixel(bestX, bestY)[0])
                    bestX = x, bestY = y;
        const Rgba mono = Pixel(bestX, bestY);
        const Sums monoSums = sums();
        ASSERT_GT(mono[0], 40);
        ASSERT_LT(mono[0], 200) << "below saturation, where a doubling shows";
        auto expectMono = [&](const std::string& when) {
            SCOPED_TRACE(when);
            const Rgba seen = Pixel(bestX, bestY);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(mono[ch], seen[ch], 8) << "channel " << ch << ": " << Text(seen);
            const Sums s = sums();
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(monoSums.channel[ch], s.channel[ch], 0.1 * monoSums.channel[ch])
                    << "channel " << ch;
        };
        Load(SphereWorld(c.material, c.resolution, stereoAtStart).c_str());
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        for (int frame = 0; frame < 4; ++frame) {
            DrawAsWindow();
            expectMono("stereo from the start, frame " + std::to_string(frame));
        }
        ASSERT_TRUE(player->SetOption("stereoMode", "MONO"));
        DrawAsWindow();
        expectMono("stereo off");
        ASSERT_TRUE(player->SetOption("stereoMode", "RED-BLUE"));
        for (int frame = 0; frame < 2; ++frame) {
            DrawAsWindow();
            expectMono("stereo on again, frame " + std::to_string(frame));
        }
        ASSERT_TRUE(player->SetOption("stereoMode", "MONO"));
    }
}
