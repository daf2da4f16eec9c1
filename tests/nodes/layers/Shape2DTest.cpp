// Flat shapes drawn in a Layer2D: Material2D filling and outlines, Rectangle and Circle
// coverage, Transform2D's matrix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/math/Matrix.h"
#include "geometry/GShell.h"
#include "nodes/layers/SnBitmap.h"
#include "nodes/layers/SnCircle.h"
#include "nodes/layers/SnTransform2D.h"
#include "nodes/texture/SnTexture.h"
#include "player/SnScene.h"
#include "render/GTraversal.h"
#include "support/OffscreenPlayer.h"

namespace {

// One Shape in a pixel-metric Layer2D over the whole 64 × 64 frame: one unit is one pixel, the
// origin at the centre.
std::string FlatWorld(const std::string& material, const std::string& geometry,
                      const std::string& around = "")
{
    std::string shape =
        "Shape { appearance Appearance { material " + material + " } geometry " + geometry + " }";
    if (!around.empty())
        shape = around + " children " + shape + " }";
    return "#VRML V2.0 utf8\nLayer2D { pixelMetric TRUE children [ " + shape + " ] }\n";
}

const char* kRedFilled = "Material2D { emissiveColor 1 0 0 filled TRUE }";

// An 8 × 8 picture of four 4 × 4 quarters: red lower left, green lower right, blue upper left,
// white upper right (rows run from the bottom).
std::string Quarters()
{
    std::string rows;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rows +=
                y < 4 ? (x < 4 ? " 0xFF0000" : " 0x00FF00") : (x < 4 ? " 0x0000FF" : " 0xFFFFFF");
    return "PixelTexture { image 8 8 3" + rows + " }";
}

// A Shape with a texture and no material.
std::string TexturedWorld(const std::string& texture, const std::string& geometry)
{
    return "#VRML V2.0 utf8\nLayer2D { pixelMetric TRUE children [ Shape { appearance "
           "Appearance { texture " +
        texture + " } geometry " + geometry + " } ] }\n";
}

}  // namespace

class Flat2D : public OffscreenPlayerTest {
protected:
    bool Red(int x, int y) { return Text(Pixel(x, y)) == "255 0 0"; }
    // Whether a pixel of the colour lies in column x between rows y0 and y1 (lines fall on
    // either side of a pixel boundary).
    bool ColumnHas(int x, int y0, int y1, const char* colour)
    {
        for (int y = y0; y <= y1; ++y)
            if (Text(Pixel(x, y)) == colour)
                return true;
        return false;
    }
};

TEST_F(Flat2D, AFilledRectangleCoversExactlyItsPixels)
{
    Show(FlatWorld(kRedFilled, "Rectangle { size 20 10 }").c_str());
    Keep("rectangle");
    // 20 × 10 pixels centred on (32, 32): x 22..41, y 27..36.
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            covered += Red(x, y);
    EXPECT_EQ(covered, 200);
    EXPECT_TRUE(Red(22, 27));
    EXPECT_TRUE(Red(41, 36));
    EXPECT_FALSE(Red(21, 32));
    EXPECT_FALSE(Red(42, 32));
    EXPECT_FALSE(Red(32, 26));
    EXPECT_FALSE(Red(32, 37));
}

TEST_F(Flat2D, ACircleIsRound)
{
    Show(FlatWorld(kRedFilled, "Circle { radius 20 }").c_str());
    Keep("circle");
    // Just inside the radius in the four directions, outside just beyond it, and the corners of
    // the bounding square empty.
    const int in[][2] = {{32, 13}, {32, 50}, {13, 32}, {50, 32}, {32, 32}};
    const int out[][2] = {{32, 10}, {32, 53}, {10, 32}, {53, 32}, {16, 16}, {48, 48}, {16, 48}};
    for (const auto& p : in)
        EXPECT_TRUE(Red(p[0], p[1])) << p[0] << "," << p[1];
    for (const auto& p : out)
        EXPECT_FALSE(Red(p[0], p[1])) << p[0] << "," << p[1];
}

