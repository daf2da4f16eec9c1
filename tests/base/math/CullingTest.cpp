/*
 * Checks the tests that place points and boxes relative to planes and to each other, and the
 * choice of planes that separate or halve boxes. Points are classed as 0 on the plane, 1 behind
 * it, 2 in front of it or 3 on both sides, and the box tests use 1 to 3 in the same sense. Boxes
 * that merely touch count as overlapping. The last test covers growing a box by transformed boxes,
 * where a mirror or a rotation changes which corners are the extremes.
 */
#include "base/math/Culling.h"

#include <gtest/gtest.h>

#include <vector>

#include "MathTestUtil.h"

namespace {

const Plane3<float> kXPlane(1, 0, 0, 0);  // x = 0, front towards +x

// The points lie on the x axis, so each x is also the signed distance from kXPlane.
int Status(std::vector<float> xs)
{
    std::vector<Point3<float>> pts;
    for (float x : xs)
        pts.emplace_back(x, 0.f, 0.f);
    return PlaneStatus(static_cast<int>(pts.size()), pts.data(), kXPlane);
}

TEST(Culling, PointsAgainstPlane)
{
    struct Case {
        std::vector<float> xs;
        int code;
    };
    // A distance of 5e-6 still counts as on the plane and 2e-5 does not. Thus {1, -5e-6} stays in
    // front, although its second point is slightly behind. An empty list gives 3, the code that
    // rules nothing out.
    const Case cases[] = {
        {{}, 3},
        {{0, 5e-6f, -5e-6f}, 0},
        {{-1, -2}, 1},
        {{1, 2, 1e-6f}, 2},
        {{-1, 2}, 3},
        {{0, -1e-7f, 2e-5f}, 3},  // leaves the plane without tolerance, then crosses beyond it
        {{0, -1e-7f, 5e-6f}, 0},
        {{0, -1e-7f, -1}, 1},
        {{0, 1e-7f, -5e-6f, 1}, 2},
        {{1, -5e-6f}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Status(c.xs), c.code) << c.xs.size();
}

TEST(Culling, BoxAgainstPlane)
{
    EXPECT_EQ(BoxPlaneStatus(Box(-2, -1, -1, -1, 1, 1), kXPlane), 1);
    EXPECT_EQ(BoxPlaneStatus(Box(1, -1, -1, 2, 1, 1), kXPlane), 2);
    EXPECT_EQ(BoxPlaneStatus(Box(-1, -1, -1, 1, 1, 1), kXPlane), 3);
    EXPECT_EQ(BoxPlaneStatus(Box(0, -1, -1, 0, 1, 1), kXPlane), 1);  // flat box in the plane
    // This plane evaluates to 10 - x - y, which is smallest at the corner (1, 1). The value there
    // is 8, so the whole box is in front.
    EXPECT_EQ(BoxPlaneStatus(Box(-1, -1, -1, 1, 1, 1), Plane3<float>(-1, -1, 0, 10)), 2);
}

TEST(Culling, BoxesOverlapUnderTransforms)
{
    // The matrix carries the second box into the space of the first. In the rotated case at the
    // end, the turned unit box reaches about 0.707 to the left; moved by 1.6 its corner lies near
    // x = 0.893, inside a.
    const BBox3<float> a = Box(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(BoxBoxOutside(a, Matrix(), Box(1, 0, 0, 2, 1, 1)));  // shared face
    EXPECT_TRUE(BoxBoxOutside(a, Matrix(), Box(1.5f, 0, 0, 2, 1, 1)));
    EXPECT_TRUE(BoxBoxOutside(a, Matrix(), Box(0, 0, 2, 1, 1, 3)));
    // Translation and positive scale: the corners stay ordered.
    EXPECT_TRUE(BoxBoxOutside(a, TranslationMatrix(Point3<float>(3, 0, 0)), a));
    EXPECT_FALSE(BoxBoxOutside(a, TranslationMatrix(Point3<float>(0.5f, 0, 0)), a));
    // A mirror swaps the corners: every corner is used.
    EXPECT_FALSE(
        BoxBoxOutside(a, ScaleMatrix(-1, 1, 1) * TranslationMatrix(Point3<float>(1.5f, 0, 0)), a));
    // The mirror sends x from [0.5, 1] to [-1, -0.5], clear of a. In the check before, [0, 1]
    // becomes [-1, 0] and then [0.5, 1.5], which overlaps a.
    EXPECT_TRUE(BoxBoxOutside(a, ScaleMatrix(-1, 1, 1), Box(0.5f, 0, 0, 1, 1, 1)));
    // A rotated box reaching back into a.
    EXPECT_FALSE(BoxBoxOutside(
        a, RotationZMatrix(0.78539816) * TranslationMatrix(Point3<float>(1.6f, 0, 0)), a));
}

TEST(Culling, SeparationPlanes)
{
    // The starting values differ from the expected ones, so an output that was never written is
    // noticed.
    Plane3<float> plane(9, 9, 9, 9);
    int sa = -1, sb = -1;
    ASSERT_TRUE(
        ComputeSeparationPlane(Box(0, 0, 0, 1, 1, 1), Box(1, 0, 0, 2, 1, 1), plane, sa, sb));
    EXPECT_EQ(plane.a, 1);
    EXPECT_EQ(plane.b, 0);
    EXPECT_EQ(plane.c, 0);
    // The boxes share the face x = 1, and the plane x - 1 = 0 lies in it. The box behind the plane
    // gets side 0 and the one in front side 1.
    EXPECT_EQ(plane.d, -1);
    EXPECT_EQ(sa, 0);
    EXPECT_EQ(sb, 1);

    ASSERT_TRUE(
        ComputeSeparationPlane(Box(0, 3, 0, 1, 4, 1), Box(0, 0, 0, 1, 1, 1), plane, sa, sb));
    // The gap in y runs from 1 to 3 and the plane goes through its middle, y = 2. The first box is
    // now the one in front, so the sides swap.
    EXPECT_EQ(plane.b, 1);
    EXPECT_EQ(plane.d, -2);
    EXPECT_EQ(sa, 1);
    EXPECT_EQ(sb, 0);

    // Overlapping boxes have no such plane; the outputs must then keep what they held.
    Plane3<float> untouched(9, 9, 9, 9);
    sa = sb = -1;
    EXPECT_FALSE(
        ComputeSeparationPlane(Box(0, 0, 0, 2, 2, 2), Box(1, 1, 1, 3, 3, 3), untouched, sa, sb));
    EXPECT_EQ(untouched.a, 9);
    EXPECT_EQ(sa, -1);

    struct Case {
        BBox3<float> box;
        Plane3<float> plane;
    };
    // With a single box the plane cuts its longest side in the middle, and a tie goes to the
    // earlier axis. For z from -6 to 0 the middle is -3, which gives d = 3.
    const Case halves[] = {
        {Box(0, 0, 0, 2, 2, 2), Plane3<float>(1, 0, 0, -1)},  // cube: x first
        {Box(0, 0, 0, 1, 4, 4), Plane3<float>(0, 1, 0, -2)},  // tie of y and z: y
        {Box(0, 0, -6, 1, 1, 0), Plane3<float>(0, 0, 1, 3)},
    };
    for (const Case& c : halves) {
        ASSERT_TRUE(ComputeSeparationPlane(c.box, plane));
        EXPECT_EQ(plane.a, c.plane.a);
        EXPECT_EQ(plane.b, c.plane.b);
        EXPECT_EQ(plane.c, c.plane.c);
        EXPECT_EQ(plane.d, c.plane.d);
    }
}

TEST(BBox3, UnionGrowsByTransformedBoxes)
{
    BBox3<float> box;
    EXPECT_TRUE(box.IsEmpty());
    const BBox3<float> unit = Box(0, 0, 0, 1, 1, 1);
    // The first union into an empty box must yield just the other box, with no trace of the empty
    // state.
    box.Union(Matrix(), unit);
    EXPECT_EQ(box.min, unit.min);
    EXPECT_EQ(box.max, unit.max);

    box.Union(TranslationMatrix(Point3<float>(2, 0, 0)), unit);
    EXPECT_EQ(box.max, Point3<float>(3, 1, 1));
    // The mirrored unit box covers x from -1 to 0, so its minimum comes from the corner that was
    // the maximum.
    box.Union(ScaleMatrix(-1, 1, 1), unit);
    EXPECT_EQ(box.min, Point3<float>(-1, 0, 0));

    // An empty box adds nothing, whatever the matrix.
    BBox3<float> before = box;
    box.Union(Matrix(), BBox3<float>());
    box.Union(RotationZMatrix(0.5), BBox3<float>());
    EXPECT_EQ(box.min, before.min);
    EXPECT_EQ(box.max, before.max);

    // A quarter turn takes (1, 0) to (0, 1) and (0, 1) to (-1, 0). The comparison has a tolerance
    // because the angle is rounded and its cosine is not exactly 0.
    BBox3<float> rotated;
    rotated.Union(RotationZMatrix(1.5707963), unit);
    EXPECT_TRUE(Near(rotated.min, Point3<float>(-1, 0, 0)));
    EXPECT_TRUE(Near(rotated.max, Point3<float>(0, 1, 1)));
}

}  // namespace
