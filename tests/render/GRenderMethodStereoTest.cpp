// The stereo and multi-view render method: its passes by mode, the screen mapping of the split
// modes, the slanted masks of the multi-view displays, and the pictures the player draws through
// it on the offscreen device: the eyes side by side and above each other, the anaglyph fringes,
// the interleaving masks, a view texture that cannot be made, and a device reset.

#include "render/GRenderMethodStereo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/GCamera.h"
#include "render/GRenderDevice.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

TEST(GRenderMethodStereo, PassesAndViewTexturesByMode)
{
    struct Case {
        int mode;
        int passes;
        bool viewTextures;
    } cases[] = {{0, 1, false},  {1, 1, true},   {2, 2, false}, {3, 2, false}, {4, 2, false},
                 {5, 2, false},  {6, 2, true},   {7, 2, true},  {8, 2, false}, {9, 2, true},
                 {12, 1, false}, {13, 2, false}, {16, 8, true}, {17, 5, true}, {21, 9, true},
                 {22, 1, false}, {23, 1, true},  {25, 8, true}, {26, 5, true}, {27, 2, true},
                 {28, 1, true},  {29, 1, false}, {99, 2, false}};
    for (const Case& c : cases) {
        GRenderMethodStereo method(c.mode);
        EXPECT_EQ(c.passes, method.GetNumPathes()) << c.mode;
        EXPECT_EQ(c.viewTextures, method.viewTexturesOn) << c.mode;
    }
    // The custom modes take their pass count from the setting, within the views held.
    GRenderMethodStereo custom(GRenderMethodStereo::kCustom);
    custom.passCount = 4;
    EXPECT_EQ(4, custom.GetNumPathes());
    custom.passCount = 1000;
    EXPECT_EQ(GRenderMethodStereo::kMaxViews, custom.GetNumPathes());
    custom.passCount = -3;
    EXPECT_EQ(1, custom.GetNumPathes());
}

TEST(GRenderMethodStereo, SplitModesMapAPixelBackToItsHalf)
{
    const GRectInt window(0, 0, 801, 600);
    Point3<float> out;
    GRenderMethodStereo sideBySide(GRenderMethodStereo::kSideBySide);
    sideBySide.Pixel2Screen(window, Point3<float>(400, 0, 0), out, 0.5f);
    EXPECT_FLOAT_EQ(-1, out.x) << "the first pixel of the right half";
    EXPECT_FLOAT_EQ(-1, out.y);
    EXPECT_FLOAT_EQ(0.5f, out.z);
    sideBySide.Pixel2Screen(window, Point3<float>(399, 599, 0), out, 0);
    EXPECT_FLOAT_EQ(1, out.x);
    EXPECT_FLOAT_EQ(1, out.y);

    GRenderMethodStereo aboveBelow(GRenderMethodStereo::kAboveBelow);
    aboveBelow.Pixel2Screen(window, Point3<float>(800, 300, 0), out, 0);
    EXPECT_FLOAT_EQ(1, out.x);
    EXPECT_FLOAT_EQ(-1, out.y);

    // A window one pixel wide maps to its centre rather than dividing by zero.
    GRenderMethodStereo mono(0);
    mono.Pixel2Screen(GRectInt(0, 0, 1, 1), Point3<float>(0, 0, 0), out, 0);
    EXPECT_FLOAT_EQ(0, out.x);
    EXPECT_FLOAT_EQ(0, out.y);

    EXPECT_TRUE(GRenderMethodStereo::IsParameterSpecified("SceneMap"));
    EXPECT_TRUE(GRenderMethodStereo::IsParameterSpecified("SceneLeftMap"));
    EXPECT_TRUE(GRenderMethodStereo::IsParameterSpecified("SceneRightMap"));
    EXPECT_FALSE(GRenderMethodStereo::IsParameterSpecified("SceneDepthMap"));
    EXPECT_FALSE(GRenderMethodStereo::IsParameterSpecified(nullptr));
}

