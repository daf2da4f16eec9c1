// NURBS nodes in worlds drawn by the offscreen player: a trimmed patch shows its hole, finer
// tessellation draws more triangles, NurbsGroup scales the quality of its subtree only, the
// position interpolator moves a box along its curve, the frame-rate controller, and the render
// pass the surfaces sit out.

#include <gtest/gtest.h>

#include <string>

#include "geometry/GNurbsShell.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/nurbs/SnNurbsPositionInterpolator.h"
#include "nodes/nurbs/SnNurbsSurface.h"
#include "player/SnScene.h"
#include "render/GRenderMethod.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnNameSpace.h"
#include "support/OffscreenPlayer.h"

namespace {

// Text of a flat square from -1 to 1 in the plane z = 0. Order 2 with two points each way makes it
// bilinear, so tessellation changes the triangle count but not the shape. extra goes inside the
// node's braces, for further fields.
std::string Patch(int tessellation, const char* extra = "")
{
    return "NurbsSurface { uDimension 2 vDimension 2 uOrder 2 vOrder 2 solid FALSE "
           "uTessellation " +
        std::to_string(tessellation) + " vTessellation " + std::to_string(tessellation) +
        " controlPoint [ -1 -1 0, 1 -1 0, -1 1 0, 1 1 0 ] " + extra + " }";
}

// With the headlight off and no other light, what is seen comes from emissive colour alone, so
// pixel checks do not depend on shading.
const char* kHeader = "#VRML V2.0 utf8\nViewpoint { position 0 0 3 }\n"
                      "NavigationInfo { headlight FALSE }\n";
const char* kGreen = "Appearance { material Material { emissiveColor 0 1 0 } }";

bool IsGreen(const OffscreenPlayerTest::Rgba& px)
{
    // The margins allow for rounding in the frame buffer, while black background still fails the
    // test on green.
    return px[1] > 200 && px[0] < 40 && px[2] < 40;
}

class NurbsWorld : public OffscreenPlayerTest {
protected:
    // Looks a DEF name up in the world loaded last. Callers cast the result without a type check,
    // so the name must belong to a node of the type they expect.
    SnNode* Def(const char* name)
    {
        return player->worldScene->getNameSpace()->findNode(GName(name));
    }
};

}  // namespace

TEST_F(NurbsWorld, TrimmedPatchShowsItsHole)
{
    // The contour is a closed loop in the patch's (u, v) space, its last point repeating the
    // first. Its range 0.3 to 0.7 maps to -0.4 to 0.4 on the square.
    Show((std::string(kHeader) + "Shape { appearance " + kGreen +
          " geometry TrimmedSurface { surface " + Patch(64) +
          " trimmingContour Contour2D { children Polyline2D { point [ 0.3 0.3, 0.3 0.7, 0.7 0.7, "
          "0.7 0.3, 0.3 0.3 ] } } } }\n")
             .c_str());
    EXPECT_FALSE(IsGreen(Pixel(32, 32))) << Text(Pixel(32, 32));  // the middle is cut away
    // From z = 3 with the default field of view one unit covers about 26 pixels, so the hole
    // reaches from about column 22 to 42. Columns and rows 20 and 44 lie just outside it, still
    // well within the square.
    EXPECT_TRUE(IsGreen(Pixel(20, 44))) << Text(Pixel(20, 44));   // the rim stays
    EXPECT_TRUE(IsGreen(Pixel(44, 20))) << Text(Pixel(44, 20));
}

TEST_F(NurbsWorld, FinerTessellationDrawsMoreTriangles)
{
    // Starting from 0 makes the first round demand at least one triangle.
    int previous = 0;
    for (int tessellation : {4, 16, 64}) {
        Show((std::string(kHeader) + "Shape { appearance " + kGreen + " geometry DEF S " +
              Patch(tessellation) + " }\n")
                 .c_str());
        // Looked up again in each round, because Show loads a new world and the earlier node
        // belongs to the old one.
        auto* node = static_cast<SnNurbsSurface*>(Def("S"));
        ASSERT_TRUE(node && node->getShell());
        const int triangles = node->getShell()->GetFaceCount();
        EXPECT_GT(triangles, previous) << tessellation;
        EXPECT_TRUE(IsGreen(Pixel(32, 32)));
        // Counts surfaces, not triangles, and does not add up over the rounds.
        EXPECT_EQ(player->frame.nurbsSurfacesDrawn, 1);
        previous = triangles;
    }
}

