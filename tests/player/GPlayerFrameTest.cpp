// Frame drawing on the offscreen device: the clear, the camera on the first viewpoint or the
// default view, the headlight on a lit box, "clear" off, viewports and pixel conversions; the
// render mode by name and the stereo modes this device cannot draw.

#include "player/GPlayer.h"

#include "app/GHostWindow.h"
#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/texture/SnTexture.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"
#include "support/HostWindowDouble.h"
#include "support/MessageLists.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"
#include "view/SnNavigationInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

constexpr int kSize = 64;

class GPlayerFrame : public OffscreenPlayerTest {
protected:
    static bool IsRed(const Rgba& px) { return px[0] > 100 && px[1] < 40 && px[2] < 40; }
};

constexpr const char* kRedBox = "#VRML V2.0 utf8\n"
                                "Shape { appearance Appearance { material Material {"
                                " diffuseColor 1 0 0 } } geometry Box { } }\n";

TEST_F(GPlayerFrame, WithoutAWorldTheFrameIsClearedToTheBackground)
{
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 1, 1));
    EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (Rgba {0, 0, 255, 255}));
    EXPECT_TRUE(player->frame.frameDrawn);
    EXPECT_EQ(1, player->frame.frameCount);
}

TEST_F(GPlayerFrame, TheBoundBackgroundColourClearsTheFrame)
{
    Load("#VRML V2.0 utf8\nBackground { skyColor 0 1 0 }\n");
    EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const Rgba corner = Pixel(0, 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 0);
}

TEST_F(GPlayerFrame, DefaultViewPlacesTheCameraBeforeTheWorldWithADepthRangeFromItsBox)
{
    Load(kRedBox);
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    const GCamera& camera = *player->viewCamera;
    EXPECT_FLOAT_EQ(camera.position.z, 10.0f);
    EXPECT_FLOAT_EQ(camera.position.x, 0.0f);
    EXPECT_GT(camera.zFar, 10.0);
    EXPECT_GT(camera.zNear, 0.0);
    EXPECT_LT(camera.zNear, 1.0);
    EXPECT_EQ(player->viewpointPosition.getValue().z, 10.0f);
}

TEST_F(GPlayerFrame, TheFirstViewpointPlacesTheCamera)
{
    Load("#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\nViewpoint { position 0 0 50 }\n"
         "Shape { geometry Box { } }\n");
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    EXPECT_FLOAT_EQ(player->viewCamera->position.z, 5.0f);
}