TEST(GRenderMethodStereo, SlantedMasksFollowTheWindowAcrossTheScreen)
{
    // Nine views: a window one pixel further right shifts every row's pattern by three
    // sub-pixels; every sub-pixel belongs to exactly one view.
    GRenderMethodStereo nine(21);
    for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 30; ++k) {
            const int v = nine.SlantedView(j, k + 3, 100, 9);
            nine.windowPosition.x = 1;
            EXPECT_EQ(v, nine.SlantedView(j, k, 100, 9)) << j << " " << k;
            nine.windowPosition.x = 0;
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 9);
        }
    // The cycle of the nine-view display, first row of a window 100 rows high at the screen's
    // corner: 4 * 99 is a multiple of 9, so the row starts the cycle.
    const int expected[9] = {8, 1, 3, 5, 7, 0, 2, 4, 6};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(expected[k], nine.SlantedView(0, k, 100, 9)) << k;

    // Views of the other slanted modes stay within their count for any window position,
    // negative ones included.
    for (int mode : {17, 18, 19, 20, 25, 26}) {
        GRenderMethodStereo method(mode);
        const int n = method.GetNumPathes();
        method.windowPosition = GRectInt(-7, -13, 50, 50);
        for (int j = 0; j < 40; ++j)
            for (int k = 0; k < 12; ++k) {
                const int v = method.SlantedView(j, k, 50, n);
                EXPECT_GE(v, 0) << mode;
                EXPECT_LT(v, n) << mode;
            }
    }
}

TEST(GRenderMethodStereo, ImageDepthHeaderAndDepthLevels)
{
    uint8_t blue[GRenderMethodStereo::kDepthHeaderWidth];
    GRenderMethodStereo::ImageDepthHeader(blue);
    // Even pixels carry the bits of the header bytes, first byte F0, second 14.
    const struct {
        int pixel;
        int value;
    } cases[] = {{0, 255},  {6, 255},  {8, 0},     {14, 0},    {20, 0},    {22, 255},
                 {24, 0},   {26, 255}, {1, 255},   {79, 255},  {81, 254},  {83, 244},
                 {97, 217}, {99, 215}, {379, 230}, {383, 230}, {340, 255}, {362, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, blue[c.pixel]) << c.pixel;
    // The far plane is black, the near plane white, nearer is brighter.
    EXPECT_NEAR(0.0f, GRenderMethodStereo::DepthToDisplay(1.0f), 1e-4f);
    EXPECT_NEAR(1.0f, GRenderMethodStereo::DepthToDisplay(0.0f), 1e-4f);
    EXPECT_GT(GRenderMethodStereo::DepthToDisplay(0.4f), GRenderMethodStereo::DepthToDisplay(0.6f));

    GRenderMethodStereo method(GRenderMethodStereo::kImageDepth);
    const float depths[] = {1.0f, 0.3f, 0.7f, 1.0f};
    method.AnaylzeZBuffer(depths, 4);
    EXPECT_FLOAT_EQ(0.3f, method.minDepth);
    EXPECT_FLOAT_EQ(0.7f, method.maxDepth);
    EXPECT_TRUE(method.depthRangeValid);
    // Nothing but background: no range.
    method.AnaylzeZBuffer(depths, 1);
    EXPECT_FALSE(method.depthRangeValid);
}

// A player drawing a white box through a stereo method of the mode given, the eyes far apart so
// that their pictures differ by a few pixels.
class StereoPictures : public OffscreenPlayerTest {
protected:
    static constexpr const char* kWhiteBox =
        "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
        "Viewpoint { position 0 0 6 }\n"
        "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
        "1 1 1 } } geometry Box { size 1.6 1.6 1.6 } }\n";

    GRenderMethodStereo* Use(int mode, float separation = 0.6f)
    {
        if (player->stereoRenderMethod) {
            player->stereoRenderMethod->Term(player->renderState);
            delete player->stereoRenderMethod;
        }
        auto* method = new GRenderMethodStereo(mode);
        method->SetStereoMode(*player->renderState, mode);
        player->stereoRenderMethod = method;
        player->SetStereoSeparation(separation);
        return method;
    }
    // A frame as the window draws it: culled from the second frame on.
    void Draw()
    {
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        DrawAsWindow();
    }
    // The mean column of the pixels in [x0, x1) x [y0, y1) whose channel c is bright; -1 when
    // none is.
    double Centre(int x0, int x1, int y0, int y1, int c = 0)
    {
        double sum = 0;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Pixel(x, y)[c] > 128) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : -1;
    }
    int Bright(int x0, int x1, int y0, int y1, int c)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Pixel(x, y)[c] > 128;
        return count;
    }
};

