// Convex hulls and separating planes on boxes and scattered points.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "geometry/ConvexHull.h"

namespace {

// The bits of i choose the corner: 1 adds size to x, 2 to y and 4 to z. Corner 5, for example, is
// (x0 + size, y0, z0 + size).
std::vector<Point3<float>> boxCorners(float x0, float y0, float z0, float size)
{
    std::vector<Point3<float>> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(x0 + (i & 1 ? size : 0), y0 + (i & 2 ? size : 0),
                             z0 + (i & 4 ? size : 0));
    return corners;
}

// The x, y and z of a hull triangle are indices into the point array, not coordinates. The set
// removes repeats, since neighbouring triangles share corners.
std::set<unsigned> cornersUsed(const std::vector<HullTriangle>& tris)
{
    std::set<unsigned> used;
    for (const HullTriangle& t : tris)
        used.insert({t.x, t.y, t.z});
    return used;
}

}  // namespace

TEST(ConvexHull, BoxCornersGiveTwelveTrianglesOverAllCorners)
{
    const auto corners = boxCorners(0, 0, 0, 2);
    std::vector<HullTriangle> tris;
    ASSERT_TRUE(ConvexHull3D(8, corners.data(), tris));
    // Six square faces of two triangles each. This agrees with 2V - 4 for eight points.
    EXPECT_EQ(tris.size(), 12u);
    EXPECT_EQ(cornersUsed(tris).size(), 8u);

    // Same input, same hull: the jitter is seeded on every call.
    std::vector<HullTriangle> again;
    ASSERT_TRUE(ConvexHull3D(8, corners.data(), again));
    ASSERT_EQ(again.size(), tris.size());
    for (size_t i = 0; i < tris.size(); ++i)
        EXPECT_EQ(again[i], tris[i]);
}

TEST(ConvexHull, InnerPointsChangeNothingAndNoPointsGiveNoTriangles)
{
    auto points = boxCorners(-1, -1, -1, 2);
    // The inner points are appended after the corners, so they have indices 8 and 9.
    points.emplace_back(0.f, 0.f, 0.f);
    points.emplace_back(0.5f, -0.25f, 0.1f);
    std::vector<HullTriangle> tris;
    ASSERT_TRUE(ConvexHull3D(int(points.size()), points.data(), tris));
    EXPECT_EQ(tris.size(), 12u);
    const auto used = cornersUsed(tris);
    EXPECT_EQ(used.count(8), 0u);
    EXPECT_EQ(used.count(9), 0u);

    // Starts with one triangle in the list, so a call that left its output alone would be noticed.
    std::vector<HullTriangle> none {HullTriangle(1, 2, 3)};
    EXPECT_TRUE(ConvexHull3D(0, nullptr, none));
    EXPECT_TRUE(none.empty());
}

TEST(ConvexHull, ScatteredPointsGiveAClosedHull)
{
    // Points on a sphere: every one is on the hull, which is closed (2V − 4 faces).
    std::vector<Point3<float>> points;
    for (int i = 0; i < 40; ++i) {
        // z runs from 0.975 down to -0.975, so r stays above zero and no two points meet at a
        // pole.
        const float t = 0.5f + i, z = 1 - 2 * t / 40, r = std::sqrt(1 - z * z);
        const float phi = 2.39996323f * i;
        points.emplace_back(r * std::cos(phi), r * std::sin(phi), z);
    }
    std::vector<HullTriangle> tris;
    ASSERT_TRUE(ConvexHull3D(int(points.size()), points.data(), tris));
    // For 40 points this is 76. A missing or doubled face would change the count.
    EXPECT_EQ(tris.size(), 2 * points.size() - 4);
    EXPECT_EQ(cornersUsed(tris).size(), points.size());
}

TEST(SeparatePointSets, BoxesApartAreSeparatedOverlappingOnesAreNot)
{
    const auto a = boxCorners(0, 0, 0, 1);
    std::vector<HullTriangle> ta;
    ASSERT_TRUE(ConvexHull3D(8, a.data(), ta));

    const auto apart = boxCorners(3, 0, 0, 1);
    std::vector<HullTriangle> tb;
    ASSERT_TRUE(ConvexHull3D(8, apart.data(), tb));
    Plane3<float> plane;
    // The triangles hold indices, so each hull must be passed with the point array it was built
    // from.
    ASSERT_TRUE(SeparatePointSets3D(a.data(), ta, apart.data(), tb, plane));
    float sideA = 0, sideB = 0;
    for (const auto& p : a)
        sideA += plane.Evaluate(p) > 0 ? 1 : -1;
    for (const auto& p : apart)
        sideB += plane.Evaluate(p) > 0 ? 1 : -1;
    EXPECT_EQ(std::fabs(sideA), 8.f) << "box A wholly on one side";
    EXPECT_EQ(std::fabs(sideB), 8.f) << "box B wholly on one side";
    EXPECT_LT(sideA * sideB, 0.f) << "on opposite sides";
    // A face plane of box A's hull: it passes through x = 1 with d = -N.q.
    EXPECT_NEAR(plane.Evaluate(Point3<float>(1, 0.5f, 0.5f)), 0.f, 1e-4f);

    // This box spans 0.5 to 1.5 on each axis and shares the part from 0.5 to 1 with box A, so no
    // plane can separate them.
    const auto overlapping = boxCorners(0.5f, 0.5f, 0.5f, 1);
    std::vector<HullTriangle> tc;
    ASSERT_TRUE(ConvexHull3D(8, overlapping.data(), tc));
    // The nines show whether a failed search writes to its output. The check looks at d only.
    Plane3<float> untouched(9, 9, 9, 9);
    EXPECT_FALSE(SeparatePointSets3D(a.data(), ta, overlapping.data(), tc, untouched));
    EXPECT_EQ(untouched.d, 9.f);
}
