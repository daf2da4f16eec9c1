// Text of the named font families (SERIF, SANS, TYPEWRITER, or none) drawn from the outlines of a
// scalable system font: the layout of lines, justification, length, maxExtent and directions,
// and the drawing itself.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/Ref.h"
#include "geometry/GHitInfo.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "nodes/shape/GOutlineFont.h"
#include "nodes/shape/SnFontStyle.h"
#include "nodes/shape/SnText.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "support/OffscreenPlayer.h"

namespace {

struct Extent {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

class OutlineTextTest : public testing::Test {
protected:
    OutlineTextTest() : text(new SnText), style(new SnFontStyle)
    {
        text->fontStyle.set(style, false);
    }
    void SetUp() override
    {
        if (!GOutlineFont::Find("SERIF", false, false))
            GTEST_SKIP() << "no scalable font is installed (fonts-dejavu-core)";
    }

    static void setList(SnMFString& field, std::initializer_list<const char*> words)
    {
        field.editValues().Resize(0);
        for (const char* w : words)
            field.editValues().Append(GString(w));
    }
    void strings(std::initializer_list<const char*> words) { setList(text->string, words); }

    // The extent of the shell built with a player; every face a triangle.
    Extent build()
    {
        GTraversal t;
        t.player = &player;
        EXPECT_EQ(text->BuildShell(t), 1);
        Extent e;
        GShell* shell = text->getShell();
        EXPECT_NE(shell, nullptr);
        if (!shell)
            return e;
        EXPECT_GT(shell->GetFaceCount(), 0);
        for (int i = 0; i < shell->v.getLength(); ++i) {
            const Point3<float>& p = shell->v[i];
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
            EXPECT_EQ(p.z, 0);
        }
        return e;
    }