TEST_F(StereoPictures, SideBySideAndAboveBelowShowEachEyeInItsHalf)
{
    Load(kWhiteBox);
    const int h = kSize / 2;
    Use(GRenderMethodStereo::kSideBySide);
    Draw();
    Keep("stereo-side-by-side");
    // Each half holds one eye's box. The eyes look at the focal point beyond the box (the
    // render state's parallel eyes with shifted frusta), so the box lies behind the screen:
    // further left in the left eye's picture.
    const double left = Centre(0, h, 0, kSize), right = Centre(h, kSize, 0, kSize) - h;
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    EXPECT_GT(right - left, 1.5) << left << " " << right;
    EXPECT_LT(right - left, 12) << left << " " << right;
    // Without separation both halves show the same picture.
    Use(GRenderMethodStereo::kSideBySide, 0);
    Draw();
    EXPECT_NEAR(Centre(0, h, 0, kSize), Centre(h, kSize, 0, kSize) - h, 0.01);

    Use(GRenderMethodStereo::kAboveBelow);
    Draw();
    Keep("stereo-above-below");
    const double lower = Centre(0, kSize, 0, h), upper = Centre(0, kSize, h, kSize);
    ASSERT_GT(lower, 0);
    ASSERT_GT(upper, 0);
    EXPECT_GT(upper - lower, 1.5) << lower << " " << upper;
    // The frame's camera keeps the window's size and the mask is whole again.
    EXPECT_DOUBLE_EQ(kSize, player->viewCamera->pixelWidth);
    EXPECT_EQ(15u, player->renderState->colorWriteMask);
}

// Each eye's picture is culled against what that eye sees, not the centre eye: boxes along the
// whole width of the view, off the origin under a moved, turned and scaled parent, with a bare
// shape after them, keep every pixel in the culled frames after the first.
TEST_F(StereoPictures, EachEyeKeepsTheShapesAtTheEdgesOfItsViewInCulledFrames)
{
    // A row far behind the focal point, where the eyes' views part most, wider than the view.
    std::string row;
    for (int i = -60; i <= 60; ++i)
        row += "Transform { translation " + std::to_string(0.2 * i) + " 0 -14 children USE B }\n";
    const std::string world =
        "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
        "Viewpoint { position 0.4 0.3 6 }\n"
        "Transform { translation 0.4 0.3 0 rotation 0 0 1 0.05 scale 1.1 0.9 1 children [\n"
        "Shape { } DEF B Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
        "emissiveColor 1 1 1 } } geometry Box { size 0.2 1 0.1 } }\n" +
        row + "] }\nShape { geometry Box { size 0.1 0.1 0.1 } }\n";
    Load(world.c_str());
    const int h = kSize / 2;
    // The bright pixels of each eye's picture: its half, or its colour.
    auto eyes = [&](int mode) {
        if (mode == GRenderMethodStereo::kSideBySide)
            return std::make_pair(Bright(0, h, 0, kSize, 0), Bright(h, kSize, 0, kSize, 0));
        return std::make_pair(Bright(0, kSize, 0, kSize, 0), Bright(0, kSize, 0, kSize, 2));
    };
    for (int mode : {GRenderMethodStereo::kSideBySide, GRenderMethodStereo::kRedBlue}) {
        SCOPED_TRACE(mode);
        Use(mode, 1.5f);
        player->world.firstFramePending = true;
        Draw();
        const std::pair<int, int> first = eyes(mode);
        ASSERT_GT(first.first, 20);
        ASSERT_GT(first.second, 20);
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE(frame);
            Draw();
            EXPECT_EQ(first, eyes(mode));
        }
    }
}

