// Line styles drawn by a player on a 64×64 offscreen device: a LineProperties node widens or
// dashes the lines of its appearance, applied FALSE draws them plain, the next line with a
// Material of its own is plain again, and line smoothing widens the style by half a pixel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/shape/SnLineProperties.h"
#include "render/GglRenderState.h"
#include "support/OffscreenPlayer.h"

namespace {

const char* kLitHeader = "#VRML V2.0 utf8\nViewpoint { position 0 0 3 }\n"
                         "NavigationInfo { headlight FALSE }\n";

// A red horizontal line across the view at height y, with `lines` as the appearance's
// lineProperties field (empty for none).
std::string Line(const std::string& lines, float y = 0)
{
    const std::string h = std::to_string(y);
    return "Shape { appearance Appearance { material Material { emissiveColor 1 0 0 } " + lines +
        " } geometry IndexedLineSet { coord Coordinate { point [ -3 " + h + " 0, 3 " + h +
        " 0 ] } coordIndex [ 0 1 ] } }\n";
}

class LineStyleDraw : public OffscreenPlayerTest {
protected:
    // The red pixels of rows [fromRow, toRow).
    int RedPixels(int fromRow = 0, int toRow = kSize)
    {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> px(kSize * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* p = &px[(y * kSize + x) * 4];
                n += p[0] > 100 && p[1] < 60 && p[2] < 60;
            }
        return n;
    }
};

}  // namespace

TEST(LineProperties, DefaultsAndTheirFields)
{
    Ref<SnLineProperties> lines(new SnLineProperties);
    EXPECT_TRUE(lines->applied.getValue());
    EXPECT_EQ(lines->linetype.getValue(), 1);
    EXPECT_EQ(lines->linewidthScaleFactor.getValue(), 0.0f);
    for (const char* name : {"applied", "linetype", "linewidthScaleFactor", "metadata"})
        EXPECT_NE(lines->getField(name), nullptr) << name;
}

TEST_F(LineStyleDraw, WidthAndDashesComeFromTheAppearancesLineProperties)
{
    struct Case {
        const char* lines;
        int fewest, most;  // red pixels in the frame
    };
    // A plain line one pixel wide crosses the 64 columns once.
    const Case cases[] = {
        {"", 60, 70},
        {"lineProperties LineProperties { }", 60, 70},
        {"lineProperties LineProperties { linewidthScaleFactor 4 }", 5 * 60, 5 * 70},
        {"lineProperties LineProperties { linetype 2 }", 24, 40},  // 8 on, 8 off
        {"lineProperties LineProperties { linetype 2 linewidthScaleFactor 2 }", 3 * 24, 3 * 40},
        {"lineProperties LineProperties { applied FALSE linetype 2 linewidthScaleFactor 4 }", 60,
         70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Show((std::string(kLitHeader) + Line(c.lines)).c_str());
        const int red = RedPixels();
        EXPECT_GE(red, c.fewest);
        EXPECT_LE(red, c.most);
    }
}

TEST_F(LineStyleDraw, ALineWithAMaterialOfItsOwnIsPlainAfterAStyledOne)
{
    // The wide dashed line above, the plain one below.
    Show((std::string(kLitHeader) +
          Line("lineProperties LineProperties { linetype 3 linewidthScaleFactor 3 }", 0.6f) +
          Line("", -0.6f))
             .c_str());
    const int upper = RedPixels(kSize / 2, kSize), lower = RedPixels(0, kSize / 2);
    EXPECT_GT(upper, 0);
    EXPECT_GE(lower, 60);
    EXPECT_LE(lower, 70);
}

TEST_F(LineStyleDraw, LineSmoothingAddsHalfAPixelToTheStylesWidth)
{
    // The option answers what the render state reports, which is always FALSE; the state holds
    // the setting.
    player->SetOption("lineAntialiasing", "TRUE");
    ASSERT_TRUE(player->renderState->lineAntialiasing);
    Show(
        (std::string(kLitHeader) + Line("lineProperties LineProperties { linewidthScaleFactor 2 }"))
            .c_str());
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    EXPECT_FLOAT_EQ(gl->lineWidth, 3.0f);
    float width = 0;
    gl->glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 3.5f);
    EXPECT_GT(RedPixels(), 3 * 60);
}