TEST_F(GPlayerFrame, RedBoxUnderTheHeadlightAndClearOff)
{
    Load(kRedBox);
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const Rgba centre = Pixel(kSize / 2, kSize / 2);
    ASSERT_TRUE(IsRed(centre)) << centre[0] << " " << centre[1] << " " << centre[2];
    for (const auto& [x, y] :
         {std::pair {0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
        EXPECT_EQ(Pixel(x, y), (Rgba {0, 0, 0, 255})) << x << " " << y;

    // With "clear" off the box stays although the world is gone. A new world switches "clear"
    // on again, so it is switched off after.
    player->frame.clearFrame = false;
    player->SetScene(nullptr, nullptr, false, true);
    EXPECT_TRUE(player->frame.clearFrame);
    player->frame.clearFrame = false;
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(IsRed(Pixel(kSize / 2, kSize / 2)));
}

TEST_F(GPlayerFrame, AZeroSizedRectangleDrawsNothing)
{
    tagRECT empty;
    EXPECT_EQ(0, player->DrawScene(empty, 0));
    EXPECT_TRUE(player->frame.frameDrawn);
    EXPECT_EQ(0, player->frame.frameCount);
    EXPECT_EQ(kSize, player->windowRect.width);
}

TEST_F(GPlayerFrame, ANewRectangleResizesAndPublishesTheSize)
{
    tagRECT wider;
    wider.right = 48;
    wider.bottom = 32;
    EXPECT_EQ(1, player->DrawScene(wider, GPlayer::kDrawNoSwap | GPlayer::kDrawIntoRect));
    EXPECT_EQ(player->windowSize.getValue(), Point2d<float>(48, 32));
    EXPECT_FLOAT_EQ(player->windowAspect.getValue(), 1.5f);
    EXPECT_EQ(player->renderSize.getValue(), Point2d<float>(48, 32));
    int x, y, w, h;
    player->renderState->GetViewport(x, y, w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 32);
}

TEST_F(GPlayerFrame, RelativeViewportAndPixelConversions)
{
    player->Resize(800, 600);
    player->viewportRelative[0] = player->viewportRelative[1] = 0.5f;
    player->viewportRelative[2] = player->viewportRelative[3] = 0.5f;
    player->UpdateRenderViewport();
    EXPECT_EQ(player->viewportRect, GRectInt(400, 300, 400, 300));
    EXPECT_EQ(player->renderSize.getValue(), Point2d<float>(400, 300));

    player->viewportRelative[2] = player->viewportRelative[3] = 0;
    player->UpdateRenderViewport();
    Point3<float> out;
    player->Screen2Pixel(Point3<float>(-1, -1, 0), out);
    EXPECT_FLOAT_EQ(out.x, 0);
    EXPECT_FLOAT_EQ(out.y, 599);
    player->Screen2Pixel(Point3<float>(1, 1, 0), out);
    EXPECT_FLOAT_EQ(out.x, 799);
    EXPECT_FLOAT_EQ(out.y, 0);
    Point3<float> back;
    player->Pixel2Screen(out, back, 0.5f);
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 1);
    EXPECT_FLOAT_EQ(back.z, 0.5f);
}

TEST_F(GPlayerFrame, FrameStatisticsFillTheRingOnTheFirstFrame)
{
    Load(kRedBox);
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    EXPECT_EQ(2, player->frame.frameCount);
    EXPECT_GE(player->frame.averageFrameTime, 0.0f);
    EXPECT_LE(player->frame.minFrameTime, player->frame.maxFrameTime);
}

TEST_F(GPlayerFrame, RenderModeByNameInAnyCase)
{
    for (const char* name : {"HiddenLine", "hiddenline", "HIDDENLINE"}) {
        EXPECT_EQ(9, player->SetRenderMode(name)) << name;
        EXPECT_EQ(9, int(player->renderState->renderMode)) << name;
    }
    EXPECT_TRUE(player->SetOption("renderMode", "Transparent"));
    EXPECT_FLOAT_EQ(0.5f, player->renderState->globalAlpha);
    EXPECT_EQ(1, player->transparencyQuality);
    GString answer;
    EXPECT_TRUE(player->GetOption("renderMode", answer));
    EXPECT_STREQ("Transparent", answer.getString());
    EXPECT_EQ(6, player->SetRenderMode("Gouraud"));
    EXPECT_FLOAT_EQ(1.0f, player->renderState->globalAlpha);
    EXPECT_EQ(1, player->transparencyQuality);
    EXPECT_EQ(-1, player->SetRenderMode("Cartoon"));
}

TEST_F(GPlayerFrame, SolidAndHiddenLineModesDrawWithTheirEdgeMethod)
{
    // A red box: in hidden-line mode white edges over black faces, background around.
    Load("#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor "
         "1 0 0 } } geometry Box { size 1 1 1 } }\n");
    player->SetRenderMode("Solid");
    GRenderMethodSolidEdges* solid = player->solidEdgesRenderMethod;
    ASSERT_NE(nullptr, solid);
    EXPECT_EQ(GRenderMethodSolidEdges::FACES_WITH_EDGES, solid->variant);
    // The same mode again keeps the method and the attribute words.
    player->renderState->edges.flags |= RenderFlags::LOCAL_COLORS;
    player->clearRedraw();
    player->SetRenderMode("solid");
    EXPECT_EQ(solid, player->solidEdgesRenderMethod);
    EXPECT_TRUE(player->renderState->edges.flags & RenderFlags::LOCAL_COLORS);
    EXPECT_TRUE(player->getRedraw());

    player->SetRenderMode("HiddenLine");
    ASSERT_NE(nullptr, player->solidEdgesRenderMethod);
    EXPECT_EQ(GRenderMethodSolidEdges::HIDDEN_LINE, player->solidEdgesRenderMethod->variant);
    const GRenderState& rs = *player->renderState;
    EXPECT_EQ(0u,
              rs.faceFlags &
                  (RenderFlags::OWN_COLOR | RenderFlags::LOCAL_COLORS | RenderFlags::TEXTURED));
    EXPECT_FLOAT_EQ(0.0f, rs.faceColor.r);
    EXPECT_FLOAT_EQ(1.0f, rs.edgeColor.r);
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    const Rgba centre = Pixel(kSize / 2, kSize / 2);
    EXPECT_LT(centre[0], 40) << "faces are drawn black";
    EXPECT_LT(centre[1], 40);

    // A new world draws in Gouraud mode again, without the edge method.
    Load(kRedBox);
    EXPECT_EQ(nullptr, player->solidEdgesRenderMethod);
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    EXPECT_GT(Pixel(kSize / 2, kSize / 2)[0], 100);
}

TEST_F(GPlayerFrame, TexturingSwitchesTheTextureBitOfTheAttributeWords)
{
    EXPECT_TRUE(player->SetOption("texturing", "TRUE"));
    const GRenderState& rs = *player->renderState;
    EXPECT_TRUE(rs.faceFlags & RenderFlags::TEXTURED);
    EXPECT_TRUE(rs.vertices.flags & RenderFlags::TEXTURED);
    // Edges drawn together with faces stay untextured.
    EXPECT_FALSE(rs.edges.flags & RenderFlags::TEXTURED);
    EXPECT_TRUE(player->SetOption("texturing", "TRUE"));
    GString answer;
    EXPECT_TRUE(player->GetOption("texturing", answer));
    EXPECT_STREQ("TRUE", answer.getString());
    EXPECT_FALSE(player->SetOption("texturing", "FALSE"));
    EXPECT_FALSE(rs.faceFlags & RenderFlags::TEXTURED);
}

TEST_F(GPlayerFrame, DegradeModeKeepsTheLowerRenderModeAndAppliesOnce)
{
    player->SetRenderMode(0);
    player->degradeRenderMode = 1;
    EXPECT_TRUE(player->SetOption("degrade", "TRUE"));
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    EXPECT_TRUE(player->degradeActive);
    EXPECT_EQ(0, int(player->renderState->renderMode));
    // Active from now on: a new render mode is not undone by the next frame.
    player->SetRenderMode(6);
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    EXPECT_EQ(6, int(player->renderState->renderMode));
}

TEST_F(GPlayerFrame, CapabilitiesComeFromTheRenderStateAndTheDevice)
{
    EXPECT_EQ(1, player->GetCap(0));
    EXPECT_EQ(0, player->GetCap(1));
    EXPECT_EQ(player->renderState->maxLights, player->GetCap(11));
    EXPECT_EQ(1, player->GetCap(19));
    EXPECT_EQ(player->renderDevice->GetZBits(), player->GetCap(30));
    EXPECT_GE(player->GetCap(31), 24);
    EXPECT_EQ(7, player->SetStereoProjectionMode(7));
    EXPECT_EQ(7, player->GetStereoProjectionMode());
    EXPECT_FALSE(player->SupportStereoMode(0));
    EXPECT_TRUE(player->SupportStereoMode(5));
    EXPECT_FALSE(player->SupportStereoMode(2));

    // The texture sizes the render state accepts: the device's and the current limits.
    int deviceWidth = 0, deviceHeight = 0, width = 0, height = 0;
    player->renderState->GetTextureMaxSize(deviceWidth, deviceHeight);
    player->renderState->GetTextureCurrentMaxSize(width, height);
    EXPECT_GT(deviceWidth, 0);
    EXPECT_EQ(deviceWidth, player->GetCap(8));
    EXPECT_EQ(deviceHeight, player->GetCap(9));
    EXPECT_EQ(width, player->GetCap(22));
    EXPECT_EQ(height, player->GetCap(23));

    GPlayer idle;
    EXPECT_EQ(-1, idle.GetCap(19));
    EXPECT_EQ(3, idle.GetStereoProjectionMode());
    EXPECT_EQ(3, idle.SetStereoProjectionMode(1));

    // Query-only options about the device.
    GString answer;
    EXPECT_TRUE(player->GetOption("driver", answer));
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_FALSE(idle.GetOption("driver", answer));
}

TEST_F(GPlayerFrame, FocalDistanceMovesTheViewCamerasTargetAlongItsView)
{
    GCamera& camera = *player->viewCamera;
    camera.position = Point3<float>(0, 0, 2);
    camera.target = Point3<float>(0, 0, 0);
    EXPECT_FLOAT_EQ(2.0f, player->GetStereoFocalDistance());
    player->clearRedraw();
    EXPECT_FLOAT_EQ(5.0f, player->SetStereoFocalDistance(5));
    EXPECT_TRUE(player->getRedraw());
    EXPECT_FLOAT_EQ(-3.0f, camera.target.z);
    // 0 leaves the target where it is.
    EXPECT_FLOAT_EQ(5.0f, player->SetStereoFocalDistance(0));
    EXPECT_TRUE(player->SetOption("stereoFocalDistance", "3"));
    GString answer;
    EXPECT_TRUE(player->GetOption("stereoFocalDistance", answer));
    EXPECT_STREQ("3", answer.getString());
}

TEST_F(GPlayerFrame, EachWorldStartsWithTheDefaultOrTheUsersEyeSeparation)
{
    player->SetStereoSeparation(0.3f);
    player->SetStereoVertSeparation(0.3f);
    Load(kRedBox);
    EXPECT_FLOAT_EQ(0.06f, player->stereoSeparation);
    EXPECT_FLOAT_EQ(0.0f, player->stereoVertSeparation);
    host.reals["General.stereoSeparation"] = 0.1;
    host.reals["General.stereoVertSeparation"] = 0.02;
    Load(kRedBox);
    EXPECT_FLOAT_EQ(0.1f, player->stereoSeparation);
    EXPECT_FLOAT_EQ(0.1f, float(player->viewCamera->eyeDistance));
    EXPECT_FLOAT_EQ(0.02f, player->stereoVertSeparation);
}

TEST_F(GPlayerFrame, RedBlueStereoDrawsTheLeftEyeInRedAndTheRightInGreenAndBlue)
{
    Load("#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor "
         "1 1 1 } } geometry Box { size 1 1 1 } }\n");
    EXPECT_TRUE(player->SupportStereoMode(5));
    EXPECT_TRUE(player->SetOption("stereoMode", "RED-BLUE"));
    ASSERT_NE(nullptr, player->stereoRenderMethod);
    EXPECT_EQ(2, player->stereoRenderMethod->GetNumPathes());
    EXPECT_TRUE(player->stereo);
    GString answer;
    EXPECT_TRUE(player->GetOption("stereoMode", answer));
    EXPECT_STREQ("RED-BLUE", answer.getString());
    EXPECT_TRUE(player->GetOption("stereoNumViews", answer));
    EXPECT_STREQ("2", answer.getString());

    // A white box: the left eye writes red, the right eye green and blue, both see the centre.
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    const Rgba centre = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(centre[0], 100);
    EXPECT_GT(centre[1], 100);
    EXPECT_GT(centre[2], 100);
    EXPECT_EQ(15u, player->renderState->colorWriteMask) << "the mask is restored";

    // A left filter of pure red and a right one of pure blue leave green unwritten.
    EXPECT_TRUE(player->SetOption("stereoRightColor", "0 0 1"));
    EXPECT_TRUE(player->GetOption("stereoLeftColor", answer));
    EXPECT_STREQ("1 0 0", answer.getString());
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    const Rgba filtered = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(filtered[0], 100);
    EXPECT_LT(filtered[1], 10);
    EXPECT_GT(filtered[2], 100);
    // "stereoUpdate" presents the method's views again without drawing the world.
    EXPECT_TRUE(player->SetOption("stereoUpdate", ""));
    EXPECT_EQ(15u, player->renderState->colorWriteMask);

    // Mono again: the method goes and a frame draws in every channel.
    EXPECT_TRUE(player->SetStereoMode(0));
    EXPECT_EQ(nullptr, player->stereoRenderMethod);
    EXPECT_FALSE(player->stereo);
    EXPECT_FALSE(player->SetOption("stereoRightColor", "0 0 1"));
    EXPECT_FALSE(player->SetOption("stereoUpdate", ""));
}

TEST_F(GPlayerFrame, StereoModesThisDeviceCannotDrawAreRefusedWithAWarning)
{
    WarningList reporter;
    player->setHostReporter(&reporter);
    player->SetHostWindow(nullptr);
    EXPECT_FALSE(player->SetStereoMode(3));
    ASSERT_EQ(1u, reporter.warnings.size());
    EXPECT_EQ("Stereo Mode not supported: SPLIT-HORIZONTAL\n", reporter.warnings[0]);
    EXPECT_EQ(0, player->stereoMode);
    // Through the option the name is found, the refusal warns and the option still answers.
    EXPECT_TRUE(player->SetOption("stereoMode", "QUAD"));
    EXPECT_EQ(2u, reporter.warnings.size());
    EXPECT_FALSE(player->SetOption("stereoMode", "NO-SUCH-MODE"));
    GString answer;
    EXPECT_TRUE(player->GetOption("stereoMode", answer));
    EXPECT_STREQ("MONO", answer.getString());
    // Switching stereo on in mono mode leaves it off again; the mono mode itself is accepted.
    player->stereo = false;
    EXPECT_TRUE(player->SetStereo(true));
    EXPECT_FALSE(player->stereo);
    EXPECT_EQ(5, GPlayer::StereoModeLookup("RED-BLUE"));
    EXPECT_EQ(3, GPlayer::StereoModeLookup("SIDE-BY-SIDE"));
    EXPECT_EQ(-1, GPlayer::StereoModeLookup("red-blue"));
    EXPECT_STREQ("SEEFRONT", GPlayer::StereoModeName(24));
    player->setHostReporter(nullptr);
}

TEST_F(GPlayerFrame, WindowMovesReachTheStereoMethodWhichAsksForFramesWhileItFlips)
{
    Load("#VRML V2.0 utf8\nShape { geometry Box { } }\n");
    // Without a stereo method a move changes nothing.
    player->OnMove(tagRECT {3, 4, 67, 68});
    ASSERT_TRUE(player->SetStereoMode(5));
    GRenderMethodStereo* method = player->stereoRenderMethod;
    ASSERT_NE(nullptr, method);
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    EXPECT_FALSE(method->OnIdle()) << "a still red-blue picture is drawn once";

    // The window's place on the screen reaches the method, which asks for a frame.
    player->OnMove(tagRECT {11, 7, 75, 71});
    EXPECT_TRUE(method->windowPosition == GRectInt(11, 7, 64, 64));
    EXPECT_TRUE(method->masksNeedInit);
    EXPECT_TRUE(player->OnIdle());
    ASSERT_EQ(1, player->DrawScene(rect, 0));
    EXPECT_FALSE(method->OnIdle());
    EXPECT_FALSE(player->getRedraw());

    // Eyes in turn need frame after frame, however often one is drawn.
    method->SetStereoMode(*player->renderState, GRenderMethodStereo::kFlip);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, player->DrawScene(rect, 0));
        EXPECT_FALSE(player->getRedraw());
        EXPECT_TRUE(player->OnIdle()) << i;
    }
}

}  // namespace