TEST_F(StereoPictures, AnaglyphShowsTheLeftEyeInRedAndTheRightInCyan)
{
    Load(kWhiteBox);
    for (int mode : {GRenderMethodStereo::kRedBlue, GRenderMethodStereo::kRedBlueTextures,
                     GRenderMethodStereo::kAnaglyph}) {
        SCOPED_TRACE(mode);
        GRenderMethodStereo* method = Use(mode);
        Draw();
        Keep(("stereo-anaglyph-" + std::to_string(mode)).c_str());
        EXPECT_EQ(mode != GRenderMethodStereo::kRedBlue, method->DrawsIntoViews());
        // The red picture is the left eye's, left of the cyan right eye's as in the split
        // modes: a red fringe on the left side of the box, a cyan one on its right.
        const double red = Centre(0, kSize, 0, kSize, 0), cyan = Centre(0, kSize, 0, kSize, 1);
        EXPECT_GT(cyan - red, 1.5) << red << " " << cyan;
        EXPECT_NEAR(Centre(0, kSize, 0, kSize, 2), cyan, 0.01) << "green and blue together";
        int redOnly = 0, cyanOnly = 0;
        for (int x = 0; x < kSize; ++x) {
            const Rgba p = Pixel(x, kSize / 2);
            if (p[0] > 200 && p[1] < 50 && p[2] < 50)
                redOnly += x < red ? 1 : -1000;
            if (p[0] < 50 && p[1] > 200 && p[2] > 200)
                cyanOnly += x > cyan ? 1 : -1000;
        }
        EXPECT_GT(redOnly, 0);
        EXPECT_GT(cyanOnly, 0);
        EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2, kSize / 2))) << "both eyes see the middle";
    }
    // Mode 7 takes its colours from the anaglyph colours: a blue right eye leaves green out.
    GRenderMethodStereo* method = Use(GRenderMethodStereo::kAnaglyph);
    method->rightColor[1] = 0;
    Draw();
    EXPECT_EQ("255 0 255", Text(Pixel(kSize / 2, kSize / 2)));
}

TEST_F(StereoPictures, InterleavingMasksShowEachViewWhereTheDisplayDoes)
{
    Load(kWhiteBox);
    // Only view 0 is combined: the box shows through view 0's mask and is black elsewhere.
    struct Case {
        int mode;
        bool (*shows)(int x, int y);
    } cases[] = {
        {9, [](int x, int) { return x % 2 == 0; }},
        {11, [](int x, int) { return x % 2 == 0; }},
        {10, [](int, int y) { return y % 2 == 0; }},
        {27, [](int x, int y) { return (x + y) % 2 == 0; }},
        {1, [](int, int) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GRenderMethodStereo* method = Use(c.mode, 0);
        method->enabledPathes = 1;
        Draw();
        ASSERT_TRUE(method->DrawsIntoViews());
        for (int y = 28; y < 36; ++y)
            for (int x = 28; x < 36; ++x)
                EXPECT_EQ(c.shows(x, y) ? 255 : 0, Pixel(x, y)[1]) << x << " " << y;
        // Both views together fill the box again.
        method->enabledPathes = ~0u;
        Draw();
        EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2, kSize / 2)));
        EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2 + 1, kSize / 2 + 1)));
    }
}

TEST_F(StereoPictures, MultiViewDisplaysCombineEveryView)
{
    Load(kWhiteBox);
    for (int mode : {16, 17, 21, 25, 26}) {
        SCOPED_TRACE(mode);
        GRenderMethodStereo* method = Use(mode, 0);
        Draw();
        ASSERT_TRUE(method->DrawsIntoViews());
        EXPECT_TRUE(method->CheckViewTextures(method->GetNumPathes()));
        // With the eyes together every view sees the box: each sub-pixel of it is lit by the
        // view its mask gives it, the background stays black.
        EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2, kSize / 2)));
        EXPECT_EQ("0 0 0", Text(Pixel(2, 2)));
    }
}