// Material2D's fill and outline: an outline only by default, faces with filled, no colour with
// full transparency; a plain Material fills.
TEST_F(Flat2D, Material2DChoosesFacesAndOutline)
{
    struct Case {
        const char* material;
        bool centre, edge;
    } cases[] = {
        {"Material2D { emissiveColor 1 0 0 }", false, true},
        {kRedFilled, true, true},
        {"Material2D { emissiveColor 1 0 0 filled TRUE transparency 1 }", false, false},
        {"Material { diffuseColor 0 0 0 emissiveColor 1 0 0 }", true, true},
    };
    for (const Case& c : cases) {
        Show(FlatWorld(c.material, "Rectangle { size 20 20 }").c_str());
        EXPECT_EQ(Red(32, 32), c.centre) << c.material;
        EXPECT_EQ(Red(22, 32) || Red(23, 32) || Red(21, 32), c.edge) << c.material;
    }
}

TEST_F(Flat2D, LinePropertiesWidenTheOutline)
{
    Show(FlatWorld("Material2D { emissiveColor 1 0 0 lineProps LineProperties { "
                   "linewidthScaleFactor 4 } }",
                   "Rectangle { size 30 30 }")
             .c_str());
    Keep("outline");
    int across = 0;  // red pixels along the row through the left edge
    for (int x = 10; x < 24; ++x)
        across += Red(x, 32);
    EXPECT_GE(across, 4);
    EXPECT_FALSE(Red(32, 32));
}

TEST_F(Flat2D, Transform2DMovesAndRotates)
{
    // Moved right by 16: the 8 × 8 square spans x 44..51.
    Show(FlatWorld(kRedFilled, "Rectangle { size 8 8 }", "Transform2D { translation 16 0").c_str());
    Keep("moved");
    EXPECT_TRUE(Red(47, 32));
    EXPECT_FALSE(Red(32, 32));
    // A 40 × 4 bar turned a quarter turn stands upright.
    Show(FlatWorld(kRedFilled, "Rectangle { size 40 4 }", "Transform2D { rotationAngle 1.5708")
             .c_str());
    Keep("rotated");
    EXPECT_TRUE(Red(32, 15));
    EXPECT_TRUE(Red(32, 48));
    EXPECT_FALSE(Red(15, 32));
    EXPECT_FALSE(Red(48, 32));
}

TEST(Transform2DMatrix, ComposesAboutTheCentre)
{
    struct Case {
        const char* field;
        const char* value;
        Point3<float> from, to;
    } cases[] = {
        // A set centre counts even where translation cancels it.
        {"center", "-1 -2", {0, 0, 0}, {1, 2, 0}},
        {"rotationAngle", "1.5707964", {2, 0, 0}, {1, 1, 0}},  // with centre 1 0 below
        {"scaleOrientation", "0.7853982", {1, 1, 0}, {2, 2, 0}},
        {"scaleOrientation", "0.7853982", {1, -1, 0}, {1, -1, 0}},
    };
    for (const Case& c : cases) {
        Ref<SnTransform2D> node(new SnTransform2D);
        if (std::string(c.field) == "center") {
            node->translation.set("1 2");
            node->center.set(c.value);
        } else if (std::string(c.field) == "rotationAngle") {
            node->center.set("1 0");
            node->rotationAngle.set(c.value);
        } else {
            node->scale.set("2 1");
            node->scaleOrientation.set(c.value);
        }
        Matrix m;
        ASSERT_TRUE(node->getMatrix(m));
        const Point3<float> p = m * c.from;
        EXPECT_NEAR(p.x, c.to.x, 1e-5) << c.field << " " << c.value;
        EXPECT_NEAR(p.y, c.to.y, 1e-5) << c.field << " " << c.value;
    }
    Ref<SnTransform2D> plain(new SnTransform2D);
    Matrix m;
    plain->getMatrix(m);
    EXPECT_EQ(m.kind, MK_IDENTITY);
    plain->translation.set("3 0");  // a change makes the cached matrix stale
    plain->getMatrix(m);
    EXPECT_NEAR((m * Point3<float>(0, 0, 0)).x, 3, 1e-6);
}

TEST(CircleShell, VertexCountFollowsTessellation)
{
    struct Case {
        int tessellation, vertices;
    } cases[] = {{16, 32}, {0, 32}, {8, 16}};
    for (const Case& c : cases) {
        Ref<SnCircle> circle(new SnCircle);
        GTraversal t;
        t.tessellation = c.tessellation;
        circle->BuildShell(t);
        ASSERT_NE(circle->getShell(), nullptr);
        EXPECT_EQ(circle->getShell()->GetV()->getLength(), c.vertices) << c.tessellation;
    }
}

