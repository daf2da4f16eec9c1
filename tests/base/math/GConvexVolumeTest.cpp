/*
 * Tests boxes against view volumes, given either as a set of planes or as an eye with the corners
 * of a cap, and then the GConvexVolume class. Planes face outwards, so a point in front of any one
 * of them is outside. A volume is built from points and planes with a matrix for each, and its
 * bounds come from the moved points. The mask test then records for each point which planes it is
 * in front of and sums this up in one code.
 */
#include "base/math/GConvexVolume.h"

#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "base/math/Culling.h"

namespace {

// The cube [-1, 1]^3 as six outward planes.
PlaneArray UnitCubePlanes()
{
    PlaneArray planes;
    // The order is +x, -x, +y, -y, +z, -z. The mask test depends on it, since a plane's position
    // selects its bit.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            Point3<float> n;
            n[axis] = sign;
            planes.Append(Plane3<float>(n.x, n.y, n.z, -1));
        }
    return planes;
}

TEST(ViewVolume, BoxesInsideOutsideAndStraddling)
{
    const PlaneArray planes = UnitCubePlanes();
    // crossing is 0 for a box wholly inside, within a small tolerance, and 1 otherwise, even when
    // the box is outside.
    struct Case {
        const char* name;
        BBox3<float> box;
        bool outside;
        int crossing;
    };
    const Case cases[] = {
        {"inside", Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), false, 0},
        {"touching from inside", Box(-0.5f, -0.5f, -0.5f, 1 + 5e-6f, 0.5f, 0.5f), false, 0},
        {"straddling", Box(0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f), false, 1},
        {"around", Box(-2, -2, -2, 2, 2, 2), false, 1},
        {"outside", Box(2, -0.5f, -0.5f, 3, 0.5f, 0.5f), true, 1},
        {"outside below", Box(-0.5f, -0.5f, -5, 0.5f, 0.5f, -1.5f), true, 1},
    };
    for (const Case& c : cases) {
        int crossing = -1;
        EXPECT_EQ(BoxViewVolumeOutside(c.box, planes, crossing), c.outside) << c.name;
        EXPECT_EQ(crossing, c.crossing) << c.name;
        // This form answers 2 for a box outside the volume and 3 for the others, so it does not
        // tell inside from straddling.
        EXPECT_EQ(BoxPlaneStatus(c.box, planes), c.outside ? 2 : 3) << c.name;
    }
    int crossing = -1;
    // With no planes there is nothing to be outside of or to cross.
    EXPECT_FALSE(BoxViewVolumeOutside(Box(0, 0, 0, 1, 1, 1), PlaneArray(), crossing));
    EXPECT_EQ(crossing, 0);
}

TEST(ViewVolume, PyramidFromEye)
{
    // Eye at the origin looking down -z; the cap is the square of side 20 at z = -10.
    const Point3<float> eye(0, 0, 0);
    // The corners run clockwise round the square as seen from the eye.
    PointArray corners;
    for (Point3<float> c : {Point3<float>(-10, 10, -10), Point3<float>(10, 10, -10),
                            Point3<float>(10, -10, -10), Point3<float>(-10, -10, -10)})
        corners.Append(c);
    struct Case {
        const char* name;
        BBox3<float> box;
        bool outside;
        int crossing;
    };
    // The pyramid is as wide to each side as it is deep. At depths 2 to 3 its half-width is 2 to
    // 3, so x from 5 to 6 is outside and x from 2 to 4 crosses the side.
    const Case cases[] = {
        {"inside", Box(-0.5f, -0.5f, -3, 0.5f, 0.5f, -2), false, 0},
        {"behind the eye", Box(-0.5f, -0.5f, 1, 0.5f, 0.5f, 2), true, 1},
        {"beyond the cap", Box(-0.5f, -0.5f, -20, 0.5f, 0.5f, -11), true, 1},
        {"off to the side", Box(5, -0.5f, -3, 6, 0.5f, -2), true, 1},
        {"across the side", Box(2, -0.5f, -3, 4, 0.5f, -2), false, 1},
    };
    for (const Case& c : cases) {
        int crossing = -1;
        EXPECT_EQ(BoxViewVolumeOutside(c.box, eye, corners, crossing), c.outside) << c.name;
        EXPECT_EQ(crossing, c.crossing) << c.name;
    }
    // Too few corners decide nothing and read nothing beyond them.
    PointArray three;
    for (int i = 0; i < 3; ++i)
        three.Append(corners[i]);
    int crossing = -1;
    EXPECT_FALSE(BoxViewVolumeOutside(cases[0].box, eye, three, crossing));
    // The box is reported as crossing, which leaves the decision to a finer test, though four
    // corners would place it inside.
    EXPECT_EQ(crossing, 1);
}