TEST_F(StereoPictures, AViewTextureThatCannotBeMadeLeavesTheWindowDrawnAndIsSaidOnce)
{
    WarningLog log;
    Load(kWhiteBox);
    GRenderMethodStereo* method = Use(GRenderMethodStereo::kAnaglyph, 0);
    method->SetViewResolution(0);
    for (int i = 0; i < 3; ++i)
        Draw();
    EXPECT_FALSE(method->DrawsIntoViews());
    EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2, kSize / 2))) << "drawn without the views";
    int said = 0;
    for (const std::string& w : log.warnings)
        said += w.find("Stereo view") != std::string::npos;
    EXPECT_EQ(1, said) << log.all();
    // A resize tries again; a good resolution draws through the views.
    method->SetViewResolution(1);
    Draw();
    EXPECT_TRUE(method->DrawsIntoViews());
}

TEST_F(StereoPictures, ADeviceResetKeepsThePicture)
{
    Load(kWhiteBox);
    GRenderMethodStereo* method = Use(GRenderMethodStereo::kAnaglyph);
    Draw();
    const std::string before = Text(Pixel(kSize / 2, kSize / 2));
    const double red = Centre(0, kSize, 0, kSize, 0);
    player->ReleaseDeviceObjects();
    EXPECT_FALSE(method->DrawsIntoViews());
    Draw();
    EXPECT_TRUE(method->DrawsIntoViews());
    EXPECT_EQ(before, Text(Pixel(kSize / 2, kSize / 2)));
    EXPECT_DOUBLE_EQ(red, Centre(0, kSize, 0, kSize, 0));
    GRenderDeviceCallback* callback = player->renderDevice->GetDeviceCallback();
    ASSERT_NE(nullptr, callback);
    callback->OnDeviceRestored(player->renderDevice);
    Draw();
    EXPECT_DOUBLE_EQ(red, Centre(0, kSize, 0, kSize, 0));
}

TEST_F(StereoPictures, RedBlueFiltersColoursPerEyeAndGivesThemBackAfterTheFrame)
{
    Load(kWhiteBox);
    GRenderMethodStereo* method = Use(GRenderMethodStereo::kRedBlue);
    auto& rs = *static_cast<GglRenderState*>(player->renderState);
    GglRenderTraversal t;
    t.renderState = &rs;
    const uint32_t edges = rs.edges.flags, silhouettes = rs.silhouettes.flags;
    rs.silhouettes.flags |= RenderFlags::OWN_COLOR;
    const uint32_t ownSilhouettes = rs.silhouettes.flags;
    ASSERT_NE(0u, edges & RenderFlags::OWN_COLOR);
    auto factors = [&rs]() {
        std::string text;
        for (const RGBAColor& f : rs.colorFactors)
            text += Text({int(f.r), int(f.g), int(f.b), 0}) + " " + std::to_string(int(f.a)) + ";";
        return text;
    };
    method->Begin(t);
    method->BeginPath(t, 0);
    EXPECT_EQ("1 0 0 1;1 0 0 1;1 0 0 1;1 0 0 1;", factors());
    EXPECT_EQ(0u, rs.edges.flags & RenderFlags::OWN_COLOR) << "edges take the filtered colour";
    EXPECT_EQ(0u, rs.silhouettes.flags & RenderFlags::OWN_COLOR);
    // Plain colours and materials keep only the eye's channels.
    rs.SetColor(RGBAColor(1, 1, 1, 1));
    EXPECT_EQ(RGBAColor(1, 0, 0, 1), rs.currentColor);
    method->EndPath(t);
    method->BeginPath(t, 1);
    EXPECT_EQ("0 1 1 1;0 1 1 1;0 1 1 1;0 1 1 1;", factors());
    rs.SetColor(RGBAColor(0.5f, 1, 1, 1));
    EXPECT_EQ(RGBAColor(0, 1, 1, 1), rs.currentColor);
    method->EndPath(t);
    method->End(t);
    EXPECT_EQ("1 1 1 1;1 1 1 1;1 1 1 1;1 1 1 1;", factors());
    EXPECT_EQ(edges, rs.edges.flags);
    EXPECT_EQ(ownSilhouettes, rs.silhouettes.flags);
    rs.silhouettes.flags = silhouettes;

    // A render state that ignores colour factors gets the write masks only.
    rs.ignoreColorFactors = true;
    method->Begin(t);
    method->BeginPath(t, 0);
    EXPECT_EQ(1u, rs.colorWriteMask);
    EXPECT_EQ("1 1 1 1;1 1 1 1;1 1 1 1;1 1 1 1;", factors());
    EXPECT_EQ(edges, rs.edges.flags);
    method->EndPath(t);
    method->End(t);
    rs.ignoreColorFactors = false;

    // The picture is the same anaglyph as before: red left fringe, cyan right, white middle.
    Draw();
    EXPECT_GT(Centre(0, kSize, 0, kSize, 1) - Centre(0, kSize, 0, kSize, 0), 1.5);
    EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2, kSize / 2)));
}