// An L-shaped polygon fills only the L: the notch stays empty; its line set outlines it.
TEST_F(Flat2D, AnIndexedFaceSet2DFillsAConcavePolygonAndItsLineSetOutlinesIt)
{
    const std::string coord = "Coordinate2D { point [-20 -20, 20 -20, 20 0, 0 0, 0 20, -20 20] }";
    Show(FlatWorld(kRedFilled, "IndexedFaceSet2D { coord " + coord + " coordIndex [0 1 2 3 4 5] }")
             .c_str());
    Keep("faceset");
    EXPECT_TRUE(Red(20, 20));   // lower left arm
    EXPECT_TRUE(Red(45, 20));   // lower right arm
    EXPECT_TRUE(Red(20, 45));   // upper left arm
    EXPECT_FALSE(Red(45, 45));  // the notch
    Show(FlatWorld("Material2D { emissiveColor 0 1 0 }",
                   "IndexedLineSet2D { coord " + coord + " coordIndex [0 1 2 3 4 5 0] }")
             .c_str());
    Keep("lineset");
    EXPECT_TRUE(ColumnHas(32, 11, 12, "0 255 0"));  // on the bottom edge
    EXPECT_EQ(Text(Pixel(20, 20)), "0 0 0");        // inside: not filled
    EXPECT_EQ(Text(Pixel(45, 45)), "0 0 0");
}

TEST_F(Flat2D, IndexedLineSet2DColoursEachPolyline)
{
    Show(FlatWorld("Material2D { emissiveColor 1 1 1 }",
                   "IndexedLineSet2D { coord Coordinate2D { point [-20 -10, 20 -10, -20 10, 20 "
                   "10] } coordIndex [0 1 -1 2 3] colorPerVertex FALSE color Color { color [1 0 "
                   "0, 0 0 1] } }")
             .c_str());
    Keep("polylines");
    EXPECT_TRUE(ColumnHas(32, 21, 22, "255 0 0"));
    EXPECT_TRUE(ColumnHas(32, 41, 42, "0 0 255"));
    EXPECT_FALSE(ColumnHas(32, 24, 40, "255 0 0") || ColumnHas(32, 24, 40, "0 0 255"));
}

// A Curve2D outlines its path by default and fills the closed path when its material fills.
TEST_F(Flat2D, Curve2DDrawsItsPathAndFillsIt)
{
    const std::string curve = "Curve2D { point Coordinate2D { point [-20 -20, 20 -20, 20 20, "
                              "-20 20, -20 -20] } }";
    Show(FlatWorld("Material2D { emissiveColor 1 0 0 }", curve).c_str());
    Keep("curve");
    EXPECT_FALSE(Red(32, 32));
    EXPECT_TRUE(ColumnHas(32, 11, 12, "255 0 0"));
    Show(FlatWorld(kRedFilled, curve).c_str());
    Keep("curvefilled");
    EXPECT_TRUE(Red(32, 32));
}

// A Bitmap takes its size from its image: one pixel per texel in a pixel-metric layer, its
// quarters where the picture has them; a scale component stretches that side only.
TEST_F(Flat2D, ABitmapShowsItsImagePixelForPixel)
{
    Show(TexturedWorld("DEF T " + Quarters(), "DEF B Bitmap { }").c_str());
    Keep("bitmap");
    // 8 × 8 pixels centred on (32, 32): x and y 28..35.
    // The corners' texture coordinates stop at 511/512, so a quarter's first pixel row takes
    // a trace of its neighbour.
    const struct {
        int x, y;
        Rgba colour;
    } texels[] = {{28, 28, {255, 0, 0}},     {31, 31, {255, 0, 0}},    {32, 28, {0, 255, 0}},
                  {35, 31, {0, 255, 0}},     {28, 32, {0, 0, 255}},    {31, 35, {0, 0, 255}},
                  {32, 32, {255, 255, 255}}, {35, 35, {255, 255, 255}}};
    for (const auto& t : texels) {
        const Rgba p = Pixel(t.x, t.y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], t.colour[c], 4) << t.x << "," << t.y << ": " << Text(p);
    }
    for (const auto& p :
         {std::pair(27, 32), std::pair(36, 32), std::pair(32, 27), std::pair(32, 36)})
        EXPECT_EQ(Text(Pixel(p.first, p.second)), "0 0 0") << p.first << "," << p.second;
    auto* bitmap = dynamic_cast<SnBitmap*>(player->getWorld()->getNode(GName("B")));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->imageSize.x, 8.0f);
    EXPECT_EQ(bitmap->imageSize.y, 8.0f);
    // Repeat fields never given are turned off, so the edges do not wrap.
    auto* texture = dynamic_cast<SnTexture*>(player->getWorld()->getNode(GName("T")));
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->repeatS.getValue());
    EXPECT_FALSE(texture->repeatT.getValue());

    Show(TexturedWorld(Quarters(), "Bitmap { scale 2 -1 }").c_str());
    Keep("bitmapscaled");
    EXPECT_EQ(Text(Pixel(24, 28)), "255 0 0");
    EXPECT_EQ(Text(Pixel(39, 35)), "255 255 255");
    EXPECT_EQ(Text(Pixel(23, 32)), "0 0 0");
    EXPECT_EQ(Text(Pixel(40, 32)), "0 0 0");
    EXPECT_EQ(Text(Pixel(32, 36)), "0 0 0");
}