// Fog is put into the render state at the start of the frame after binding, its distances
// carried into the bound viewpoint's frame.
TEST_F(GPlayerFrame, FogRangesTypesAndTheViewpointScale)
{
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    struct Case {
        const char* world;
        bool on;
        float end;
        GLenum mode;
    };
    const Case cases[] = {
        {"Fog { visibilityRange 0 }", false, 0, 0},
        {"Fog { fogType \"LINEAR\" visibilityRange 10 }", true, 10, GL_LINEAR},
        {"Fog { fogType \"EXPONENTIAL\" visibilityRange 10 }", true, 10, GL_EXP},
        {"Transform { scale 2 2 2 children Viewpoint { } }\n"
         "Fog { visibilityRange 10 }",
         true, 20, GL_LINEAR},
    };
    for (const Case& c : cases) {
        Load((std::string("#VRML V2.0 utf8\n") + c.world + "\n").c_str());
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap)) << c.world;
        EXPECT_EQ(c.on, gl->fogOn) << c.world;
        if (!c.on)
            continue;
        EXPECT_FLOAT_EQ(c.end, gl->fogEnd) << c.world;
        EXPECT_FLOAT_EQ(0.1f, gl->fogDensity) << c.world;
        EXPECT_EQ(c.mode, gl->fogMode) << c.world;
    }
}

