// Float-to-integer conversions of world values: defined for every input.

#include "base/math/RangeCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(RangeCast, ClampToIntTruncatesWithinRangeAndHoldsAtTheBounds)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::lowest();
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {3e38, top},
                 {-3e38, bottom},
                 {inf, top},
                 {-inf, bottom},
                 {2147483647.0, top},
                 {2147483646.5, 2147483646},
                 {-2147483648.0, bottom}};
    for (const auto& c : cases)
        EXPECT_EQ(c.out, ClampToInt<int32_t>(c.in)) << c.in;
    // NaN has no nearest bound, so it yields the optional second argument, which is 0 by default.
    EXPECT_EQ(0, ClampToInt<int32_t>(std::nan("")));
    EXPECT_EQ(7, ClampToInt<int32_t>(std::nan(""), 7));
    EXPECT_EQ(255, ClampToInt<uint8_t>(300.0));
    EXPECT_EQ(0, ClampToInt<uint8_t>(-1.0));
    // The largest int64_t is not representable as a double and rounds up to 2^63, which makes this
    // bound harder to compare against.
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), ClampToInt<int64_t>(1e300));
}

TEST(RangeCast, WrapToByteKeepsTheLowBitsOfTheTruncatedValue)
{
    // 382.5 truncates to 382, and 382 - 256 = 126. -1.5 truncates to -1, whose low eight bits are
    // 255. Doubles near 3e38 are multiples of 256, so they give 0.
    const struct {
        double in;
        int out;
    } cases[] = {{0.0, 0},     {255.9, 255}, {256.0, 0},
                 {382.5, 126}, {-1.5, 255},  {-256.0, 0},
                 {3e38, 0},    {-3e38, 0},   {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.out, WrapToByte(c.in)) << c.in;
    EXPECT_EQ(0, WrapToByte(std::nan("")));
}