TEST_F(Flat2D, ABitmapWithoutAPictureDrawsNothing)
{
    Show(TexturedWorld("ImageTexture { url \"no-such-picture.png\" }", "DEF B Bitmap { }").c_str());
    Show("#VRML V2.0 utf8\nLayer2D { pixelMetric TRUE children [ Shape { appearance Appearance "
         "{ material Material2D { filled TRUE } } geometry DEF B Bitmap { } } ] }\n");
    for (int y = 0; y < kSize; y += 4)
        for (int x = 0; x < kSize; x += 4)
            ASSERT_EQ(Text(Pixel(x, y)), "0 0 0") << x << "," << y;
    auto* bitmap = dynamic_cast<SnBitmap*>(player->getWorld()->getNode(GName("B")));
    ASSERT_TRUE(bitmap);
    EXPECT_LT(bitmap->imageSize.x, 0.0f);
}

// Texture and colour index lists of their own make corners that differ from their coordinate:
// the picture turned by half a turn, and one colour for every corner.
TEST_F(Flat2D, IndexedFaceSet2DFollowsItsTextureAndColourIndices)
{
    const std::string square =
        "coord Coordinate2D { point [-16 -16, 16 -16, 16 16, -16 16] } coordIndex [0 1 2 3] ";
    const std::string texture = "PixelTexture { image 2 2 3 0xFF0000 0x00FF00 0x0000FF 0xFFFFFF "
                                "repeatS FALSE repeatT FALSE }";
    const std::string coords = "texCoord TextureCoordinate { point [0 0, 1 0, 1 1, 0 1] } ";
    Show(TexturedWorld(texture, "IndexedFaceSet2D { " + square + coords + "}").c_str());
    EXPECT_EQ(Text(Pixel(17, 17)), "255 0 0");
    EXPECT_EQ(Text(Pixel(46, 46)), "255 255 255");
    Show(TexturedWorld(texture,
                       "IndexedFaceSet2D { " + square + coords + "texCoordIndex [2 3 0 1] }")
             .c_str());
    Keep("facesettexindex");
    EXPECT_EQ(Text(Pixel(17, 17)), "255 255 255");
    EXPECT_EQ(Text(Pixel(46, 17)), "0 0 255");
    EXPECT_EQ(Text(Pixel(46, 46)), "255 0 0");
    EXPECT_EQ(Text(Pixel(17, 46)), "0 255 0");

    Show(FlatWorld(kRedFilled,
                   "IndexedFaceSet2D { " + square +
                       "color Color { color [1 0 0, 0 0 1] } colorIndex [1 1 1 1] }")
             .c_str());
    Keep("facesetcolourindex");
    EXPECT_EQ(Text(Pixel(17, 17)), "0 0 255");
    EXPECT_EQ(Text(Pixel(32, 32)), "0 0 255");
    EXPECT_EQ(Text(Pixel(46, 46)), "0 0 255");
}