TEST_F(GPlayerFrame, AnUnknownFogTypeFallsBackToLinearWithAWarning)
{
    WarningList reporter;
    player->setHostReporter(&reporter);
    player->SetHostWindow(nullptr);
    Load("#VRML V2.0 utf8\nFog { fogType \"Linear\" visibilityRange 10 }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    EXPECT_TRUE(gl->fogOn);
    EXPECT_EQ(GLenum(GL_LINEAR), gl->fogMode);
    bool warned = false;
    for (const std::string& w : reporter.warnings)
        warned = warned || w.find("Linear") != std::string::npos;
    EXPECT_TRUE(warned);
    player->setHostReporter(nullptr);
}

TEST_F(GPlayerFrame, AFarRedBoxFadesToTheFogColour)
{
    Load("#VRML V2.0 utf8\nViewpoint { position 0 0 30 }\n"
         "Fog { color 0 1 0 visibilityRange 20 }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
         " geometry Box { } }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const Rgba centre = Pixel(kSize / 2, kSize / 2);
    EXPECT_LT(centre[0], 40) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_GT(centre[1], 200) << centre[0] << " " << centre[1] << " " << centre[2];
}

// The sky cap runs from its first colour at the zenith to the second at the horizon; below the
// horizon the clear colour (the last sky colour) shows.
TEST_F(GPlayerFrame, SkyCapLookingUpAndDown)
{
    const char* sky = "Background { skyColor [ 0 0 1, 1 0 0 ] skyAngle [ 1.5708 ] }\n";
    for (const auto& [orientation, expected] :
         {std::pair {"1 0 0 1.5708", Rgba {0, 0, 255, 255}}, {"1 0 0 -1.5708", {255, 0, 0, 255}}}) {
        Load((std::string("#VRML V2.0 utf8\nViewpoint { orientation ") + orientation + " }\n" + sky)
                 .c_str());
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        // The colours blend across a band; the centre lies close to the pole's colour.
        const Rgba centre = Pixel(kSize / 2, kSize / 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(expected[i], centre[i], 8) << orientation << " channel " << i;
    }
}

// The caps are drawn behind the world: a box in front of the sky stays red.
TEST_F(GPlayerFrame, TheSkyLiesBehindTheWorld)
{
    Load("#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\n"
         "Background { skyColor [ 0 0 1, 0 1 0 ] skyAngle [ 3.1416 ] }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
         " geometry Box { } }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const Rgba centre = Pixel(kSize / 2, kSize / 2);
    EXPECT_TRUE(IsRed(centre)) << centre[0] << " " << centre[1] << " " << centre[2];
    const Rgba corner = Pixel(0, 0);
    EXPECT_LT(corner[0], 40) << corner[0] << " " << corner[1] << " " << corner[2];
}

TEST_F(GPlayerFrame, NavigationInfoDefaultsTypesAndHeadlight)
{
    Load("#VRML V2.0 utf8\nNavigationInfo { }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_FLOAT_EQ(0.25f, player->collisionDistance);
    EXPECT_FLOAT_EQ(1.6f, player->avatarHeight);
    EXPECT_FLOAT_EQ(0.75f, player->stepHeight);
    EXPECT_FLOAT_EQ(0.125f, player->visibilityLimitNear);
    ASSERT_NE(nullptr, player->navigation);
    EXPECT_EQ(player->navigation->LookupNavigationMode("walk"),
              int(player->navigation->getNavigationMode()));
    EXPECT_TRUE(player->navigation->GetAllowAnyNavigation());

    Load("#VRML V2.0 utf8\nNavigationInfo { type [ \"FLY\", \"any\" ] avatarSize [ 0.5 ] }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(player->navigation->LookupNavigationMode("fly"),
              int(player->navigation->getNavigationMode()));
    EXPECT_TRUE(player->navigation->GetAllowAnyNavigation());
    EXPECT_FLOAT_EQ(0.5f, player->collisionDistance);
    EXPECT_FLOAT_EQ(0.25f, player->visibilityLimitNear);

    // Without the headlight the lit box stays dark in the next frame.
    Load((std::string("#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n") + (kRedBox + 16))
             .c_str());
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_FALSE(IsRed(Pixel(kSize / 2, kSize / 2)));
    EXPECT_FALSE(player->headlight);
}

// The bound NavigationInfo's headlight is the player's: a change of the field reaches the next
// frame and asks once for a repaint, applying the same value again asks for none, and the next
// world starts with the headlight on.
TEST_F(GPlayerFrame, TheHeadlightFollowsTheBoundNavigationInfo)
{
    Load((std::string("#VRML V2.0 utf8\nDEF N NavigationInfo { headlight FALSE }\n") +
          (kRedBox + 16))
             .c_str());
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_FALSE(player->headlight);
    EXPECT_FALSE(IsRed(Pixel(kSize / 2, kSize / 2)));
    auto* info = static_cast<SnNavigationInfo*>(player->getWorld()->getNode(GName("N")));
    ASSERT_NE(nullptr, info);

    int redraws = host.redraws;
    info->Apply(player);
    EXPECT_EQ(redraws, host.redraws);  // unchanged: no repaint asked for

    info->headlight.setValue(true);
    EXPECT_FALSE(player->headlight);  // not before the next frame
    redraws = host.redraws;
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(player->headlight);
    EXPECT_EQ(redraws + 1, host.redraws);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(IsRed(Pixel(kSize / 2, kSize / 2)));

    info->headlight.setValue(false);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_FALSE(player->headlight);
    Load(kRedBox);  // a world without NavigationInfo
    EXPECT_TRUE(player->headlight);
}

// The walking speed reaches the navigation (a negative one keeps the last); six avatar values
// fix the examine centre unless a Camera node drives the navigation.
TEST_F(GPlayerFrame, NavigationInfoSpeedAndExamineCentre)
{
    CNavigation* navigation = player->navigation;
    ASSERT_NE(nullptr, navigation);
    const struct {
        const char* fields;
        bool cameraBound;
        float walkSpeed;
        bool centreFixed;
    } cases[] = {
        {"", false, 1, false},
        {"speed 2.5", false, 2.5f, false},
        {"speed -1", false, 2.5f, false},
        {"speed 0 avatarSize [ 0.25 1.6 0.75 1 2 3 ]", false, 0, true},
        {"avatarSize [ 0.25 1.6 0.75 1 2 ]", false, 1, false},
        {"avatarSize [ 0.25 1.6 0.75 1 2 3 ]", true, 1, false},
    };
    for (const auto& c : cases) {
        navigation->examineCenterFixed = !c.centreFixed;
        Load((std::string("#VRML V2.0 utf8\nNavigationInfo { ") + c.fields + " }\n").c_str());
        // A new world unbinds every Camera node: the flag is set once the world is in, and the
        // bound NavigationInfo applied again under it.
        if (c.cameraBound) {
            navigation->cameraBound = true;
            navigation->examineCenterFixed = false;
            auto* info = dynamic_cast<SnNavigationInfo*>(player->boundNavigationInfo.getValue());
            ASSERT_NE(nullptr, info);
            info->Apply(player);
        }
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap)) << c.fields;
        EXPECT_FLOAT_EQ(c.walkSpeed, navigation->walkSpeed) << c.fields;
        EXPECT_FLOAT_EQ(c.walkSpeed * navigation->fastFactor, navigation->translationSpeed)
            << c.fields;
        EXPECT_EQ(c.centreFixed, navigation->examineCenterFixed) << c.fields;
        if (!c.centreFixed)
            continue;
        EXPECT_EQ(Point3<float>(1, 2, 3), navigation->examineCenter) << c.fields;
        ASSERT_NE(nullptr, player->viewCamera);
        EXPECT_TRUE(player->viewCamera->useCenter) << c.fields;
        EXPECT_EQ(Point3<float>(1, 2, 3), player->viewCamera->center) << c.fields;
    }
    navigation->cameraBound = false;
}

// At rest a frame takes in at most ten scene files; the rest wait for the next frame, which the
// full frame asks for.
TEST_F(GPlayerFrame, AFrameTakesInAtMostTenSceneFiles)
{
    std::string world = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 12; ++i) {
        const std::string part = dir + "/part" + std::to_string(i) + ".wrl";
        FILE* f = std::fopen(part.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("#VRML V2.0 utf8\nGroup { }\n", f);
        std::fclose(f);
        world += "DEF I" + std::to_string(i) + " Inline { url \"" + part + "\" }\n";
    }
    player->loads.backgroundLoading = false;
    player->world.preloadLevel = 0;
    // At rest ten files a frame; while the user moves five, so that moving stays smooth.
    const struct {
        bool navigating;
        int afterFrames[3];
    } cases[] = {{false, {10, 12, 12}}, {true, {5, 10, 12}}};
    for (const auto& c : cases) {
        Load(world.c_str());
        auto loaded = [&] {
            int n = 0;
            for (int i = 0; i < 12; ++i) {
                SnNode* node =
                    player->getWorld()->getNode(GName(("I" + std::to_string(i)).c_str()));
                n += node && static_cast<SnSFBool*>(node->getField("isLoaded"))->getValue();
            }
            return n;
        };
        ASSERT_EQ(0, loaded());
        player->isNavigating.setValue(c.navigating);
        player->clearRedraw();
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
            EXPECT_EQ(c.afterFrames[frame], loaded()) << c.navigating << " frame " << frame;
            if (frame == 0) {
                EXPECT_TRUE(player->getRedraw());
            }
        }
        player->isNavigating.setValue(false);
    }
}

// The texture upload switches and the size limit reach the render state; a navigating user
// gets fewer texture definitions per frame.
TEST_F(GPlayerFrame, TextureSwitchesSizeLimitAndTheNavigatingLoadLimit)
{
    GRenderState& rs = *player->renderState;
    const struct {
        const char* name;
        bool GRenderState::*flag;
    } switches[] = {{"compressedTextures", &GRenderState::compressedTextures},
                    {"texture16Bit", &GRenderState::texture16Bit},
                    {"autoMipMap", &GRenderState::autoMipMap}};
    for (const auto& s : switches) {
        for (bool on : {true, false}) {
            EXPECT_TRUE(player->SetOption(s.name, on ? "TRUE" : "FALSE")) << s.name;
            EXPECT_EQ(rs.*s.flag, on) << s.name;
            GString answer;
            EXPECT_TRUE(player->GetOption(s.name, answer)) << s.name;
            EXPECT_STREQ(answer.c_str(), on ? "TRUE" : "FALSE") << s.name;
        }
    }

    // 300 becomes exponent 9: textures up to 256 pixels a side.
    EXPECT_TRUE(player->SetOption("maxTextureSize", "300"));
    int w = 0, h = 0;
    rs.GetTextureCurrentMaxSize(w, h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    GString size;
    EXPECT_TRUE(player->GetOption("maxTextureSize", size));
    EXPECT_STREQ(size.c_str(), "256");

    Show("#VRML V2.0 utf8\nShape { geometry Box {} }", 2);
    EXPECT_EQ(player->textureLoadLimit, 10);
    player->isNavigating.setValue(true);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(player->textureLoadLimit, 5);
    player->isNavigating.setValue(false);
}

// With "textureManager" on, the clean-up of every 1024th frame gives back the device storage of
// the textures that no frame drew since the clean-up before; off (the start) they stay.
TEST_F(GPlayerFrame, TheTextureManagerReleasesTexturesOfShapesNoLongerDrawn)
{
    GString answer;
    EXPECT_TRUE(player->GetOption("textureManager", answer));
    EXPECT_STREQ(answer.c_str(), "FALSE");
    const char* world =
        "#VRML V2.0 utf8\n"
        "DEF S Switch { whichChoice 0 choice Shape { appearance Appearance { texture DEF HIDDEN "
        "PixelTexture { image 1 1 3 0xFF0000 } } geometry Box { } } }\n"
        "Shape { appearance Appearance { texture DEF SHOWN PixelTexture { image 1 1 3 0x00FF00 } "
        "} geometry Sphere { } }\n";
    for (bool manager : {false, true}) {
        EXPECT_TRUE(player->SetOption("textureManager", manager ? "TRUE" : "FALSE"));
        EXPECT_EQ(player->renderState->keepUnrenderedTextures, !manager);
        Show(world, 2);
        auto texture = [&](const char* name) {
            auto* node = dynamic_cast<SnTexture*>(player->getWorld()->getNode(GName(name)));
            return node ? node->getTexture() : nullptr;
        };
        ASSERT_TRUE(texture("HIDDEN") && texture("HIDDEN")->Ok());
        ASSERT_TRUE(texture("SHOWN") && texture("SHOWN")->Ok());
        SnField* choice = player->getWorld()->getNode(GName("S"))->getField("whichChoice");
        choice->set("-1");
        choice->OnChanged();
        // The first clean-up finds both drawn since the textures were made; by the second only
        // the sphere's was drawn again.
        for (int cleanUp : {1024, 2048}) {
            player->frame.frameCount = cleanUp - 1;
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        }
        EXPECT_EQ(texture("HIDDEN")->Ok(), !manager) << manager;
        EXPECT_TRUE(texture("SHOWN")->Ok()) << manager;
        EXPECT_TRUE(player->GetOption("textureManager", answer));
        EXPECT_STREQ(answer.c_str(), manager ? "TRUE" : "FALSE");
    }
}

// While a worker parses an Inline's file every frame still counts it as a running load, so a
// caller that waits for quiet frames (the probe's snap, the window's redraws) never stops early.
TEST_F(GPlayerFrame, AnInlineBeingParsedKeepsEveryFrameWaiting)
{
    const std::string part = dir + "/big.wrl";
    FILE* f = std::fopen(part.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("#VRML V2.0 utf8\n", f);
    for (int i = 0; i < 20000; ++i)
        std::fputs("Transform { translation 1 2 3 children Shape { geometry Box {} } }\n", f);
    std::fclose(f);
    player->StartLoaderPool();
    ASSERT_TRUE(player->LoadsInBackground());
    Load(("#VRML V2.0 utf8\nDEF I Inline { url \"" + part + "\" }\n").c_str());
    SnNode* node = player->getWorld()->getNode(GName("I"));
    ASSERT_NE(nullptr, node);
    auto loaded = [&] { return static_cast<SnSFBool*>(node->getField("isLoaded"))->getValue(); };
    int quietFrames = 0, frames = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded() && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        ++frames;
        if (!loaded() && player->pendingLoadsLastFrame == 0)
            ++quietFrames;
        player->OnIdle();
        std::this_thread::yield();
    }
    ASSERT_TRUE(loaded());
    EXPECT_GT(frames, 1);
    EXPECT_EQ(0, quietFrames);
}

// The depth range is measured again before every frame from what the world shows then: content
// moved, revealed or added after loading stays in front of the far plane, and the depth
// precision follows the nearest part of the box.
TEST_F(GPlayerFrame, TheDepthRangeFollowsTheWorldAsItIsBeforeEachFrame)
{
    const struct {
        const char* what;
        const char* world;
        void (*change)(SnScene& world);
        double farAtLeast;
    } cases[] = {
        {"a box moved to z = -100",
         "DEF T Transform { children Shape { appearance Appearance { material Material "
         "{ diffuseColor 1 0 0 } } geometry Box { size 20 20 20 } } }",
         [](SnScene& world) {
             static_cast<SnSFVec3f*>(world.getNode(GName("T"))->getField("translation"))
                 ->setValue(Point3<float>(0, 0, -100));
         },
         121},
        {"a far choice a Switch reveals",
         "Transform { translation 0 5 0 children Shape { geometry Box { } } }\n"
         "DEF S Switch { whichChoice -1 choice Transform { translation 0 0 -200 "
         "children Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } "
         "geometry Box { size 40 40 40 } } } }",
         [](SnScene& world) {
             static_cast<SnSFInt32*>(world.getNode(GName("S"))->getField("whichChoice"))
                 ->setValue(0);
         },
         211},
    };
    for (const auto& c : cases) {
        Load((std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 30 }\n") + c.world).c_str());
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap)) << c.what;
        c.change(*player->getWorld());
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap)) << c.what;
        EXPECT_GE(player->globalCamera->zFar, c.farAtLeast) << c.what;
        EXPECT_GT(player->globalCamera->zNear, 0.0) << c.what;
        EXPECT_LT(player->globalCamera->zNear, player->globalCamera->zFar) << c.what;
        // The red box far away is drawn, not cut off.
        EXPECT_TRUE(IsRed(Pixel(kSize / 2, kSize / 2))) << c.what;
    }
}