    GPlayer player;
    Ref<SnText> text;
    SnFontStyle* style;
};

}  // namespace

// The configuration read ahead on its own thread, while a font is being found: the same face
// comes back, and asking again starts nothing new.
TEST(OutlineFontPrepare, FindingWhileTheConfigurationIsReadGivesTheSameFace)
{
    GOutlineFont::Prepare();
    GOutlineFont::Prepare();
    auto sans = GOutlineFont::Find("SANS", false, false);
    if (!sans)
        GTEST_SKIP() << "no scalable font is installed (fonts-dejavu-core)";
    EXPECT_EQ(sans, GOutlineFont::Find("SANS", false, false));
    EXPECT_GT(sans->Glyph('A').triangles.size(), 0u);
}

TEST_F(OutlineTextTest, FamiliesFindScalableFaces)
{
    auto serif = GOutlineFont::Find("SERIF", false, false);
    auto bold = GOutlineFont::Find("SERIF", true, false);
    auto mono = GOutlineFont::Find("TYPEWRITER", false, false);
    ASSERT_TRUE(serif && bold && mono);
    EXPECT_NE(serif->fileName(), bold->fileName());
    EXPECT_EQ(serif, GOutlineFont::Find("SERIF", false, false));  // kept, not opened again
    // A monospace face advances every character alike.
    EXPECT_FLOAT_EQ(mono->Glyph('i').advance, mono->Glyph('W').advance);
    EXPECT_GT(serif->Glyph('W').advance, serif->Glyph('i').advance);
    // An outline with a hole: "o" is a ring of triangles, none at its centre.
    const GOutlineGlyph& o = serif->Glyph('o');
    EXPECT_GT(o.triangles.size(), 12u);
    EXPECT_GT(o.maxY, 0.3f);
    EXPECT_NEAR(o.minY, 0, 0.05f);
    EXPECT_TRUE(serif->Glyph(' ').triangles.empty());
    EXPECT_GT(serif->Glyph(' ').advance, 0);
    // An unknown family name goes to the system's default face.
    EXPECT_NE(GOutlineFont::Find("NoSuchFamilyAnywhere", false, false), nullptr);
}

TEST_F(OutlineTextTest, TheFirstBaselineLiesOnTheAxisAndSizeScales)
{
    strings({"Hello"});
    const Extent e = build();
    EXPECT_NEAR(e.minX, 0, 0.15f);
    EXPECT_NEAR(e.minY, 0, 0.05f);  // no descender in "Hello"
    EXPECT_GT(e.maxY, 0.6f);
    EXPECT_LT(e.maxY, 1.0f);
    EXPECT_GT(e.maxX, 2.0f);

    style->size.setValue(2);
    const Extent big = build();
    EXPECT_NEAR(big.maxX, 2 * e.maxX, 1e-3f);
    EXPECT_NEAR(big.maxY, 2 * e.maxY, 1e-3f);
}

TEST_F(OutlineTextTest, JustificationLengthAndMaxExtent)
{
    strings({"Wide"});
    const Extent begin = build();
    setList(style->justify, {"MIDDLE"});
    const Extent middle = build();
    EXPECT_NEAR(middle.minX + middle.maxX, 0, 0.15f);
    setList(style->justify, {"END"});
    const Extent end = build();
    EXPECT_LE(end.maxX, 0.0f);
    EXPECT_NEAR(end.maxX - end.minX, begin.maxX - begin.minX, 1e-3f);

    setList(style->justify, {"BEGIN"});
    text->length.editValues().Append(6);
    const Extent stretched = build();
    EXPECT_GT(stretched.maxX, 5.5f);
    EXPECT_LE(stretched.maxX, 6.0f);
    EXPECT_NEAR(stretched.maxY, begin.maxY, 1e-4f);  // only x is stretched

    text->maxExtent.setValue(1);
    const Extent compressed = build();
    EXPECT_LE(compressed.maxX, 1.0f);
    EXPECT_GT(compressed.maxX, 0.9f);
}

TEST_F(OutlineTextTest, LinesFollowTheDirectionsAndMinorJustification)
{
    strings({"A", "A"});
    const Extent down = build();
    EXPECT_NEAR(down.minY, -1, 0.05f);  // the second baseline one size lower
    style->spacing.setValue(2);
    EXPECT_NEAR(build().minY, -2, 0.05f);

    style->topToBottom.setValue(false);
    const Extent up = build();
    EXPECT_NEAR(up.minY, 0, 0.05f);
    EXPECT_GT(up.maxY, 2.5f);

    // ["BEGIN" "BEGIN"] puts the first line's top at y = 0 instead of its baseline.
    style->spacing.setValue(1);
    style->topToBottom.setValue(true);
    setList(style->justify, {"BEGIN", "BEGIN"});
    const Extent top = build();
    EXPECT_NEAR(top.maxY, 0, 1e-4f);
    setList(style->justify, {"BEGIN", "MIDDLE"});
    const Extent centred = build();
    EXPECT_NEAR(centred.minY + centred.maxY, 0, 1e-3f);

    // Right to left: the line ends at x = 0 for BEGIN.
    strings({"AB"});
    setList(style->justify, {"BEGIN"});
    style->leftToRight.setValue(false);
    const Extent rtl = build();
    EXPECT_LT(rtl.maxX, 0.05f);  // a glyph may reach a little past its advance
    EXPECT_LT(rtl.minX, -1.0f);
}

TEST_F(OutlineTextTest, TextWithoutFontStyleIsSerifAndBrokenUtf8IsReadAsBytes)
{
    text->fontStyle.set(nullptr, false);
    strings({"Qwerty"});
    const Extent e = build();
    EXPECT_LT(e.minY, -0.1f);  // the descenders of Q, y
    strings({"\xff\xfe"});
    build();
    EXPECT_NE(text->getShell(), nullptr);
    GTraversal noPlayer;
    EXPECT_EQ(text->BuildShell(noPlayer), 1);  // without a FontStyle: nothing, as for bitmaps
    EXPECT_EQ(text->getShell(), nullptr);
}

TEST_F(OutlineTextTest, RaysPickTheGlyphsButTextIsNoGround)
{
    strings({"\xe2\x96\x88"});  // a full block
    for (int mode : {int(GRaySelectTraversal::PICK_RAY), int(GRaySelectTraversal::PICK_GROUND)}) {
        SCOPED_TRACE(mode);
        GRaySelectTraversal t;
        t.player = &player;
        t.mode = GRaySelectTraversal::Mode(mode);
        t.ray.Set(Point3<float>(0.3f, 0.3f, 5), Point3<float>(0.3f, 0.3f, -5));
        t.eye = Point3<float>(0.3f, 0.3f, 5);
        t.InitializeAttributes();
        text->Traverse(t);
        if (mode == GRaySelectTraversal::PICK_RAY) {
            ASSERT_NE(t.GetHit(), nullptr);
            EXPECT_NEAR(t.GetHit()->worldPoint.z, 0, 1e-4f);
        } else {
            EXPECT_EQ(t.GetHit(), nullptr);
        }
    }
}

// A ray that misses the laid-out text makes no shell of it; one that meets it picks as before.
TEST_F(OutlineTextTest, APickMakesAShellOnlyForARayThatMeetsTheTextsBox)
{
    strings({"\xe2\x96\x88", "ab"});
    GBBoxTraversal measure;
    measure.PrepareMeasure(&player, false);
    text->Traverse(measure);
    ASSERT_FALSE(measure.worldBox.IsEmpty());
    EXPECT_EQ(text->getShell(), nullptr);  // the box comes from the layout
    const auto pick = [&](float x, float y) {
        GRaySelectTraversal t;
        t.player = &player;
        t.mode = GRaySelectTraversal::PICK_RAY;
        t.ray.Set(Point3<float>(x, y, 5), Point3<float>(x, y, -5));
        t.eye = Point3<float>(x, y, 5);
        t.InitializeAttributes();
        text->Traverse(t);
        return t.GetHit() != nullptr;
    };
    EXPECT_FALSE(pick(40, 40));
    EXPECT_EQ(text->getShell(), nullptr);
    EXPECT_TRUE(pick(0.3f, 0.3f));
    ASSERT_NE(text->getShell(), nullptr);
    // The layout's box is the shell's, vertex for vertex.
    BBox3<float> shellBox;
    ASSERT_TRUE(text->getShell()->getBBox(shellBox));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(measure.worldBox.min[k], shellBox.min[k]) << k;
        EXPECT_EQ(measure.worldBox.max[k], shellBox.max[k]) << k;
    }
}