// A route into a Coordinate2D's point moves the face drawn through it, whether the set moves its
// corners in place (convex) or builds its shell again (concave, or another number of points).
TEST_F(Flat2D, ARoutedPointChangeMovesTheDrawnFace)
{
    const char* lowerLeft = "[-20 -20, -4 -20, -4 -4, -20 -4]";
    struct Case {
        const char* convex;
        const char* moved;
    } cases[] = {{"TRUE", "[4 4, 20 4, 20 20, 4 20]"},
                 {"FALSE", "[4 4, 20 4, 20 20, 4 20]"},
                 {"TRUE", "[4 4, 20 4, 20 20]"}};
    for (const Case& c : cases) {
        const std::string world =
            FlatWorld(kRedFilled,
                      std::string("IndexedFaceSet2D { convex ") + c.convex +
                          " coord DEF C Coordinate2D { point " + lowerLeft + " } }") +
            "DEF SOURCE Coordinate2D { }\nROUTE SOURCE.point TO C.set_point\n";
        Show(world.c_str());
        EXPECT_TRUE(Red(20, 20)) << c.moved;
        EXPECT_FALSE(Red(48, 40)) << c.moved;
        SnField* source = player->getWorld()->getNode(GName("SOURCE"))->getField("point");
        source->set(c.moved);
        source->OnChanged();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        Keep("movedface");
        EXPECT_FALSE(Red(20, 20)) << c.moved;
        EXPECT_TRUE(Red(48, 40)) << c.moved;
    }

    // A Color node's change recolours the faces it colours.
    Show(FlatWorld(kRedFilled,
                   std::string("IndexedFaceSet2D { coord Coordinate2D { point ") + lowerLeft +
                       " } colorPerVertex FALSE color DEF COL Color { color 1 0 0 } }")
             .c_str());
    EXPECT_TRUE(Red(20, 20));
    SnField* colour = player->getWorld()->getNode(GName("COL"))->getField("color");
    colour->set("0 0 1");
    colour->OnChanged();
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Text(Pixel(20, 20)), "0 0 255");
}

// A line set follows its Coordinate2D and its Color: a routed point change moves the line drawn,
// a colour change recolours it.
TEST_F(Flat2D, ARoutedPointOrColourChangeRedrawsTheLineSet)
{
    Show((FlatWorld("Material2D { emissiveColor 1 1 1 }",
                    "IndexedLineSet2D { coord DEF C Coordinate2D { point [-20 -10, 20 -10] } "
                    "coordIndex [0 1] colorPerVertex FALSE color DEF COL Color { color 1 0 0 } }") +
          "DEF SOURCE Coordinate2D { }\nROUTE SOURCE.point TO C.set_point\n")
             .c_str());
    EXPECT_TRUE(ColumnHas(32, 21, 22, "255 0 0"));
    EXPECT_FALSE(ColumnHas(32, 41, 42, "255 0 0"));

    SnField* source = player->getWorld()->getNode(GName("SOURCE"))->getField("point");
    source->set("[-20 10, 20 10]");
    source->OnChanged();
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    Keep("movedline");
    EXPECT_FALSE(ColumnHas(32, 21, 22, "255 0 0"));
    EXPECT_TRUE(ColumnHas(32, 41, 42, "255 0 0"));

    SnField* colour = player->getWorld()->getNode(GName("COL"))->getField("color");
    colour->set("0 0 1");
    colour->OnChanged();
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(ColumnHas(32, 41, 42, "0 0 255"));
    EXPECT_FALSE(ColumnHas(32, 41, 42, "255 0 0"));
}

// A half-transparent Material2D draws its outline in the sorted transparent pass, blended: the
// filled shape's faces and the outline of an unfilled one both show at half strength.
TEST_F(Flat2D, AHalfTransparentMaterial2DBlendsFacesAndOutline)
{
    Show(
        FlatWorld("Material2D { emissiveColor 1 0 0 transparency 0.5 }", "Rectangle { size 20 20 }")
            .c_str());
    Keep("transparentoutline");
    int edge = 0;
    for (int x = 20; x <= 24; ++x)
        edge = std::max(edge, Pixel(x, 32)[0]);
    EXPECT_GT(edge, 90);
    EXPECT_LT(edge, 170);
    EXPECT_EQ(Text(Pixel(32, 32)), "0 0 0");
    Show(FlatWorld("Material2D { emissiveColor 1 0 0 filled TRUE transparency 0.5 lineProps "
                   "LineProperties { } }",
                   "Rectangle { size 20 20 }")
             .c_str());
    const int centre = Pixel(32, 32)[0];
    EXPECT_GT(centre, 90);
    EXPECT_LT(centre, 170);
}