TEST_F(NurbsWorld, NurbsGroupScalesTheQualityOfItsSubtreeOnly)
{
    // Mode 0 lacks bit 2, so frame-rate steering cannot change the quality compared below.
    player->frame.NurbsTessellationMode = 0;
    Show((std::string(kHeader) + "NurbsGroup { tessellationScale 2 children [" +
          "NurbsGroup { tessellationScale 3 children Shape { geometry DEF Six " + Patch(8) +
          " } }" + "Shape { geometry DEF Two " + Patch(8) + " }" +
          "NurbsGroup { tessellationScale 0 children Shape { geometry DEF Zero " + Patch(8) +
          " } } ] }" + "Shape { geometry DEF One " + Patch(8) + " }\n")
             .c_str());
    const struct {
        const char* name;
        // Nested scales multiply: 2 * 3 = 6. A scale of 0 is ignored, leaving the outer 2, and the
        // shape after the group is back at 1, so the factor does not leak out of the subtree.
        float quality;
    } cases[] = {{"Six", 6}, {"Two", 2}, {"Zero", 2}, {"One", 1}};
    for (const auto& c : cases) {
        auto* node = static_cast<SnNurbsSurface*>(Def(c.name));
        ASSERT_NE(node, nullptr) << c.name;
        auto* shell = static_cast<GNurbsShell*>(node->getShell());
        ASSERT_NE(shell, nullptr) << c.name;
        // The quotient isolates the group's factor, whatever base quality the shell has.
        EXPECT_FLOAT_EQ(shell->renderQuality / shell->baseQuality, c.quality) << c.name;
    }
}

TEST_F(NurbsWorld, PositionInterpolatorMovesABoxAlongItsCurve)
{
    // Three points of order 3 with these knots make a quadratic Bezier curve. At 0.5 the points
    // weigh 0.25, 0.5 and 0.25: x = 0.5 * 2 + 0.25 * 2 = 1.5 and y = 0.25 * 2 = 0.5.
    Show((std::string(kHeader) +
          "DEF T Transform { children Shape { geometry Box { size 0.1 0.1 0.1 } } }\n"
          "DEF P NurbsPositionInterpolator { order 3 knot [ 0 0 0 1 1 1 ]\n"
          "  keyValue [ 0 0 0, 2 0 0, 2 2 0 ] fractionAbsolute FALSE }\n"
          "ROUTE P.value TO T.set_translation\n")
             .c_str());
    auto* interpolator = static_cast<SnNurbsPositionInterpolator*>(Def("P"));
    auto* transform = static_cast<SnTransform*>(Def("T"));
    ASSERT_TRUE(interpolator && transform);
    const struct {
        float fraction;
        Point3<float> at;
    } cases[] = {{0, {0, 0, 0}}, {0.5f, {1.5f, 0.5f, 0}}, {1, {2, 2, 0}}};
    for (const auto& c : cases) {
        SnSFFloat fraction(c.fraction);
        interpolator->set_fraction(&fraction);
        // Read from the Transform, not from the interpolator, so the ROUTE is tested along with
        // the curve.
        const Point3<float> p = transform->translation.getValue();
        EXPECT_NEAR(p.x, c.at.x, 1e-5) << c.fraction;
        EXPECT_NEAR(p.y, c.at.y, 1e-5) << c.fraction;
        EXPECT_NEAR(p.z, c.at.z, 1e-5) << c.fraction;
    }
}

// Four passes over the same view, as a multi-view output method draws them.
class FourPasses : public GRenderMethod {
public:
    int GetNumPathes() override { return 4; }
};

TEST_F(NurbsWorld, SurfacesSitOutPassThreeAndEveryViewOfAFrameDrawsThem)
{
    // The second surface, trimmed but without a contour, lies one unit behind the first. The
    // middle pixel cannot tell whether it was drawn; the counter can.
    Show((std::string(kHeader) + "Shape { appearance " + kGreen + " geometry " + Patch(4) +
          " }\nTransform { translation 0 0 -1 children Shape { appearance " + kGreen +
          " geometry TrimmedSurface { surface " + Patch(4) + " } } }\n")
             .c_str());
    EXPECT_EQ(player->frame.nurbsSurfacesDrawn, 2);
    // The pointer is overwritten next, so the old method is deleted first.
    delete player->dummyRenderMethod;
    player->dummyRenderMethod = new FourPasses;
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    // Every view of a multi-view frame shows both surfaces.
    EXPECT_EQ(player->frame.nurbsSurfacesDrawn, 8);
    EXPECT_TRUE(IsGreen(Pixel(32, 32))) << Text(Pixel(32, 32));
    EXPECT_EQ(player->renderState->passValue, 0);
    // A render state reading pass 3 leaves them out.
    player->renderState->passValue = 3;
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(player->frame.nurbsSurfacesDrawn, 0);
    EXPECT_FALSE(IsGreen(Pixel(32, 32))) << Text(Pixel(32, 32));
    player->renderState->passValue = 0;
}

