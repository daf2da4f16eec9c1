// What a composite texture, a layer or a render-to-texture pass holds stays its own: the world's
// first background, fog, navigation info and viewpoint are the world's, and a light inside a pass
// lights the pass only. The world's shapes stand away from the origin under a moved, turned and
// scaled Transform, with a bare Shape after the node, and later frames are checked too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnSFBool.h"
#include "support/OffscreenPlayer.h"

namespace {

// Viewed from z = 10: the group's origin lands near pixel (44, 44) of the 64 × 64 frame.
constexpr const char* kGroupFrame =
    "Transform { translation 1.5 1.5 0 rotation 0 0 1 0.5 scale 1.2 1.2 1.2 children [\n";

// A sphere lit only by lights, in its own Transform at x = 1.5 of the group (before the node).
constexpr const char* kLitBefore =
    "Transform { translation 1.5 0 0 children Shape { appearance Appearance { material "
    "Material { diffuseColor 1 1 1 } } geometry Sphere { radius 0.5 } } }\n";

// The bare sentinel after the node: a lit box at the group's origin.
constexpr const char* kLitAfter = "Shape { appearance Appearance { material Material { "
                                  "diffuseColor 1 1 1 } } geometry Box { size 0.6 0.6 0.6 } }\n";

class OwnScenes : public ManualClockPlayerTest {
protected:
    void Frame()
    {
        clock.now += 0.25;
        player->OnIdle();
        DrawAsWindow();
    }
    // Loads the world and checks its first frame and the one a second later.
    void Run(const std::string& world, const std::function<void()>& check)
    {
        Load(world.c_str());
        ASSERT_FALSE(HasFatalFailure());
        for (int frame = 0; frame < 5; ++frame) {
            Frame();
            ASSERT_FALSE(HasFatalFailure());
            if (frame == 0 || frame == 4) {
                SCOPED_TRACE(frame == 0 ? "first frame" : "a later frame");
                check();
            }
        }
    }
    // Pixels lit grey or white: a white shape under white light, unfogged.
    int LitGrey()
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba p = Pixel(x, y);
                n += p[0] > 80 && std::abs(p[0] - p[1]) < 25 && std::abs(p[0] - p[2]) < 25;
            }
        return n;
    }
    // Pixels where the given channel is clearly above the other two.
    int Tinted(int channel)
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba p = Pixel(x, y);
                const int c = p[channel], a = p[(channel + 1) % 3], b = p[(channel + 2) % 3];
                n += c > 40 && c > a + 30 && c > b + 30;
            }
        return n;
    }
    // The middle of the sphere before the node, (3.1, 2.4) in the world.
    Rgba Before() { return Pixel(56, 50); }
    bool Black(const Rgba& p) { return p[0] < 12 && p[1] < 12 && p[2] < 12; }
};

}  // namespace

// A composite texture's green sky, blue fog and dark navigation info are the texture's: the
// world keeps its black, unfogged frame and its headlight (its own NavigationInfo comes later).
TEST_F(OwnScenes, ATexturesBindablesLeaveTheWorldAlone)
{
    const auto world = [](bool bindables) {
        return std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 10 }\n") + kGroupFrame +
            kLitBefore +
            "Shape { appearance Appearance { material Material { emissiveColor 1 1 1 } texture "
            "CompositeTexture3D { pixelWidth 16 pixelHeight 16 " +
            (bindables ? "background Background { skyColor 0 1 0 } fog Fog { color 0 0 1 "
                         "visibilityRange 2 } navigationInfo NavigationInfo { headlight FALSE } "
                       : "") +
            "children Shape { geometry Box { } } } } geometry Box { size 0.3 0.3 0.3 } }\n" +
            kLitAfter + "] }\nNavigationInfo { headlight TRUE }\n";
    };
    // The same world with a plain texture scene tells how much of the frame the lit shapes take.
    int plainLit = 0;
    Run(world(false), [&] { plainLit = LitGrey(); });
    ASSERT_GT(plainLit, 40);

    Run(world(true), [&] {
        EXPECT_TRUE(Black(Pixel(1, 1))) << Text(Pixel(1, 1));
        EXPECT_TRUE(Black(Pixel(62, 1))) << Text(Pixel(62, 1));
        EXPECT_GT(Before()[0], 80) << Text(Before());
        EXPECT_NEAR(LitGrey(), plainLit, 4);
    });
    SnSceneInfo* info = player->sceneInfo;
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(nullptr, info->background.getValue());
    EXPECT_EQ(nullptr, info->fog.getValue());
    EXPECT_EQ(nullptr, player->boundBackground.getValue());
    EXPECT_EQ(nullptr, player->boundFog.getValue());
}