TEST_F(GPlayerFrame, AnEmptyWorldKeepsTheViewpointsDepthRange)
{
    Load("#VRML V2.0 utf8\nViewpoint { position 0 0 10 }\nDEF G Group { }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(player->globalCamera->zFar, player->viewCamera->zFar);
    EXPECT_EQ(player->globalCamera->zNear, player->viewCamera->zNear);
}

// The option reaches the frame's traversal, which the primitives tessellate by.
TEST_F(GPlayerFrame, PrimitiveTessellationSetsTheSpheresFaceCount)
{
    std::vector<int> faces;
    for (const char* steps : {"8", "32"}) {
        ASSERT_TRUE(player->SetOption("primitiveTessellation", steps));
        Show("#VRML V2.0 utf8\nShape { geometry DEF S Sphere { } }\n");
        auto* sphere = dynamic_cast<SnGeometryNode*>(player->getWorld()->getNode(GName("S")));
        ASSERT_NE(nullptr, sphere);
        ASSERT_NE(nullptr, sphere->getShell()) << steps;
        faces.push_back(sphere->getShell()->GetFaceCount());
    }
    EXPECT_LT(4 * faces[0], faces[1] + 1) << faces[0] << " " << faces[1];
}

// The Browser's view fields carry the bound viewpoint's position and orientation after a frame.
TEST_F(GPlayerFrame, TheViewpointsOrientationIsPublishedWithItsPosition)
{
    Load("#VRML V2.0 utf8\nViewpoint { position 1 2 10 orientation 0 1 0 0.5 }\n"
         "Shape { geometry Box { } }\n");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const Point3<float> position = player->viewpointPosition.getValue();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.z, 10.0f);
    const Rotation r = player->viewpointOrientation.getValue();
    EXPECT_NEAR(r.y * r.angle, 0.5f, 1e-4f) << r.x << " " << r.y << " " << r.z << " " << r.angle;
    EXPECT_NEAR(r.x * r.angle, 0.0f, 1e-4f);
}