TEST(GFuzzyLogic, TargetsAndAnswers)
{
    GFuzzyLogic logic;
    // Initialize returns the target it really uses: 5 is raised to 10, 100 is lowered to 80, and
    // 30 passes unchanged.
    const struct {
        float target, used;
    } targets[] = {{5, 10}, {100, 80}, {30, 30}};
    for (const auto& t : targets)
        EXPECT_FLOAT_EQ(logic.Initialize(t.target), t.used);
    logic.Initialize(20);
    EXPECT_NEAR(logic.applyLogic(20), 0, 1e-3);  // on target: no step
    // Against a target of 20, a rate of 10 must give a negative step and 60 a positive one. The
    // bounds below require a noticeable step, yet none larger than 1.5.
    const float slow = logic.applyLogic(10), fast = logic.applyLogic(60);
    EXPECT_LT(slow, -0.1f);
    EXPECT_GE(slow, -1.5f);
    EXPECT_GT(fast, 0.1f);
    EXPECT_LE(fast, 1.5f);
}

TEST_F(NurbsWorld, FrameRateSteersTheScaleOnlyWhenSurfacesAreDrawn)
{
    player->frame.NurbsTessellationMode = 2;
    // Stores the target as the controller returns it, so the frame and the controller agree on the
    // value after limiting.
    player->frame.NurbsTargetFps = player->frame.frameRateController.Initialize(20);
    player->frame.NurbsTesselationScale = 1;
    // Set by hand, as no frame is drawn here and steering acts only when surfaces were counted.
    player->frame.nurbsSurfacesDrawn = 1;
    player->frame.SteerNurbsTessellation(0.1);  // 10 frames per second: coarser, by at most 0.2
    const float once = player->frame.NurbsTesselationScale;
    EXPECT_LT(once, 1);
    EXPECT_GE(once, 0.8f);
    // Twenty frames of a whole second each drive the scale down to its floor of 0.01, where it
    // must stay rather than reach zero or go negative.
    for (int i = 0; i < 20; ++i)
        player->frame.SteerNurbsTessellation(1.0);
    EXPECT_FLOAT_EQ(player->frame.NurbsTesselationScale, 0.01f);
    player->frame.nurbsSurfacesDrawn = 0;
    player->frame.NurbsTesselationScale = 1;
    player->frame.SteerNurbsTessellation(1.0);
    // Compared exactly: the scale must be untouched, not merely close to 1.
    EXPECT_EQ(player->frame.NurbsTesselationScale, 1);
    // Mode without bit 2 leaves it alone too.
    player->frame.nurbsSurfacesDrawn = 1;
    player->frame.NurbsTessellationMode = 1;
    player->frame.SteerNurbsTessellation(1.0);
    EXPECT_EQ(player->frame.NurbsTesselationScale, 1);
}

TEST_F(NurbsWorld, ANewWorldClampsASteeredScale)
{
    // With bit 2 in the mode, loading a world limits the scale to 0.00001 to 1, a lower floor than
    // the 0.01 of steering itself. A value in range stays, and mode 0 keeps even 5.
    const struct {
        int mode;
        float before, after;
    } cases[] = {{3, 5, 1}, {2, 0.000001f, 0.00001f}, {3, 0.5f, 0.5f}, {0, 5, 5}};
    for (const auto& c : cases) {
        player->frame.NurbsTessellationMode = c.mode;
        player->frame.NurbsTesselationScale = c.before;
        // This world holds no surface, so steering has nothing to act on and the change seen comes
        // from loading.
        Load(kHeader);
        EXPECT_FLOAT_EQ(player->frame.NurbsTesselationScale, c.after) << c.mode << " " << c.before;
    }
}
