// Face, line and point sets and lights drawn by a player on a 64×64 offscreen device: vertex and
// face colours, translucent ColorRGBA colours, unlit lines, lights scoped to their group and
// global lights applied by the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "player/SnScene.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "support/LargeFaces.h"
#include "support/OffscreenPlayer.h"

namespace {

// A unit quad of half size 1 (or `half`) in the z = 0 plane, seen from z = 3.
std::string Quad(const char* extra = "", float half = 1)
{
    const std::string h = std::to_string(half);
    return "IndexedFaceSet { coord Coordinate { point [ -" + h + " -" + h + " 0, " + h + " -" + h +
        " 0, " + h + " " + h + " 0, -" + h + " " + h + " 0 ] } coordIndex [ 0 1 2 3 -1 ] " + extra +
        " }";
}

const char* kHeader = "#VRML V2.0 utf8\nViewpoint { position 0 0 3 }\n";
const char* kDark = "NavigationInfo { headlight FALSE }\n";
const char* kWhite = "Appearance { material Material { diffuseColor 1 1 1 } }";

bool IsRed(const OffscreenPlayerTest::Rgba& px)
{
    return px[0] > 150 && px[1] < 40 && px[2] < 40;
}
bool IsDark(const OffscreenPlayerTest::Rgba& px)
{
    return px[0] < 30 && px[1] < 30 && px[2] < 30;
}
bool IsLit(const OffscreenPlayerTest::Rgba& px)
{
    return px[0] > 150 && px[1] > 150 && px[2] > 150;
}

class GeometryWorldDraw : public OffscreenPlayerTest { };

}  // namespace

TEST_F(GeometryWorldDraw, RedVertexColoursFillTheQuad)
{
    Show((std::string(kHeader) + "Shape { appearance " + kWhite + " geometry " +
          Quad("color Color { color [ 1 0 0, 1 0 0, 1 0 0, 1 0 0 ] }") + " }\n")
             .c_str());
    EXPECT_TRUE(IsRed(Pixel(32, 32))) << Text(Pixel(32, 32));
    EXPECT_TRUE(IsDark(Pixel(0, 0))) << Text(Pixel(0, 0));
}

TEST_F(GeometryWorldDraw, FaceColoursColourEachFace)
{
    // Two faces side by side: red on the left, green on the right.
    Show((std::string(kHeader) + "Shape { appearance " + kWhite +
          " geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 0 -1 0, 0 1 0, -1 1 0,"
          " 1 -1 0, 1 1 0 ] } coordIndex [ 0 1 2 3 -1 1 4 5 2 -1 ] colorPerVertex FALSE"
          " color Color { color [ 1 0 0, 0 1 0 ] } } }\n")
             .c_str());
    const Rgba left = Pixel(20, 32), right = Pixel(44, 32);
    EXPECT_TRUE(IsRed(left)) << Text(left);
    EXPECT_TRUE(right[1] > 150 && right[0] < 40) << Text(right);
}

TEST_F(GeometryWorldDraw, FlatShadedFacesAreLitByTheirFaceNormals)
{
    // creaseAngle 0 over four faces of ten points: an indexed shell marked for face normals,
    // drawn in sub-meshes, lit as such.
    Show((std::string(kHeader) + "Shape { appearance " + kWhite +
          " geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 0, -1 1 0, -0.5 -1 0,"
          " -0.5 1 0, 0 -1 0, 0 1 0, 0.5 -1 0, 0.5 1 0, 1 -1 0, 1 1 0 ] }"
          " coordIndex [ 0 2 3 1 -1 2 4 5 3 -1 4 6 7 5 -1 6 8 9 7 -1 ] } }\n")
             .c_str());
    EXPECT_TRUE(IsLit(Pixel(20, 32))) << Text(Pixel(20, 32));
    EXPECT_TRUE(IsLit(Pixel(44, 32))) << Text(Pixel(44, 32));
}

TEST_F(GeometryWorldDraw, ColorRgbaIsBlendedOverTheBackground)
{
    Show((std::string(kHeader) + "Shape { appearance " + kWhite + " geometry " +
          Quad("color ColorRGBA { color [ 1 0 0 0.5, 1 0 0 0.5, 1 0 0 0.5, 1 0 0 0.5 ] }") + " }\n")
             .c_str());
    const Rgba centre = Pixel(32, 32);
    EXPECT_NEAR(centre[0], 128, 20) << Text(centre);
    EXPECT_LT(centre[1], 30) << Text(centre);
    EXPECT_FALSE(player->renderState->blend);
}