// Until the first frame is shown the view goes out on every frame, the orientation with the
// position; once shown, a resting view is not sent again.
TEST_F(GPlayerFrame, TheViewGoesOutEveryFrameUntilTheFirstIsShown)
{
    Load("#VRML V2.0 utf8\nViewpoint { position 1 2 10 orientation 0 1 0 0.5 }\n");
    struct Count : SnConnectionBase {
        int& n;
        explicit Count(int& c) : n(c) { }
        int OnTrigger(SnField*) override { return ++n; }
        using SnConnectionBase::OnTrigger;
    };
    int positions = 0, orientations = 0;
    player->viewpointPosition.addConnection(new Count(positions), false);
    player->viewpointOrientation.addConnection(new Count(orientations), false);
    player->world.firstFramePending = true;
    int sent = 0;
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        EXPECT_GT(orientations, sent) << frame;
        EXPECT_EQ(positions, orientations) << frame;
        sent = orientations;
    }
    player->world.firstFramePending = false;
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(sent, orientations);
    EXPECT_EQ(sent, positions);
    const Rotation r = player->viewpointOrientation.getValue();
    EXPECT_NEAR(r.y * r.angle, 0.5f, 1e-4f);
}

// A world opened by a path relative to the working folder is named by its absolute file: URL,
// so the names inside it resolve against its own folder.
TEST_F(GPlayerFrame, AWorldOpenedByARelativePathResolvesItsInlinesAgainstItsFolder)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/a/b");
    const auto write = [](const std::string& path, const char* text) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(text, f);
        std::fclose(f);
    };
    write(dir + "/a/b/w.wrl",
          "#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\nInline { url \"../b/in.wrl\" }\n");
    write(dir + "/a/b/in.wrl", kRedBox);
    player->loads.backgroundLoading = false;
    const fs::path before = fs::current_path();
    for (const char* path : {"b/w.wrl", "./b/w.wrl", "../a/b/w.wrl", "b/../b/w.wrl"}) {
        fs::current_path(dir + "/a");
        const int loaded = player->LoadUrl(path);
        std::string url = player->getWorld() ? player->getWorld()->GetUrl() : "";
        if (url.rfind("file://", 0) == 0)
            url.erase(0, 7);
        Rgba centre {0, 0, 0, 0};
        if (loaded == 0) {
            player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
            for (int frame = 0; frame < 3; ++frame)
                player->DrawScene(rect, GPlayer::kDrawNoSwap);
            centre = Pixel(kSize / 2, kSize / 2);
        }
        fs::current_path(before);
        ASSERT_EQ(0, loaded) << path;
        EXPECT_EQ(fs::weakly_canonical(dir + "/a/b/w.wrl").string(), url) << path;
        EXPECT_TRUE(IsRed(centre))
            << path << ": " << centre[0] << " " << centre[1] << " " << centre[2];
    }
}