// A layer's Background, Fog, NavigationInfo and Viewpoint are not bound for the world, whether
// they come before the world's own or after them.
TEST_F(OwnScenes, ALayersBindablesLeaveTheWorldsAlone)
{
    const std::string bindables = "Background { skyColor 0 1 0 } Fog { color 0 0 1 "
                                  "visibilityRange 2 } NavigationInfo { headlight FALSE } "
                                  "Viewpoint { position 0 0 60 }";
    const std::string scene = std::string(kGroupFrame) + kLitBefore + kLitAfter + "] }\n";
    const std::string own = "Viewpoint { position 0 0 10 }\nNavigationInfo { }\n";
    struct Case {
        const char* name;
        std::string world;
    };
    const Case cases[] = {
        {"X3D Layer first",
         "#X3D V3.0 utf8\nPROFILE Immersive\nLayerSet { order [0 1] layers Layer { children [ " +
             bindables + " ] } }\n" + own + scene},
        {"X3D Layer after the world's",
         "#X3D V3.0 utf8\nPROFILE Immersive\n" + own +
             "LayerSet { order [0 1] layers Layer { children [ " + bindables + " ] } }\n" + scene},
        {"children of a Layer3D",
         "#VRML V2.0 utf8\nLayer3D { size 0.2 0.2 children [ " + bindables + " ] }\n" + own +
             scene},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.world, [&] {
            EXPECT_TRUE(Black(Pixel(62, 1))) << Text(Pixel(62, 1));
            // Seen from the world's viewpoint, lit by its headlight and unfogged.
            EXPECT_GT(Before()[0], 80) << Text(Before());
            EXPECT_EQ(0, Tinted(2));
        });
    }
}

// A layer's fog does not tint the world whose own fog comes first.
TEST_F(OwnScenes, AWorldsFogComingFirstStaysTheWorlds)
{
    Run(std::string("#X3D V3.0 utf8\nPROFILE Immersive\nViewpoint { position 0 0 10 }\n"
                    "Fog { color 1 0 0 visibilityRange 30 }\n") +
            "LayerSet { order [0 1] layers Layer { children Fog { color 0 0 1 visibilityRange 2 "
            "} } }\n" +
            kGroupFrame + kLitBefore + kLitAfter + "] }\n",
        [&] {
            const Rgba p = Before();
            EXPECT_GT(p[0], p[2] + 30) << Text(p);  // reddened by the world's fog
            EXPECT_EQ(0, Tinted(2));
        });
    EXPECT_EQ(player->sceneInfo->fog.getValue(), player->boundFog.getValue());
}

// A PointLight, SpotLight or global DirectionalLight among a pass's children lights what the pass
// draws, not the world: the world's shapes before and after the pass stay dark over the blue sky.
// A carrier showing the picture of a pass at the top of the world shows its box lit red.
TEST_F(OwnScenes, ALightInARenderToTexturePassLightsThePassOnly)
{
    const char* lights[] = {"PointLight { location 0 0 3 }",
                            "SpotLight { location 0 0 3 direction 0 0 -1 cutOffAngle 1.5 }",
                            "DirectionalLight { direction 0 0 -1 global TRUE }"};
    const char* passes[] = {"GroupRenderToTexture", "PostProcessing"};
    for (const char* pass : passes)
        for (const char* light : lights)
            for (bool inGroup : {true, false}) {
                SCOPED_TRACE(std::string(pass) + " with " + light + (inGroup ? " in" : " before") +
                             " the group");
                const std::string node = std::string(pass) +
                    " { outputTexture DEF OUT CompositeTexture3D { pixelWidth 16 pixelHeight 16 } "
                    "children [ " +
                    light +
                    " Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } "
                    "geometry Box { size 1.5 1.5 1.5 } } ] }\n"
                    "Shape { appearance Appearance { material Material { emissiveColor 1 1 1 } "
                    "texture USE OUT } geometry Box { size 1.6 1.6 1.6 } }\n";
                const std::string world =
                    std::string("#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
                                "Background { skyColor 0 0 1 }\nViewpoint { position 0 0 10 }\n") +
                    (inGroup ? "" : node) + kGroupFrame + kLitBefore + (inGroup ? node : "") +
                    kLitAfter + "] }\n";
                Run(world, [&] {
                    EXPECT_TRUE(Black(Before())) << Text(Before());
                    EXPECT_EQ(0, LitGrey());
                    if (!inGroup) {
                        EXPECT_GT(Tinted(0), 8);
                    }
                });
                EXPECT_EQ(0, player->sceneInfo->lights.getNum());
            }
}