namespace {
class OutlineTextDraw : public OffscreenPlayerTest {
protected:
    SnText* NamedText(const char* name)
    {
        return dynamic_cast<SnText*>(player->getWorld()->getNode(GName(name)));
    }
};
}  // namespace

// Labels are drawn from the font's glyphs put in place each frame: under a turned and scaled
// parent they land where the parent puts them, on the later frames too, hold no mesh of their
// own between frames, and a new string is drawn in place of the old.
TEST_F(OutlineTextDraw, LabelsDrawTheirGlyphsInPlaceWithoutAMeshOfTheirOwn)
{
    if (!GOutlineFont::Find("SANS", true, false))
        GTEST_SKIP() << "no scalable font is installed (fonts-dejavu-core)";
    Show("#VRML V2.0 utf8\nViewpoint { position 0 0 10 }\n"
         "Transform { translation 2 1.5 0 rotation 0 0 1 0.4 scale 2 2 2 children ["
         " Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
         "  geometry DEF LABEL Text { string [ \"\xe2\x96\x88\" ] fontStyle FontStyle {"
         "   family \"SANS\" style \"BOLD\" justify [ \"MIDDLE\" \"MIDDLE\" ] size 0.6 } } }"
         " Shape { appearance Appearance { material Material { diffuseColor 0 0 1 } }"
         "  geometry DEF OTHER Text { string [ \"\xe2\x96\x88\" \"\xe2\x96\x88\" ] fontStyle"
         "   FontStyle { family \"SANS\" style \"BOLD\" size 0.3 } } } ] }\n"
         "Shape { geometry Box { size 0.4 0.4 0.4 } }\n");
    SnText* label = NamedText("LABEL");
    ASSERT_NE(label, nullptr);
    // 64 pixels span 8.28 units at the view's distance: the label's middle lies at (2, 1.5).
    const int x = 32 + int(2 * 64 / 8.28f), y = 32 + int(1.5f * 64 / 8.28f);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        if (frame > 0)
            DrawAsWindow();
        const Rgba at = Pixel(x, y);
        EXPECT_GT(at[0], 100) << Text(at);
        EXPECT_LT(at[2], 40) << Text(at);
        const Rgba mirrored = Pixel(64 - x, y);
        EXPECT_LT(mirrored[0], 40) << Text(mirrored);
        EXPECT_GT(Pixel(32, 32)[1], 40);  // the bare box after the labels
        EXPECT_EQ(label->getShell(), nullptr);
        EXPECT_EQ(NamedText("OTHER")->getShell(), nullptr);
    }
    label->string.set1(0, GString(" "));
    DrawAsWindow();
    EXPECT_LT(Pixel(x, y)[0], 40) << Text(Pixel(x, y));
}

TEST_F(OutlineTextDraw, SansTextDrawsInItsMaterialColour)
{
    if (!GOutlineFont::Find("SANS", true, false))
        GTEST_SKIP() << "no scalable font is installed (fonts-dejavu-core)";
    // A bold full block and an "I" centred on the view: the block fills the middle.
    Show("#VRML V2.0 utf8\nViewpoint { position 0 0 3 }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
         " geometry Text { string [ \"\xe2\x96\x88\" ] fontStyle FontStyle { family \"SANS\""
         " style \"BOLD\" justify [ \"MIDDLE\" \"MIDDLE\" ] size 2 } } }\n");
    const Rgba centre = Pixel(32, 32);
    EXPECT_GT(centre[0], 150) << Text(centre);
    EXPECT_LT(centre[1], 40) << Text(centre);
    const Rgba corner = Pixel(1, 1);
    EXPECT_LT(corner[0], 40) << Text(corner);
}