// Inlines nest only as deep as the player's maximum inline depth (16 unless set).
TEST_F(GPlayerFrame, InlinesNestOnlyToTheMaximumInlineDepth)
{
    constexpr int kChain = 24;
    for (int i = 0; i < kChain; ++i) {
        const std::string next = i + 1 < kChain ? "DEF L" + std::to_string(i + 1) +
                " Inline { url \"level" + std::to_string(i + 1) + ".wrl\" }\n"
                                                : std::string("Shape { geometry Box { } }\n");
        FILE* f = std::fopen((dir + "/level" + std::to_string(i) + ".wrl").c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(("#VRML V2.0 utf8\n" + next).c_str(), f);
        std::fclose(f);
    }
    player->loads.backgroundLoading = false;
    // The deepest level whose Inline loaded.
    const auto deepest = [&] {
        SnNode* node = nullptr;
        int level = 0;
        for (SnNode* scope = player->getWorld(); scope; ++level) {
            node = scope->IsA(SnScene::info) ? static_cast<SnScene*>(scope)->getNode(
                                                   GName(("L" + std::to_string(level + 1)).c_str()))
                                             : nullptr;
            if (!node || !static_cast<SnSFBool*>(node->getField("isLoaded"))->getValue())
                break;
            scope = node;
        }
        return level;
    };
    const struct {
        int maxInlineDepth;
        int levels;
    } cases[] = {{16, 17}, {3, 4}};
    for (const auto& c : cases) {
        player->loads.maxInlineDepth = c.maxInlineDepth;
        Load(("#VRML V2.0 utf8\nDEF L1 Inline { url \"" + dir + "/level1.wrl\" }\n").c_str());
        for (int frame = 0; frame < kChain + 2; ++frame)
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        EXPECT_EQ(c.levels, deepest()) << "depth " << c.maxInlineDepth;
    }
}

// With preloadInlines on, an Inline whose world names other worlds says it is loaded only once
// every nested load has finished, and then it does say so.
TEST_F(GPlayerFrame, APreloadingInlineIsLoadedOnlyAfterItsNestedWorlds)
{
    const auto write = [&](const char* name, const std::string& text) {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(("#VRML V2.0 utf8\n" + text).c_str(), f);
        std::fclose(f);
    };
    std::string boxes;
    for (int i = 0; i < 2000; ++i)
        boxes += "Transform { translation 0 0 -1 children Shape { geometry Box { } } }\n";
    write("inner.wrl", boxes);
    write("outer.wrl", "DEF I Inline { url \"inner.wrl\" }\n");
    player->loads.preloadInlines = true;
    player->StartLoaderPool();
    ASSERT_TRUE(player->LoadsInBackground());
    Load(("#VRML V2.0 utf8\nDEF O Inline { url \"" + dir + "/outer.wrl\" }\n").c_str());
    auto* outer = static_cast<SnScene*>(player->getWorld()->getNode(GName("O")));
    ASSERT_NE(nullptr, outer);
    const auto loaded = [](SnNode* node) {
        return node && static_cast<SnSFBool*>(node->getField("isLoaded"))->getValue();
    };
    // The deadline only ends a load that never comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded(outer) && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        player->OnIdle();
        std::this_thread::yield();
    }
    ASSERT_TRUE(loaded(outer));
    EXPECT_TRUE(loaded(outer->getNode(GName("I"))));
}

// Ending a world lets go of everything the frames kept of it: the transparent pass's face trees
// hold its shapes until then.
TEST_F(GPlayerFrame, EndingAWorldReleasesTheTransparentPassesFaceTrees)
{
    ASSERT_TRUE(player->SetOption("transparencyQuality", "3"));
    Show("#VRML V2.0 utf8\nDEF T Shape { appearance Appearance { material Material {"
         " transparency 0.5 } } geometry Box { } }\n",
         2);
    Ref<SnNode> shape(player->getWorld()->getNode(GName("T")));
    ASSERT_NE(nullptr, shape.get());
    ASSERT_FALSE(player->transparencyCollectors.items.empty());
    Load("#VRML V2.0 utf8\nGroup { }\n");
    EXPECT_TRUE(player->transparencyCollectors.items.empty());
    EXPECT_EQ(1, shape->getRefCount());
}

// A texture-size limit beyond what the device takes is held to the device's own maximum.
TEST_F(GPlayerFrame, TheTextureSizeLimitNeverExceedsTheDevicesMaximum)
{
    GRenderState& rs = *player->renderState;
    int deviceWidth = 0, deviceHeight = 0;
    rs.GetTextureMaxSize(deviceWidth, deviceHeight);
    ASSERT_GT(deviceWidth, 0);
    ASSERT_LT(deviceWidth, 1 << 20);
    const struct {
        const char* size;
        int expected;  // 0: the device's maximum
    } cases[] = {{"1000000", 0}, {"300", 256}, {"300", 256}, {"4000000", 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(player->SetOption("maxTextureSize", c.size)) << c.size;
        int w = 0, h = 0;
        rs.GetTextureCurrentMaxSize(w, h);
        EXPECT_EQ(c.expected ? c.expected : deviceWidth, w) << c.size;
        EXPECT_EQ(c.expected ? c.expected : deviceHeight, h) << c.size;
    }
}

// What one world set up does not carry over into the next.
TEST_F(GPlayerFrame, ANewWorldStartsFromThePerWorldDefaults)
{
    Show("#VRML V2.0 utf8\nNavigationInfo { visibilityLimit 50 headlight FALSE }\n"
         "Shape { geometry Box { } }\n",
         3);
    EXPECT_FALSE(player->autoDepthRange);
    EXPECT_FALSE(player->headlight);
    player->frame.clearFrame = false;
    player->geoMode = true;
    ASSERT_GT(player->frame.frameCount, 0);
    Load("#VRML V2.0 utf8\nGroup { }\n");
    EXPECT_TRUE(player->autoDepthRange);
    EXPECT_TRUE(player->headlight);
    EXPECT_TRUE(player->frame.clearFrame);
    EXPECT_FALSE(player->geoMode);
    EXPECT_EQ(0, player->frame.frameCount);
    EXPECT_EQ(0.0, player->frame.lastFrameTime);
}

TEST_F(GPlayerFrame, ADeviceResetKeepsThePicture)
{
    Load(kRedBox);
    player->SetRenderMode("Solid");
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const Rgba before = Pixel(kSize / 2, kSize / 2);
    ASSERT_TRUE(IsRed(before));

    // Lost, reset and restored as a device reports them, then released and drawn again: the
    // render methods, resources and default nodes come back and the box is drawn as before.
    GRenderDeviceCallback* callback = player->renderDevice->GetDeviceCallback();
    ASSERT_NE(nullptr, callback);
    callback->OnDeviceLost(player->renderDevice);
    callback->OnDeviceReset(player->renderDevice);
    callback->OnDeviceRestored(player->renderDevice);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(before, Pixel(kSize / 2, kSize / 2));

    player->ReleaseDeviceObjects();
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(before, Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(Pixel(0, 0), (Rgba {0, 0, 0, 255}));
}

namespace {

// A world of one red face set named Grid, n x n points with crease normals, drawn through its
// pieces, and a box. With texture coordinates through an index (never shown without a texture),
// its tuples come from a table and its lists are packed; without, the face set makes them again.
std::string PackGridWorld(int n, bool texCoordIndex = true)
{
    std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 0 9 }\n"
                        "Transform { translation 0.5 -0.3 -1 rotation 1 1 0 0.5 scale 1.5 1.5 1.5 "
                        "children [\n"
                        " DEF Grid Shape { appearance Appearance { material Material { "
                        "diffuseColor 1 0 0 } }\n"
                        "  geometry IndexedFaceSet { creaseAngle 0.5 coord Coordinate { point [\n";
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            world += std::to_string(-2 + 4.0 * c / (n - 1)) + " " +
                std::to_string(-2 + 4.0 * r / (n - 1)) + " " +
                std::to_string(0.3 * std::sin(1.7 * r + 0.9 * c)) + ",\n";
    world += "] }\n  coordIndex [\n";
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            world += std::to_string(a) + " " + std::to_string(a + 1) + " " +
                std::to_string(a + n + 1) + " " + std::to_string(a + n) + " -1\n";
        }
    world += "]\n";
    if (texCoordIndex) {
        world += "  texCoord TextureCoordinate { point [0 0, 1 0, 1 1, 0 1] } texCoordIndex [\n";
        for (int f = 0; f < (n - 1) * (n - 1); ++f)
            world += "0 1 2 3 -1\n";
        world += "]\n";
    }
    world += "} }\n] }\nShape { geometry Box { size 0.2 0.2 0.2 } }\n";
    return world;
}

// Corners of the shell's faces whose tuple does not name the position the face set's coordIndex
// gives them; -1 when the lists are not those of the index.
int CornerMismatches(SnNode* shape, GShellI& shell)
{
    auto* geometry = static_cast<SnSFNode*>(shape->getField("geometry"))->getValue();
    auto const* index = static_cast<SnMFInt32*>(geometry->getField("coordIndex"));
    GFaceList const& faces = shell.Faces();
    Array<GVertexI> const& tuples = shell.Tuples();
    if (!index || index->getNum() != faces.getLength())
        return -1;
    int mismatches = 0;
    for (int q = 0; q < faces.getLength(); q += 5) {
        mismatches += faces[q] != 4;
        for (int k = 1; k <= 4; ++k) {
            const int t = faces[q + k];
            mismatches +=
                t < 0 || t >= tuples.getLength() || tuples[t].vertex != (*index)[q + k - 1];
        }
    }
    return mismatches;
}

GShell* ShellOf(SnNode* shape)
{
    auto* geometry = shape ? dynamic_cast<SnGeometryNode*>(
                                 static_cast<SnSFNode*>(shape->getField("geometry"))->getValue())
                           : nullptr;
    return geometry ? geometry->getShell() : nullptr;
}

}  // namespace