// Disabled, a pass is a plain Group: its light is the world's.
TEST_F(OwnScenes, ADisabledPassesLightLightsTheWorld)
{
    Run(std::string("#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
                    "Viewpoint { position 0 0 10 }\n") +
            kGroupFrame + kLitBefore +
            "GroupRenderToTexture { enabled FALSE children PointLight { location 0 0 3 } }\n" +
            kLitAfter + "] }\n",
        [&] { EXPECT_GT(Before()[0], 40) << Text(Before()); });
    EXPECT_EQ(1, player->sceneInfo->lights.getNum());
}

// A Background, Fog, NavigationInfo and Viewpoint among the children of an enabled
// render-to-texture group or PostProcessing are the pass's: the world keeps its own, whether the
// pass comes before them in the file or after them.
TEST_F(OwnScenes, APassesBindablesLeaveTheWorldsAlone)
{
    const std::string bindables = "Background { skyColor 0 1 0 } Fog { color 0 0 1 "
                                  "visibilityRange 2 } NavigationInfo { headlight FALSE } "
                                  "Viewpoint { position 0 0 60 }";
    const std::string scene = std::string(kGroupFrame) + kLitBefore + kLitAfter + "] }\n";
    const std::string own = "Viewpoint { position 0 0 10 }\nNavigationInfo { }\n";
    for (const char* pass : {"GroupRenderToTexture", "PostProcessing"})
        for (bool passFirst : {true, false}) {
            SCOPED_TRACE(std::string(pass) + (passFirst ? " first" : " after the world's"));
            const std::string node = std::string(pass) +
                " { outputTexture CompositeTexture3D { pixelWidth 16 pixelHeight 16 } children "
                "[ " +
                bindables + " ] }\n";
            const std::string world = std::string("#VRML V2.0 utf8\n") + (passFirst ? node : "") +
                own + (passFirst ? "" : node) + scene;
            Run(world, [&] {
                EXPECT_TRUE(Black(Pixel(62, 1))) << Text(Pixel(62, 1));
                // Seen from the world's viewpoint, lit by its headlight and unfogged.
                EXPECT_GT(Before()[0], 80) << Text(Before());
                EXPECT_EQ(0, Tinted(2));
            });
            SnSceneInfo* info = player->sceneInfo;
            ASSERT_NE(nullptr, info);
            EXPECT_EQ(nullptr, info->background.getValue());
            EXPECT_EQ(nullptr, info->fog.getValue());
        }
}

// A pass's light follows the pass's `enabled` as a Script changes it at 0.3 s: switched off, the
// pass is a plain Group and its light lights the world from then on; switched on, the light is
// the pass's from then on. Both states are checked in the frames after the change.
TEST_F(OwnScenes, APassesLightFollowsItsEnabledChangedAtRunTime)
{
    for (const char* pass : {"GroupRenderToTexture", "PostProcessing"})
        for (bool from : {false, true}) {
            SCOPED_TRACE(std::string(pass) + (from ? " switched off" : " switched on"));
            const std::string world =
                std::string("#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
                            "Viewpoint { position 0 0 10 }\n") +
                kGroupFrame + kLitBefore + "DEF P " + pass + " { enabled " +
                (from ? "TRUE" : "FALSE") +
                " outputTexture CompositeTexture3D { pixelWidth 16 pixelHeight 16 } children "
                "PointLight { location 0 0 3 } }\n" +
                kLitAfter +
                "] }\nDEF T TimeSensor { loop TRUE }\n"
                "DEF S Script { directOutput TRUE field SFNode p USE P field SFTime start 0 "
                "field SFBool to " +
                (from ? "FALSE" : "TRUE") +
                " eventIn SFTime tick url \"javascript: function tick(v) { if (start == 0) "
                "start = v; if (v - start >= 0.3 && p.enabled != to) p.enabled = to; }\" }\n"
                "ROUTE T.time TO S.tick\n";
            Load(world.c_str());
            ASSERT_FALSE(HasFatalFailure());
            for (int frame = 0; frame < 6; ++frame) {
                Frame();
                ASSERT_FALSE(HasFatalFailure());
                // Frames are 0.25 s apart: the third frame's tick is the first past 0.3 s.
                const bool lightsTheWorld = frame < 2 ? !from : from;
                SCOPED_TRACE("frame " + std::to_string(frame));
                if (lightsTheWorld)
                    EXPECT_GT(Before()[0], 40) << Text(Before());
                else
                    EXPECT_TRUE(Black(Before())) << Text(Before());
            }
            auto* enabled = dynamic_cast<SnSFBool*>(
                player->getWorld()->getNode(GName("P"))->getField("enabled"));
            ASSERT_NE(nullptr, enabled);
            EXPECT_EQ(!from, enabled->getValue());
        }
}
