/*
 * Checks that BoundsOf, which takes a whole array of points, gives the same box as calling Extend
 * for one point after another. Grown builds the reference box and ExpectSame compares the two,
 * including zero signs and NaN. Hand-picked points cover the special values first, then random
 * sets of several sizes follow.
 */
#include "base/math/BBox3.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

typedef Point3<float> P3;

// The box as Extend grows it, point by point from the first.
BBox3<float> Grown(const std::vector<P3>& points)
{
    // The box starts as the first point itself, so at least one point is required. Extending it by
    // that point again is harmless.
    BBox3<float> box(points[0], points[0]);
    for (const P3& p : points)
        box.Extend(p);
    return box;
}

// Equal bit for bit, NaN included.
void ExpectSame(const BBox3<float>& a, const BBox3<float>& b)
{
    // Signs are compared separately because 0 == -0 holds, and NaN needs its own branch because it
    // is unequal even to itself.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(std::signbit(a.min[k]), std::signbit(b.min[k])) << k;
        EXPECT_EQ(std::signbit(a.max[k]), std::signbit(b.max[k])) << k;
        if (std::isnan(b.min[k]))
            EXPECT_TRUE(std::isnan(a.min[k])) << k;
        else
            EXPECT_EQ(a.min[k], b.min[k]) << k;
        if (std::isnan(b.max[k]))
            EXPECT_TRUE(std::isnan(a.max[k])) << k;
        else
            EXPECT_EQ(a.max[k], b.max[k]) << k;
    }
}

}  // namespace

TEST(BBox3, BoundsOfPointsAsExtendGrowsThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<P3>> cases = {
        {{1, 2, 3}},
        {{1, 2, 3}, {-1, 5, 0}},
        {{0, 0, 0}, {-0.0f, -0.0f, 1}, {0, -0.0f, -1}},
        {{1, nan, 3}, {2, 0, -3}, {0, 7, nan}},  // a NaN replaces no bound
        {{nan, 1, 1}, {2, 2, 2}},                // a first NaN stays
        {{inf, -inf, 0}, {0, 0, 0}, {-inf, inf, 1}},
    };
    for (const auto& points : cases)
        ExpectSame(BoundsOf(points.data(), int(points.size())), Grown(points));

    // The fixed seed makes a failure repeatable.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(-100, 100);
    // Counts such as 5 and 17 leave a remainder if points are handled in groups of four.
    for (int n : {2, 3, 4, 5, 17, 400}) {
        std::vector<P3> points;
        for (int i = 0; i < n; ++i)
            points.push_back(P3(any(random), any(random), any(random)));
        ExpectSame(BoundsOf(points.data(), n), Grown(points));
    }
}