TEST(GConvexVolume, SetTransformsCornersAndPlanes)
{
    PointArray pts;
    pts.Append(Point3<float>(-1, -1, -1));
    pts.Append(Point3<float>(1, 1, 1));
    const Matrix move = TranslationMatrix(Point3<float>(10, 0, 0));
    // Planes, taken as columns, move with the inverse of the point matrix.
    Matrix planeMatrix;
    planeMatrix.SetToInverse(move);
    // The first matrix is for the points and the second for the planes.
    GConvexVolume v(move, planeMatrix, pts, UnitCubePlanes());

    EXPECT_EQ(v.bounds.min, Point3<float>(9, -1, -1));
    EXPECT_EQ(v.bounds.max, Point3<float>(11, 1, 1));
    EXPECT_EQ(v.corners[1], Point3<float>(11, 1, 1));
    // The +x plane x = 1 moved to x = 11.
    EXPECT_FLOAT_EQ(v.planes[0].Evaluate(Point3<float>(11, 0, 0)), 0);
    EXPECT_FLOAT_EQ(v.planes[1].Evaluate(Point3<float>(9, 0, 0)), 0);

    // Braces are needed: with parentheses the compiler would read this line as the declaration of
    // a function.
    GConvexVolume empty {Matrix(), Matrix(), PointArray(), PlaneArray()};
    EXPECT_TRUE(empty.bounds.IsEmpty());
    EXPECT_EQ(empty.planes.getLength(), 0);

    // The bounds [9, 11] in x against planes x = 20, x = 10 and x = 0.
    EXPECT_EQ(v.PlaneStatus(Matrix(), Matrix(), Plane3<float>(1, 0, 0, -20)), 1);
    // x - 10 is -1 at one end of the bounds and 1 at the other. For x - 20 both ends are negative,
    // and for x both are positive.
    EXPECT_EQ(v.PlaneStatus(Matrix(), Matrix(), Plane3<float>(1, 0, 0, -10)), 3);
    EXPECT_EQ(v.PlaneStatus(Matrix(), Matrix(), Plane3<float>(1, 0, 0, 0)), 2);
    // The first matrix moves the plane (row 3 feeds d: x = 0 becomes x = 10); the second does nothing.
    Matrix shift;
    shift.m[3][0] = -10;
    // Without this the kind would still say identity and the changed element could be ignored.
    shift.kind = MK_GENERAL;
    EXPECT_EQ(v.PlaneStatus(shift, Matrix(), Plane3<float>(1, 0, 0, 0)), 3);
    EXPECT_EQ(v.PlaneStatus(Matrix(), shift, Plane3<float>(1, 0, 0, 0)), 2);
}

TEST(GConvexVolume, PlaneMasks)
{
    // The result is 1 when no point is in front of a plane, 2 when all points share a plane they
    // are in front of, and 3 otherwise. An empty point list gives 2 and no masks.
    GConvexVolume v(Matrix(), Matrix(), PointArray(), UnitCubePlanes());
    Array<uint32_t> masks;
    EXPECT_EQ(v.ComputePlaneMasks(PointArray(), masks), 2);
    EXPECT_EQ(masks.getLength(), 0);

    PointArray inside;
    inside.Append(Point3<float>(0, 0, 0));
    inside.Append(Point3<float>(0.5f, -0.5f, 0));
    EXPECT_EQ(v.ComputePlaneMasks(inside, masks), 1);
    EXPECT_EQ(masks[0], 0u);

    // The first point is beyond +x, which is bit 0. The second is also beyond +y, the third plane,
    // and so adds bit 2, value 4. Bit 0 is common to both, so the set is outside.
    PointArray beyondX;
    beyondX.Append(Point3<float>(2, 0, 0));
    beyondX.Append(Point3<float>(3, 5, 0));
    EXPECT_EQ(v.ComputePlaneMasks(beyondX, masks), 2);
    EXPECT_EQ(masks[0], 1u);
    EXPECT_EQ(masks[1], 1u | 4u);

    // The masks are 0 and 1: one bit is set but none is shared.
    PointArray mixed;
    mixed.Append(Point3<float>(0, 0, 0));
    mixed.Append(Point3<float>(1, 0, 0));  // on the +x plane counts as in front
    EXPECT_EQ(v.ComputePlaneMasks(mixed, masks), 3);

    GConvexVolume none {Matrix(), Matrix(), PointArray(), PlaneArray()};
    EXPECT_EQ(none.ComputePlaneMasks(beyondX, masks), 1);

    // A 33rd plane shares the bit of the first.
    PlaneArray many;
    // These planes evaluate to -1 everywhere and set no bit, so the 1 expected in the mask can
    // come from the last plane alone, whose index 32 wraps round to bit 0.
    for (int i = 0; i < 32; ++i)
        many.Append(Plane3<float>(0, 0, 0, -1));  // nothing in front
    many.Append(Plane3<float>(1, 0, 0, 0));
    GConvexVolume wide(Matrix(), Matrix(), PointArray(), many);
    EXPECT_EQ(wide.ComputePlaneMasks(beyondX, masks), 2);
    EXPECT_EQ(masks[0], 1u);
}

}  // namespace