TEST_F(GeometryWorldDraw, ElevationGridColorRgbaIsBlendedToo)
{
    // A 2 by 2 grid over [-1, 1] facing the viewer (rotated up about x).
    Show((std::string(kHeader) +
          "Transform { rotation 1 0 0 1.5708 translation -1 1 0 children "
          "Shape { appearance " +
          kWhite +
          " geometry ElevationGrid { xDimension 2 zDimension 2 xSpacing 2 zSpacing 2"
          " height [ 0 0 0 0 ] solid FALSE"
          " color ColorRGBA { color [ 1 0 0 0.5, 1 0 0 0.5, 1 0 0 0.5, 1 0 0 0.5 ] } } } }\n")
             .c_str());
    const Rgba centre = Pixel(32, 32);
    EXPECT_NEAR(centre[0], 128, 20) << Text(centre);
    EXPECT_LT(centre[1], 30) << Text(centre);
}

TEST_F(GeometryWorldDraw, RedLineLightsTheMiddleRowAndLeavesTheNextShapeLit)
{
    // The line and a face set below it share one appearance: the line is drawn unlit in the
    // emissive colour, the face set lit in its diffuse colour.
    Show((std::string(kHeader) +
          "Shape { appearance DEF A Appearance { material Material { diffuseColor 1 0 0"
          " emissiveColor 1 0 0 } } geometry IndexedLineSet { coord Coordinate { point"
          " [ -2 0 0, 2 0 0 ] } coordIndex [ 0 1 ] } }\n"
          "Transform { translation 0 -0.9 0 children Shape { appearance USE A geometry " +
          Quad("", 0.2f) + " } }\n")
             .c_str());
    bool middle = false;
    for (int y = 30; y <= 33; ++y)
        middle = middle || IsRed(Pixel(32, y)) || IsRed(Pixel(5, y));
    EXPECT_TRUE(middle);
    EXPECT_TRUE(IsDark(Pixel(32, 48))) << Text(Pixel(32, 48));
    const Rgba quad = Pixel(32, 9);
    EXPECT_TRUE(IsRed(quad)) << Text(quad);
}

TEST_F(GeometryWorldDraw, DirectionalLightLightsOnlyItsGroup)
{
    const std::string shape = "Shape { appearance " + std::string(kWhite) + " geometry " +
        Quad("solid FALSE", 0.5f) + " }";
    Show((std::string(kHeader) + kDark +
          "Group { children [ DirectionalLight { direction 0 0 -1 }"
          " Transform { translation -0.7 0 0 children " +
          shape + " } ] }\nTransform { translation 0.7 0 0 children " + shape + " }\n")
             .c_str());
    EXPECT_TRUE(IsLit(Pixel(14, 32))) << Text(Pixel(14, 32));
    EXPECT_TRUE(IsDark(Pixel(50, 32))) << Text(Pixel(50, 32));
}