TEST_F(StereoPictures, ImageAndDepthPutTheDepthMapBesideTheImageUnderAHeaderRow)
{
    Load(kWhiteBox);
    GRenderMethodStereo* method = Use(GRenderMethodStereo::kImageDepth);
    method->analyseDepth = true;
    Draw();
    Keep("stereo-image-depth");
    const int h = kSize / 2;
    // The image in the left half, the box in its middle.
    EXPECT_EQ("255 255 255", Text(Pixel(h / 2, kSize / 2)));
    EXPECT_EQ("0 0 0", Text(Pixel(1, 2)));
    // The depth map in the right half: the box grey and nearer than the black far plane.
    const Rgba box = Pixel(h + h / 2, kSize / 2);
    EXPECT_EQ(box[0], box[1]);
    EXPECT_EQ(box[0], box[2]);
    EXPECT_GT(box[0], 20);
    EXPECT_LT(box[0], 255);
    EXPECT_EQ("0 0 0", Text(Pixel(h + 1, 2)));
    // The box's front face faces the eye: one depth, nearer than the far plane.
    EXPECT_GT(method->minDepth, 0);
    EXPECT_LT(method->minDepth, 1);
    EXPECT_FLOAT_EQ(method->minDepth, method->maxDepth);
    EXPECT_FALSE(method->depthRangeValid);
    // The header row across the top, in blue only.
    uint8_t blue[GRenderMethodStereo::kDepthHeaderWidth];
    GRenderMethodStereo::ImageDepthHeader(blue);
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(Text({0, 0, blue[x], 0}), Text(Pixel(x, kSize - 1))) << x;
    // The next frame draws the same.
    Draw();
    EXPECT_EQ(Text(box), Text(Pixel(h + h / 2, kSize / 2)));
    EXPECT_EQ(15u, player->renderState->colorWriteMask);
}

TEST_F(StereoPictures, ViewsCopiedFromTheWindowCombineLikeViewTargets)
{
    Load(kWhiteBox);
    for (int mode : {GRenderMethodStereo::kAnaglyph, 9, 27}) {
        SCOPED_TRACE(mode);
        Use(mode);
        Draw();
        std::vector<std::string> expected;
        for (int y = 0; y < kSize; y += 3)
            for (int x = 0; x < kSize; ++x)
                expected.push_back(Text(Pixel(x, y)));
        GRenderMethodStereo* method = Use(mode);
        method->renderToTexture = false;
        Draw();
        Keep(("stereo-copied-" + std::to_string(mode)).c_str());
        EXPECT_FALSE(method->DrawsIntoViews());
        ASSERT_TRUE(method->CopiesViews());
        EXPECT_TRUE(method->CheckViewTextures(method->GetNumPathes()));
        size_t i = 0, differ = 0;
        for (int y = 0; y < kSize; y += 3)
            for (int x = 0; x < kSize; ++x)
                differ += expected[i++] != Text(Pixel(x, y));
        EXPECT_EQ(0u, differ);
    }
    // A view resolution of one half: each copied view is half the window, stretched over it.
    GRenderMethodStereo* method = Use(GRenderMethodStereo::kAnaglyph, 0);
    method->renderToTexture = false;
    method->SetViewResolution(0.5f);
    Draw();
    ASSERT_TRUE(method->CopiesViews());
    EXPECT_EQ("255 255 255", Text(Pixel(kSize / 2, kSize / 2)));
    EXPECT_EQ("0 0 0", Text(Pixel(2, 2)));
}

}  // namespace
