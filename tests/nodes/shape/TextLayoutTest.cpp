// Text laid out as bitmap characters: quads and cells, justification, stretching, line steps,
// line ends, wrapping, limits, encodings and slant.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/Ref.h"
#include "geometry/GShell.h"
#include "nodes/shape/SnFontStyle.h"
#include "nodes/shape/SnText.h"
#include "player/GPlayer.h"
#include "render/GTraversal.h"

namespace {

class TextLayoutTest : public testing::Test {
protected:
    TextLayoutTest() : text(new SnText), style(new SnFontStyle)
    {
        text->fontStyle.set(style, false);
        setList(style->family, {"TEXTURE"});
    }

    static void setList(SnMFString& field, std::initializer_list<const char*> words)
    {
        field.editValues().Resize(0);
        for (const char* w : words)
            field.editValues().Append(GString(w));
    }
    void strings(std::initializer_list<const char*> words) { setList(text->string, words); }

    // The shell after a build with a player; null when none was built.
    GShell* build(int expected = 1)
    {
        GTraversal t;
        t.player = &player;
        EXPECT_EQ(text->BuildShell(t), expected);
        return text->getShell();
    }
    const PointArray& points() { return text->getShell()->v; }

    GPlayer player;
    Ref<SnText> text;
    SnFontStyle* style;
};

}  // namespace

TEST_F(TextLayoutTest, TwoCharactersMakeTwoCellQuads)
{
    strings({"AB"});
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetFaceCount(), 2);
    ASSERT_EQ(points().getLength(), 8);
    EXPECT_FLOAT_EQ(points()[0].x, 0);
    EXPECT_FLOAT_EQ(points()[2].x, 0.8f);
    EXPECT_FLOAT_EQ(points()[2].y, 1);
    EXPECT_FLOAT_EQ(points()[4].x, 0.8f);
    EXPECT_FLOAT_EQ(points()[5].x, 1.6f);
    const Array<Point3<float>>& tex = *shell->GetVP(0, false);
    EXPECT_FLOAT_EQ(tex[0].x, 0.0625f);
    EXPECT_NEAR(tex[1].x, 0.1230431f, 1e-6f);
    EXPECT_FLOAT_EQ(tex[0].y, 0.6875f);
    EXPECT_NEAR(tex[2].y, 0.7480431f, 1e-6f);
    EXPECT_TRUE(shell->flags & GShell::PlanarFlag);
}

TEST_F(TextLayoutTest, JustificationExtentAndLength)
{
    strings({"AB"});
    struct Case {
        const char* justify;
        float maxExtent, length;
        float firstX, lastX;  // left of "A", right of "B"
    } cases[] = {
        {"BEGIN", 0, 0, 0, 1.6f}, {"MIDDLE", 0, 0, -0.8f, 0.8f}, {"END", 0, 0, -1.6f, 0},
        {"BEGIN", 1, 0, 0, 1.0f}, {"BEGIN", 0, 3.2f, 0, 3.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justify);
        setList(style->justify, {c.justify});
        text->maxExtent.setValue(c.maxExtent);
        text->length.editValues().Resize(0);
        if (c.length > 0)
            text->length.editValues().Append(c.length);
        ASSERT_NE(build(), nullptr);
        EXPECT_NEAR(points()[0].x, c.firstX, 1e-5f);
        EXPECT_NEAR(points()[5].x, c.lastX, 1e-5f);
    }
}

TEST_F(TextLayoutTest, LinesFollowTheVerticalDirection)
{
    strings({"A", "B"});
    build();
    EXPECT_FLOAT_EQ(points()[4].y, -1);
    style->topToBottom.setValue(false);
    build();
    EXPECT_FLOAT_EQ(points()[4].y, 1);

    // Carriage return then line feed ends the line once; a lone one overprints from the start.
    style->topToBottom.setValue(true);
    strings({"A\r\nB"});
    build();
    EXPECT_FLOAT_EQ(points()[4].x, 0);
    EXPECT_FLOAT_EQ(points()[4].y, -1);
    strings({"AB\rC"});
    build();
    EXPECT_FLOAT_EQ(points()[8].x, 0);
    EXPECT_FLOAT_EQ(points()[8].y, 0);
}

TEST_F(TextLayoutTest, GridConfigurationAndCodesOutsideIt)
{
    setList(style->family, {"TEXTURE 32 127 16 6 0.5 0.1 0"});
    strings({"A\xC3\xA9"
             "B"});  // e acute lies above lastCode 127: space, no quad
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetFaceCount(), 2);
    EXPECT_FLOAT_EQ(points()[1].x, 0.5f);
    EXPECT_NEAR(points()[4].x, 2 * 0.55f, 1e-5f);

    // As bytes the same text is four characters, all inside 0 to 255.
    setList(style->family, {"TEXTURE"});
    style->language.setValue(GString("ANSI"));
    EXPECT_EQ(build()->GetFaceCount(), 4);
}

TEST_F(TextLayoutTest, WidthAndHeightLimits)
{
    text->maxSize.setValue(Point2d<float>(1, -1));
    strings({"ABC", "D"});
    setList(style->justify, {"BEGIN", "BEGIN", "WRAP"});
    build();
    ASSERT_EQ(points().getLength(), 16);
    EXPECT_FLOAT_EQ(points()[8].y, -2);  // C, third line
    EXPECT_FLOAT_EQ(points()[8].x, 0);
    setList(style->justify, {"BEGIN"});
    build();
    ASSERT_EQ(points().getLength(), 8);  // A, then D one line lower
    EXPECT_FLOAT_EQ(points()[4].y, -1);

    text->maxSize.setValue(Point2d<float>(-1, 1.5f));
    strings({"A", "B"});
    build();
    EXPECT_EQ(points().getLength(), 4);
}

TEST_F(TextLayoutTest, ItalicSlantsAndOtherFamiliesBuildOutlines)
{
    strings({"A"});
    style->style.setValue(GString("BOLDITALIC"));
    build();
    EXPECT_FLOAT_EQ(points()[3].x, 0.32f);
    style->style.setValue(GString("BOLD"));
    build();
    EXPECT_FLOAT_EQ(points()[3].x, 0);

    // Other families are outline text (OutlineTextTest): triangles, no cell quads.
    setList(style->family, {"SERIF"});
    ASSERT_NE(build(1), nullptr);
    EXPECT_EQ(text->getShell()->HeldFaces().getLength(), text->getShell()->GetFaceCount() * 4);
    // A grid of no columns and no rows is one cell wide and high: every code still has a quad.
    setList(style->family, {"TEXTURE 0 255 0 -3"});
    ASSERT_NE(build(), nullptr);
    ASSERT_EQ(points().getLength(), 4);
    const auto& cells = text->getShell()->vp[0];
    EXPECT_FLOAT_EQ(cells[0].x, 0);
    EXPECT_FLOAT_EQ(cells[1].x, 1 - 1 / 511.0f);
    EXPECT_FLOAT_EQ(cells[0].y, -65);  // row 65 of a one-row grid

    GTraversal noPlayer;
    EXPECT_EQ(text->BuildShell(noPlayer), 0);
    text->fontStyle.set(nullptr, false);
    EXPECT_NE(build(1), nullptr);  // serif outline text
    strings({});
    EXPECT_EQ(build(0), nullptr);
}