TEST_F(GeometryWorldDraw, AScopedLightAddsToTheHeadlight)
{
    // A dim light from the side, under the headlight: the quad's dim colour with the light
    // alone turns white with the headlight too (the light once took the headlight's slot).
    const std::string light =
        "Group { children [ DirectionalLight { direction 1 0 -1 intensity 0.2 } Shape { "
        "appearance " +
        std::string(kWhite) + " geometry " + Quad() + " } ] }\n";
    Show((std::string(kHeader) + kDark + light).c_str());
    const Rgba alone = Pixel(32, 32);
    EXPECT_LT(alone[0], 60) << Text(alone);
    Show((std::string(kHeader) + light).c_str());
    EXPECT_TRUE(IsLit(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(GeometryWorldDraw, APointLightThatIsNotGlobalLightsOnlyItsGroup)
{
    // X3D: "global" FALSE scopes a point light to its group even without a DirectionalLight
    // beside it, so the later sibling stays dark.
    const std::string shape = "Shape { appearance " + std::string(kWhite) + " geometry " +
        Quad("solid FALSE", 0.5f) + " }";
    Show((std::string("#X3D V3.0 utf8\nViewpoint { position 0 0 3 }\n") + kDark +
          "Group { children [ PointLight { location 0 0 2 global FALSE }"
          " Transform { translation -0.7 0 0 children " +
          shape + " } ] }\nTransform { translation 0.7 0 0 children " + shape + " }\n")
             .c_str(),
         2);
    EXPECT_TRUE(IsLit(Pixel(14, 32))) << Text(Pixel(14, 32));
    EXPECT_TRUE(IsDark(Pixel(50, 32))) << Text(Pixel(50, 32));
}

TEST_F(GeometryWorldDraw, GlobalPointLightShinesBeyondItsGroup)
{
    // The quad comes before the light's group: only a light the player applies reaches it, and
    // it does from the first frame on.
    const std::string world = std::string(kHeader) + kDark + "Shape { appearance " + kWhite +
        " geometry " + Quad() + " }\nGroup { children [ PointLight { location 0 0 2 } ] }\n";
    Show(world.c_str(), 1);
    EXPECT_TRUE(IsLit(Pixel(32, 32))) << Text(Pixel(32, 32));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(IsLit(Pixel(32, 32))) << Text(Pixel(32, 32));

    // Without global lights the light is scoped to its group.
    player->SetOption("globalPointLights", "FALSE");
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(IsDark(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(GeometryWorldDraw, GlobalLightUnderATransformAndASwitch)
{
    // The player places a global light by the transforms of its path, and a Switch that does
    // not show it switches it off.
    auto world = [](const char* choice) {
        return std::string(kHeader) + kDark + "Shape { appearance " + kWhite + " geometry " +
            Quad() + " }\nSwitch { whichChoice " + choice +
            " choice Transform { translation 0 0 -4 children PointLight { location 0 0 6 } } }\n";
    };
    Show(world("0").c_str());
    EXPECT_TRUE(IsLit(Pixel(32, 32))) << Text(Pixel(32, 32));
    Show(world("-1").c_str());
    EXPECT_TRUE(IsDark(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(GeometryWorldDraw, ScopedPointLightUnderATransformIsPlacedInTheWorld)
{
    // A light and the quad under one moved Transform: the light stays where the Transform puts
    // it whatever model matrix the drawing left loaded; behind the quad it leaves it dark.
    auto world = [](const char* z, const char* back) {
        return std::string(kHeader) + kDark + "Transform { translation 0 0 " + z +
            " children [ PointLight { location 0 0 1 global FALSE }"
            " Transform { translation 0 0 " +
            back + " children Shape { appearance " + kWhite + " geometry " + Quad() + " } } ] }\n";
    };
    Show(world("1", "-1").c_str());
    EXPECT_TRUE(IsLit(Pixel(32, 32))) << Text(Pixel(32, 32));
    Show(world("-3", "3").c_str());
    EXPECT_TRUE(IsDark(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(GeometryWorldDraw, HostileIndicesAndCountsDrawWithoutHarm)
{
    // Every index and count below points outside its array or overflows a sum; the world loads
    // and draws (run under the address sanitizer, nothing is read or written out of bounds).
    const std::string world = std::string(kHeader) +
        "DEF P Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }\n"
        "Shape { appearance " +
        kWhite +
        " geometry IndexedFaceSet { coord USE P"
        " coordIndex [ 0 1 2147483647 2 -2147483648 3 -1 -1 4 0 1 2 ]"
        " normalIndex [ 2147483647 -7 2000000000 ] texCoordIndex [ 2147483647 0 -3 1999999999 ]"
        " colorIndex [ 2147483647 1 -9 ] colorPerVertex FALSE creaseAngle 1"
        " color Color { color [ 1 0 0, 0 1 0 ] }"
        " texCoord TextureCoordinate { point [ 0 0 ] } normal Normal { vector [ 0 0 1 ] } } }\n"
        "Shape { geometry IndexedFaceSet { coord USE P coordIndex [ 0 1 2 3 ]"
        " colorIndex [ 2147483647 0 5 1 ] color ColorRGBA { color [ 1 0 0 0.5 ] } } }\n"
        "Shape { geometry IndexedLineSet { coord USE P coordIndex [ 0 9 1 -1 -1 2 3 ]"
        " colorPerVertex FALSE colorIndex [ 2147483647 -4 ] color Color { color [ 1 0 0 ] } } }\n"
        "Shape { geometry IndexedLineSet { coord USE P coordIndex [ 0 1 2 ]"
        " colorIndex [ 0 2147483647 1 ] color Color { color [ 1 0 0, 0 1 0 ] } } }\n"
        "Shape { geometry LineSet { coord USE P vertexCount [ 2147483647 -5 2 2147483647 ] } }\n"
        "Shape { geometry PointSet { coord Coordinate { } color Color { color [ 1 0 0 ] } } }\n"
        "Shape { geometry TriangleStripSet { coord USE P stripCount [ 3 2147483647 ] } }\n"
        "Shape { geometry TriangleFanSet { coord USE P fanCount [ -2147483648 2147483647 3 ] } }\n"
        "Shape { geometry IndexedTriangleStripSet { coord USE P"
        " index [ 2147483647 0 1 2 -2147483648 3 2147483647 ] } }\n"
        "Shape { geometry IndexedTriangleFanSet { coord USE P"
        " index [ 0 2147483647 1 2 3 -1 ] } }\n"
        "Shape { geometry IndexedTriangleSet { coord USE P index [ 0 1 2147483647 2 3 1 ] } }\n";
    Show(world.c_str(), 2);
    // The good parts still draw.
    EXPECT_FALSE(IsDark(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(GeometryWorldDraw, StaticGroupKeepsTheListsARebuildAndTheWriterNeed)
{
    Show((std::string(kHeader) + "StaticGroup { children Shape { appearance " + kWhite +
          " geometry DEF F IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0,"
          " -1 1 0 ] } coordIndex [ 0 1 2 3 -1 ] texCoordIndex [ 0 1 2 3 -1 ]"
          " texCoord DEF T TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } } } }\n")
             .c_str(),
         2);
    EXPECT_FALSE(IsDark(Pixel(32, 32))) << Text(Pixel(32, 32));
    auto* faces = dynamic_cast<SnIndexedFaceSet*>(player->getWorld()->getNode(GName("F")));
    auto* tex = dynamic_cast<SnTextureCoordinate*>(player->getWorld()->getNode(GName("T")));
    ASSERT_TRUE(faces && tex);
    EXPECT_EQ(faces->coordIndex.getNum(), 5);
    EXPECT_EQ(faces->texCoordIndex.getNum(), 5);
    EXPECT_EQ(tex->point.getNum(), 4);
    // A change that drops the shell builds it again from the same lists.
    faces->solid.setValue(false);
    EXPECT_EQ(faces->getShell(), nullptr);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_NE(faces->getShell(), nullptr);
}

TEST_F(GeometryWorldDraw, ConcaveFaceIsTriangulatedWhenNotConvex)
{
    // An L whose list starts at a corner that cannot see the whole face: a fan from it would
    // cover the notch around the centre.
    Show((std::string(kHeader) + "Shape { appearance " + kWhite +
          " geometry IndexedFaceSet { convex FALSE coord Coordinate { point [ 1 -1 0, 1 -0.5 0,"
          " -0.5 -0.5 0, -0.5 1 0, -1 1 0, -1 -1 0 ] } coordIndex [ 0 1 2 3 4 5 -1 ] } }\n")
             .c_str());
    EXPECT_TRUE(IsDark(Pixel(32, 32))) << Text(Pixel(32, 32));
    EXPECT_TRUE(IsLit(Pixel(45, 13))) << Text(Pixel(45, 13));
    EXPECT_TRUE(IsLit(Pixel(13, 45))) << Text(Pixel(13, 45));
}

TEST_F(GeometryWorldDraw, ALargeFaceSetBehindAWallIsSkippedByTheOcclusionQuery)
{
    if (!player->renderState->hasOcclusionQueries)
        GTEST_SKIP() << "the device has no occlusion queries";
    // A red square at depth z drawn after a blue wall at z = 0: `copies` coincident quads, so
    // that its shell has 4 × copies vertices.
    auto redSquare = [](float z, int copies) {
        const std::string d = std::to_string(z);
        std::string points, faces;
        for (int i = 0; i < copies; ++i) {
            points +=
                "-0.5 -0.5 " + d + ", 0.5 -0.5 " + d + ", 0.5 0.5 " + d + ", -0.5 0.5 " + d + ", ";
            for (int k = 0; k < 4; ++k)
                faces += std::to_string(4 * i + k) + " ";
            faces += "-1 ";
        }
        return "Shape { appearance Appearance { material Material { emissiveColor 1 0 0 } }"
               " geometry IndexedFaceSet { coord Coordinate { point [ " +
            points + "] } coordIndex [ " + faces + "] } }\n";
    };
    const std::string wall = "Shape { appearance Appearance { material Material { emissiveColor"
                             " 0 0 1 } } geometry " +
        Quad("", 3) + " }\n";
    struct Case {
        const char* shapes;  // "occlusionCullingGeometry"
        const char* limit;   // "occlusionCullingVertexLimit"
        float z;
        int copies;
        bool queried, hidden;
    };
    const Case cases[] = {
        {"TRUE", "128", -2, 40, true, true},   // behind the wall: not drawn
        {"TRUE", "128", 1, 40, true, false},   // in front: drawn
        {"TRUE", "128", -2, 2, false, false},  // small: never queried (the depth test hides it)
        {"TRUE", "4", -2, 2, true, true},      // above a lower limit
        {"FALSE", "4", -2, 40, false, false},  // shapes are not queried
    };
    // Group queries are on throughout: they do not reach shapes.
    ASSERT_TRUE(player->SetOption("occlusionCulling", "TRUE"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shapes) + " " + c.limit + " " + std::to_string(c.z) + " " +
                     std::to_string(c.copies));
        player->SetOption("occlusionCullingGeometry", c.shapes);
        player->SetOption("occlusionCullingVertexLimit", c.limit);
        const uint32_t checks = GglRenderTraversal::occlusionChecks;
        const uint32_t hidden = GglRenderTraversal::occlusionChecksSucceeded;
        Show((std::string(kHeader) + kDark + wall + redSquare(c.z, c.copies)).c_str());
        EXPECT_EQ(GglRenderTraversal::occlusionChecks > checks, c.queried);
        EXPECT_EQ(GglRenderTraversal::occlusionChecksSucceeded > hidden, c.hidden);
        EXPECT_EQ(IsRed(Pixel(32, 32)), c.z > 0) << Text(Pixel(32, 32));
    }
}

TEST_F(GeometryWorldDraw, AKeyholeFaceShowsItsHoleRound)
{
    // One face: an outer star (radius 3 and 2.6) back to its first corner, then a clockwise circle
    // of radius 1 back to its own first corner; the bridge between them runs along local +x. It
    // stands off the origin under a moved, turned and scaled parent, with a bare Shape after it.
    const float turn = 0.4f, scale = 0.25f, cx = 0.3f, cy = -0.2f, z = -0.5f;
    struct Case {
        int corners;  // of the star, and of the circle
        const char* crease;
    };
    for (const Case c : {Case {40, "0"}, Case {40, "3.14"}, Case {180, "0.5"}}) {
        SCOPED_TRACE(std::to_string(c.corners) + " corners, creaseAngle " + c.crease);
        std::string points, index;
        for (int i = 0; i < c.corners; ++i) {
            const double a = 2 * M_PI * i / c.corners, r = i % 2 ? 2.6 : 3;
            points +=
                std::to_string(r * std::cos(a)) + " " + std::to_string(r * std::sin(a)) + " 0, ";
            index += std::to_string(i) + " ";
        }
        index += "0 ";
        for (int i = 0; i < c.corners; ++i) {
            const double a = -2 * M_PI * i / c.corners;
            points += std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0, ";
            index += std::to_string(c.corners + i) + " ";
        }
        index += std::to_string(c.corners) + " -1";
        Show((std::string(kHeader) + "Transform { translation " + std::to_string(cx) + " " +
              std::to_string(cy) + " " + std::to_string(z) + " rotation 0 0 1 " +
              std::to_string(turn) + " scale " + std::to_string(scale) + " " +
              std::to_string(scale) + " " + std::to_string(scale) + " children [ Shape {" +
              " appearance " + kWhite + " geometry IndexedFaceSet { convex FALSE solid FALSE" +
              " creaseAngle " + c.crease + " coord Coordinate { point [ " + points +
              "] } coordIndex [ " + index + " ] } }" +
              " Transform { translation -3.6 3.6 0 children Shape { geometry Box {} } } ] }\n")
                 .c_str());
        // Pixels per unit at the face's depth, the default field of view being 45°.
        const double perUnit = 32 / ((3 - z) * std::tan(M_PI / 8));
        auto at = [&](double r, double a) {
            const double x = cx + scale * r * std::cos(a + turn);
            const double y = cy + scale * r * std::sin(a + turn);
            return Pixel(int(std::lround(32 + x * perUnit)), int(std::lround(32 + y * perUnit)));
        };
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + 1));
            for (int k = 0; k < 12; ++k) {
                const double a = 2 * M_PI * k / 12;  // k = 0 lies along the bridge
                EXPECT_TRUE(IsDark(at(0.6, a))) << "hole at " << k << ": " << Text(at(0.6, a));
                EXPECT_TRUE(IsLit(at(1.8, a))) << "ring at " << k << ": " << Text(at(1.8, a));
            }
            EXPECT_TRUE(IsDark(at(0, 0))) << Text(at(0, 0));
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        }
    }
}

TEST_F(GeometryWorldDraw, LargeFacesTheTessellatorTakesQuicklyAreDrawnWhole)
{
    // Each face stands off the origin under a moved, turned and scaled parent, with a bare Shape
    // after it: the pixels it lights are those whose centres lie inside it, holes left out, in
    // the first frame and in the next.
    const double turn = 0.4, scale = 0.45, cx = 0.15, cy = -0.1, z = -0.5;
    struct Case {
        const char* name;
        largefaces::Contour contour;
        double grow;  // the face's own scale
    };
    largefaces::Contour plate = largefaces::Plate(50);
    for (auto& [x, y] : plate)
        x -= 0.5, y -= 0.5;
    const Case cases[] = {
        {"plate of 2,500 holes", plate, 2.6},
        {"star of 9,998 corners", largefaces::Star(9998), 1.8},
        {"coastline of 10,000 corners", largefaces::Coast(10000), 1.8},
    };
    // The bare Shape's box, placed in the parent so that it lands below and left of the face.
    const double boxX = (-1.15 * std::cos(turn) - 1.15 * std::sin(turn)) / scale;
    const double boxY = (1.15 * std::sin(turn) - 1.15 * std::cos(turn)) / scale;
    const double perUnit = 32 / ((3 - z) * std::tan(M_PI / 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        largefaces::Contour face = c.contour;
        std::string points, index;
        for (size_t i = 0; i < face.size(); ++i) {
            face[i] = {c.grow * face[i].first, c.grow * face[i].second};
            points += std::to_string(face[i].first) + " " + std::to_string(face[i].second) + " 0,";
            index += std::to_string(i) + " ";
        }
        Show((std::string(kHeader) + "Transform { translation " + std::to_string(cx) + " " +
              std::to_string(cy) + " " + std::to_string(z) + " rotation 0 0 1 " +
              std::to_string(turn) + " scale " + std::to_string(scale) + " " +
              std::to_string(scale) + " " + std::to_string(scale) +
              " children [ Shape { appearance Appearance { material Material { emissiveColor 1 1"
              " 1 diffuseColor 0 0 0 } } geometry IndexedFaceSet { convex FALSE solid FALSE"
              " coord Coordinate { point [ " +
              points + "] } coordIndex [ " + index + "-1 ] } } Transform { translation " +
              std::to_string(boxX) + " " + std::to_string(boxY) +
              " 0 children Shape { geometry Box { size 0.3 0.3 0.3 } } } ] }\n")
                 .c_str());
        // The pixels near the face (the box lies beyond), and whether their centres lie inside.
        std::vector<std::pair<int, bool>> near;
        int inside = 0;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px) {
                const double dx = (px + 0.5 - 32) / perUnit - cx;
                const double dy = (py + 0.5 - 32) / perUnit - cy;
                if (std::hypot(dx, dy) > 2.5 * scale)
                    continue;
                const double lx = (dx * std::cos(turn) + dy * std::sin(turn)) / scale;
                const double ly = (-dx * std::sin(turn) + dy * std::cos(turn)) / scale;
                near.push_back({py * kSize + px, largefaces::Inside(face, lx, ly)});
                inside += near.back().second;
            }
        ASSERT_GT(inside, 400);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + 1));
            int lit = 0, wrong = 0;
            for (auto const& [at, in] : near) {
                const bool on = IsLit(Pixel(at % kSize, at / kSize));
                lit += on;
                wrong += in != on;
            }
            // Sub-pixel holes and spikes leave a few pixels either way at their edges.
            EXPECT_NEAR(lit, inside, 0.03 * inside);
            EXPECT_LT(wrong, 0.08 * inside);
            const int bx = int(32 + (cx - 1.15) * perUnit), by = int(32 + (cy - 1.15) * perUnit);
            EXPECT_TRUE(IsLit(Pixel(bx, by))) << Text(Pixel(bx, by));
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        }
    }
}

TEST_F(GeometryWorldDraw, GivenFaceNormalsLightTheirFaces)
{
    // Two faces side by side, the left given (0, 0, 1) and the right (0, 0.8, 0.6), under a light
    // along -z: 255 and 153 (0.6 of it). They stand under a moved, turned and scaled parent that
    // turns about z (which keeps each normal's z), with a bare Shape after them, in the first
    // frame and in the later, culled ones.
    const double turn = 0.3, scale = 1.2, cx = 0.2, cy = -0.1, z = -1;
    const double perUnit = 32 / ((3 - z) * std::tan(M_PI / 8));
    // The pixel that a point of the parent's x-y plane lands on.
    auto pixel = [&](double x, double y) {
        const double wx = scale * (x * std::cos(turn) - y * std::sin(turn)) + cx;
        const double wy = scale * (x * std::sin(turn) + y * std::cos(turn)) + cy;
        return std::pair<int, int>(int(32 + wx * perUnit), int(32 + wy * perUnit));
    };
    // The left face spans x -1.2 to -0.2, the right 0.2 to 1.2, both y -0.5 to 0.5.
    const std::string quads = "coord Coordinate { point [ -1.2 -0.5 0, -0.2 -0.5 0, -0.2 0.5 0,"
                              " -1.2 0.5 0, 0.2 -0.5 0, 1.2 -0.5 0, 1.2 0.5 0, 0.2 0.5 0";
    auto face = [](const char* points, const char* index, const char* vector) {
        return std::string("Shape { appearance ") + kWhite +
            " geometry IndexedFaceSet { normalPerVertex FALSE coord Coordinate { point [ " +
            points + " ] } coordIndex [ " + index + " ] normal Normal { vector [ " + vector +
            " ] } } }\n";
    };
    const char* left = "-1.2 -0.5 0, -0.2 -0.5 0, -0.2 0.5 0, -1.2 0.5 0";
    const char* right = "0.2 -0.5 0, 1.2 -0.5 0, 1.2 0.5 0, 0.2 0.5 0";
    auto faceSet = [&](const std::string& points, const char* fields) {
        return std::string("Shape { appearance ") + kWhite +
            " geometry IndexedFaceSet { normalPerVertex FALSE " + points + " ] } " + fields +
            " } }\n";
    };
    // The grid is turned up about x: its cells' +y normals face +z, (0, 0.6, 0.8) turns to
    // (0, -0.8, 0.6).
    const std::string grid =
        "Transform { translation -1.2 0.5 0 rotation 1 0 0 1.5708 children Shape { appearance " +
        std::string(kWhite) +
        " geometry ElevationGrid { xDimension 3 zDimension 2 xSpacing 1.2 zSpacing 1"
        " height [ 0 0 0 0 0 0 ] normalPerVertex FALSE"
        " normal Normal { vector [ 0 1 0, 0 0.6 0.8 ] } } } }\n";
    struct Case {
        const char* name;
        std::string shapes;
        bool gridCells;  // the faces are the grid's cells, x -1.2 to 0 and 0 to 1.2
    };
    const Case cases[] = {
        {"one normal a face",
         faceSet(quads,
                 "coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ]"
                 " normal Normal { vector [ 0 0 1, 0 0.8 0.6 ] }"),
         false},
        {"through normalIndex",
         faceSet(quads,
                 "coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ] normalIndex [ 1 0 ]"
                 " normal Normal { vector [ 0 0.8 0.6, 0 0 1 ] }"),
         false},
        {"not convex",
         faceSet(quads,
                 "convex FALSE coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ]"
                 " normal Normal { vector [ 0 0 1, 0 0.8 0.6 ] }"),
         false},
        // Points beyond eight cut the shell into pieces, which draw the given normals too.
        {"in pieces",
         faceSet(quads + ", 5 5 0, 6 5 0",
                 "coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ]"
                 " normal Normal { vector [ 0 0 1, 0 0.8 0.6 ] }"),
         false},
        {"one face a shell, with and without its -1",
         face(left, "0 1 2 3", "0 0 1") + face(right, "0 1 2 3 -1", "0 0.8 0.6"), false},
        {"one face a shell, through normalIndex",
         face(left, "0 1 2 3 -1 ] normalIndex [ 1", "0 0.8 0.6, 0 0 1") +
             face(right, "0 1 2 3 -1 ] normalIndex [ 0", "0 0.8 0.6"),
         false},
        {"elevation grid", grid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show((std::string(kHeader) + kDark +
              "DirectionalLight { direction 0 0 -1 }\nTransform { translation " +
              std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(z) +
              " rotation 0 0 1 " + std::to_string(turn) + " scale " + std::to_string(scale) + " " +
              std::to_string(scale) + " " + std::to_string(scale) + " children [\n" + c.shapes +
              "Transform { translation 0 -1.2 0 children Shape { geometry Box { size 0.3 0.3 0.3 "
              "} } }\n] }\n")
                 .c_str());
        const double l = c.gridCells ? -0.6 : -0.7, r = c.gridCells ? 0.6 : 0.7;
        for (int frame = 1; frame <= 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame > 1)
                DrawAsWindow();
            const auto [lx, ly] = pixel(l, 0);
            const auto [rx, ry] = pixel(r, 0);
            const auto [bx, by] = pixel(0, -1.2);
            const Rgba a = Pixel(lx, ly), b = Pixel(rx, ry), box = Pixel(bx, by);
            EXPECT_NEAR(a[0], 255, 3) << Text(a);
            EXPECT_NEAR(b[0], 153, 3) << Text(b);
            EXPECT_TRUE(IsLit(box)) << Text(box);
        }
    }
}

// Flat faces of four and five corners, drawn corner by corner, cover and colour the same pixels
// as the triangles the driver makes of each polygon written as faces of their own, in both
// windings, with a corner outside the points left out of its face; under a moved, turned and
// scaled parent, a bare Shape after them, in the first frame and the later ones.
TEST_F(GeometryWorldDraw, FlatFacesOfManyCornersDrawAsTheirTrianglesDo)
{
    const std::string points = "coord Coordinate { point [ -1 -1 0, 0 -1 0, 1 -0.8 0, -1 0.2 0,"
                               " 0 0 0, 0.9 0.1 0, -0.8 1 0, 0.3 0.9 0, 1 1 0, 1.2 0.5 0 ] }";
    const std::string colours =
        " color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1, 1 0 1, 1 1 1, 0.5 0 0, "
        "0 0.5 0, 0 0 0.5 ] }";
    // Three quads, a pentagon and a quad with a corner outside the points (a triangle).
    const std::vector<std::vector<int>> faces = {
        {0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 9, 8, 7}, {5, 2, 99, 9}};
    auto polygons = [&](bool reversed) {
        std::string index;
        for (auto f : faces) {
            if (reversed)
                std::reverse(f.begin(), f.end());
            for (int i : f)
                index += std::to_string(i) + " ";
            index += "-1 ";
        }
        return index;
    };
    // Each polygon's corners (those inside the points) fanned as the driver sends them.
    auto triangles = [&](bool reversed) {
        std::string index;
        for (auto f : faces) {
            if (reversed)
                std::reverse(f.begin(), f.end());
            f.erase(std::remove(f.begin(), f.end(), 99), f.end());
            for (size_t k = 1; k + 1 < f.size(); ++k)
                index += std::to_string(f[k]) + " " + std::to_string(f[k + 1]) + " " +
                    std::to_string(f[0]) + " -1 ";
        }
        return index;
    };
    auto world = [&](const std::string& index, bool reversed) {
        return std::string(kHeader) +
            "Transform { translation 0.2 -0.1 -0.5 rotation 0 0 1 0.3 scale 0.8 0.7 0.8 "
            "children [\nShape { appearance " +
            kWhite + " geometry IndexedFaceSet { solid FALSE ccw " + (reversed ? "FALSE" : "TRUE") +
            " " + points + colours + " coordIndex [ " + index +
            "] } }\nTransform { translation -1.1 -1.1 0 children Shape { geometry Box { size 0.3 "
            "0.3 0.3 } } }\n] }\n";
    };
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        std::vector<std::vector<Rgba>> seen[2];
        for (int written = 0; written < 2; ++written) {
            const std::string index = written ? triangles(reversed) : polygons(reversed);
            Show(world(index, reversed).c_str());
            ASSERT_FALSE(HasFatalFailure());
            seen[written].push_back(FramePixels());
            for (int frame = 2; frame <= 3; ++frame) {
                DrawAsWindow();
                seen[written].push_back(FramePixels());
            }
        }
        for (size_t frame = 0; frame < seen[0].size(); ++frame) {
            EXPECT_TRUE(seen[0][frame] == seen[1][frame]) << "frame " << frame + 1;
            int lit = 0;
            for (const Rgba& px : seen[0][frame])
                lit += px[0] + px[1] + px[2] > 60;
            EXPECT_GT(lit, int(seen[0][frame].size()) / 4) << "frame " << frame + 1;
        }
    }
}