// The world's first frame packs a face set's lists as it draws the shell, leaving no plain lists
// waiting; the ticks after it fold the packs smaller, and the frames drawn since look the same.
// The lists read back are the world's faces: each corner's tuple names the position the face
// set's coordIndex gives it.
TEST_F(GPlayerFrame, TheWorldsFirstFramePacksTheListsItBuilds)
{
    while (GShell::FoldPackedTopologies(SIZE_MAX) > 0) {
    }
    const int n = 30;
    Show(PackGridWorld(n).c_str(), 1);
    if (HasFatalFailure())
        return;
    SnNode* shape = player->getWorld()->getNode(GName("Grid"));
    auto* shell = dynamic_cast<GShellI*>(ShellOf(shape));
    ASSERT_TRUE(shell && shell->subMeshes);
    ASSERT_TRUE(shell->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(0, shell->HeldFaces().getLength());
    EXPECT_EQ(0, shell->HeldTuples().getLength());
    const size_t plain = shell->TopologyBytes();
    EXPECT_GT(plain, 0u);
    EXPECT_EQ(1, GShell::FoldPackedTopologies(0));  // the one pack waits for the ticks
    const std::vector<Rgba> before = CellPixels();

    player->OnIdle();
    EXPECT_EQ(0, GShell::FoldPackedTopologies(0));
    EXPECT_LT(shell->TopologyBytes() * 2, plain);  // folded smaller
    DrawAsWindow();
    const std::vector<Rgba> after = CellPixels();
    EXPECT_EQ(before, after);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), IsRed));

    EXPECT_EQ(0, CornerMismatches(shape, *shell));
}

// A face set whose tuples come by crease group lets its lists go in the world's first frame:
// nothing waits for the ticks, nothing is held in their place, and a reader finds the world's
// faces, made again from its fields.
TEST_F(GPlayerFrame, TheWorldsFirstFrameLetsCreaseListsGoWithNothingWaiting)
{
    while (GShell::FoldPackedTopologies(SIZE_MAX) > 0) {
    }
    Show(PackGridWorld(30, false).c_str(), 1);
    if (HasFatalFailure())
        return;
    SnNode* shape = player->getWorld()->getNode(GName("Grid"));
    auto* shell = dynamic_cast<GShellI*>(ShellOf(shape));
    ASSERT_TRUE(shell && shell->subMeshes);
    ASSERT_TRUE(shell->flags & GShell::TopologyLeftFlag);
    EXPECT_EQ(0u, shell->TopologyBytes());
    EXPECT_EQ(0, GShell::FoldPackedTopologies(0));
    const std::vector<Rgba> before = CellPixels();
    player->OnIdle();
    DrawAsWindow();
    EXPECT_EQ(before, CellPixels());
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), IsRed));
    EXPECT_EQ(0, CornerMismatches(shape, *shell));
}

// A frame after the world's first that shows a face set leaves its lists packed plain, the ticks
// after it fold them smaller, and the frames drawn since look the same; the lists read back as
// they were.
TEST_F(GPlayerFrame, TheTicksAfterTheFirstFrameFoldTheShellsLists)
{
    while (GShell::FoldPackedTopologies(SIZE_MAX) > 0) {
    }
    const int n = 30;
    const std::string world = PackGridWorld(n);
    Show(world.c_str(), 2);
    if (HasFatalFailure())
        return;
    auto* shape = player->getWorld()->getNode(GName("Grid"));
    ASSERT_TRUE(shape);
    auto* geometry = dynamic_cast<SnGeometryNode*>(
        static_cast<SnSFNode*>(shape->getField("geometry"))->getValue());
    ASSERT_TRUE(geometry && geometry->getShell());
    GShell& shell = *geometry->getShell();
    ASSERT_TRUE(shell.flags & GShell::TopologyPackedFlag);
    const size_t plain = shell.TopologyBytes();
    const std::vector<Rgba> before = CellPixels();

    player->OnIdle();
    EXPECT_LT(shell.TopologyBytes() * 2, plain);
    DrawAsWindow();
    const std::vector<Rgba> after = CellPixels();
    EXPECT_EQ(before, after);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), IsRed));

    // The faces as the world gave them: each run four corners of one cell.
    GFaceList const& faces = shell.Faces();
    ASSERT_EQ((n - 1) * (n - 1) * 5, faces.getLength());
    for (int f = 0; f < faces.getLength(); f += 5)
        EXPECT_EQ(4, faces[f]);
}
