// The anti-aliasing render method's settings and its table of weighted copies.

#include "render/GRenderMethodAntiAlias.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// These tests drive the anti-aliasing method without a drawing surface, through its setters and
// options, and read the results from its public fields. A resolution becomes a table of copies:
// copyCount says how many entries count, and offsets and blendFactors hold the shift and weight of
// each. Limits are checked at the table's last entry and beyond it.
TEST(GRenderMethodAntiAlias, StartsAsOneFullCopyInTheCustomMode)
{
    GRenderMethodAntiAlias method;
    EXPECT_EQ(GRenderMethodAntiAlias::kCustomMode, method.GetStereoMode());
    EXPECT_EQ(1, method.GetNumPathes());
    EXPECT_EQ(1, method.copyCount);
    EXPECT_EQ(RGBAColor(1, 1, 1, 1), method.blendFactors[0]);
    EXPECT_EQ(RGBAColor(0, 0, 0, 1), method.blendFactors[35]);
    GString answer;
    EXPECT_EQ(0, method.GetOption("pathes", answer));
}

TEST(GRenderMethodAntiAlias, TheCopyTableIsABoxOverTheResolution)
{
    struct Case {
        float x, y;
        std::vector<std::pair<int, int>> offsets;
    };
    // Offsets run along x first, then y, and an axis of n copies starts at -(n / 2) in integer
    // division: 3 gives -1, 0, 1 and 2 gives -1, 0. A resolution below one still yields a single
    // unshifted copy.
    const Case cases[] = {
        {1, 1, {{0, 0}}},
        {2, 2, {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}},
        {3, 2, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}}},
        {0.2f, 0.2f, {{0, 0}}},
    };
    for (const Case& c : cases) {
        GRenderMethodAntiAlias method;
        method.SetViewResolution(Point2d<float>(c.x, c.y));
        EXPECT_EQ(1, method.InitMaskTextures(nullptr, 1, 64, 64));
        const int n = int(c.offsets.size());
        ASSERT_EQ(n, method.copyCount) << c.x << " x " << c.y;
        // Equal weights sum to one, so the blended picture keeps its brightness: 3 x 2 gives six
        // copies of 1/6 each.
        const float w = 1.0f / float(n);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(RGBAColor(w, w, w, w), method.blendFactors[k]) << k;
            EXPECT_EQ(float(c.offsets[k].first), method.offsets[k][0]) << k;
            EXPECT_EQ(float(c.offsets[k].second), method.offsets[k][1]) << k;
        }
    }
    // A resolution beyond the table keeps to its 36 entries.
    GRenderMethodAntiAlias big;
    // 8 x 8 would ask for 64 copies.
    big.SetViewResolution(Point2d<float>(8, 8));
    big.InitMaskTextures(nullptr, 1, 64, 64);
    EXPECT_EQ(GRenderMethodAntiAlias::kMaxCopies, big.copyCount);
}

TEST(GRenderMethodAntiAlias, OptionsTakenAndRefused)
{
    GRenderMethodAntiAlias m;
    struct Case {
        const char* name;
        const char* value;
        int taken;
    };
    // The cases run in order on one method, so the checks after the loop see what the taken ones
    // left behind. A blendFactor needs an index from 0 to 35 and four components, names are
    // case-sensitive, and an unrecognised flip or format word still counts as taken.
    const Case cases[] = {
        {"blendFactor", "0 0.5 0.25 0.125 1", 1},
        {"blendFactor", "35 1 1 1 1", 1},
        {"blendFactor", "36 1 1 1 1", 0},
        {"blendFactor", "-1 1 1 1 1", 0},
        {"blendFactor", "1 1 1 1", 0},
        {"flipx", "TRUE", 1},
        {"flipy", "nonsense", 1},
        {"format", "no such format", 1},
        {"pathes", "x", 0},
        {"pathes", "4", 1},
        {"resolution", "2", 0},
        {"resolution", "2 3", 1},
        {"Pathes", "4", 0},
        {"unknown", "1", 0},
        {nullptr, "1", 0},
        {"pathes", nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.taken, m.SetOption(c.name, c.value))
            << (c.name ? c.name : "null") << " = " << (c.value ? c.value : "null");
    EXPECT_EQ(RGBAColor(0.5f, 0.25f, 0.125f, 1), m.blendFactors[0]);
    EXPECT_EQ(1, m.flipX);
    EXPECT_EQ(0, m.flipY);
    EXPECT_EQ(4, m.copyCount) << "a bad count left the earlier one";
    EXPECT_EQ(2.0f, m.viewResolution.x);
    EXPECT_EQ(3.0f, m.viewResolution.y);
    EXPECT_EQ(1, m.SetOption("flipx", "FALSE"));
    EXPECT_EQ(0, m.flipX);
    // A count that is too large is taken and clamped, unlike a blendFactor index out of range,
    // which is refused.
    EXPECT_EQ(1, m.SetOption("pathes", "100"));
    EXPECT_EQ(GRenderMethodAntiAlias::kMaxCopies, m.copyCount);
}

}  // namespace
