/*
 * Compares quaternions with independent ways of expressing the same rotation: axis matrices,
 * products of simple rotations and the images of vectors. AxisAngle builds the inputs and ToMatrix
 * turns results into something that can act on a point. Random cases cover the general behaviour,
 * and fixed ones the places where a formula would divide by zero or leave the domain of acos.
 * Components are in the order x, y, z, w, with the real part last.
 */
#include "base/math/Quaternation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "base/math/Rotation.h"

namespace {

Quaternation AxisAngle(const Point3<float>& axis, double angle)
{
    Quaternation q;
    q.SetAxisRotation(axis.x, axis.y, axis.z, angle);
    return q;
}

// QuaternionToMatrix fills the elements but leaves kind as it was, so the helper has to set it.
Matrix ToMatrix(const Quaternation& q)
{
    Matrix m;
    QuaternationToMatrix(q, m);
    m.kind = MK_ROTATION;
    return m;
}

TEST(Quaternation, MatrixMatchesAxisRotationMatrix)
{
    RandomValues rnd;
    for (int i = 0; i < 50; ++i) {
        Point3<float> axis = rnd.Point() * 3.0f;  // not unit length on purpose
        // The bounds lie just beyond 2 pi (6.283), so full turns in both directions are within the
        // range.
        double angle = rnd.Uniform(-6.3f, 6.3f);
        Quaternation q = AxisAngle(axis, angle);
        EXPECT_TRUE(Near(ToMatrix(q), RotationAxisMatrix(axis, angle), 2e-6f)) << i;

        Quaternation back;
        QuaternationFromMatrix(back, ToMatrix(q));
        EXPECT_TRUE(SameRotation(back, q, 1e-6)) << i;
    }
    // Each branch of the matrix conversion: half-turns about each axis have trace -1.
    for (Point3<float> axis :
         {Point3<float>(1, 0, 0), Point3<float>(0, 1, 0), Point3<float>(0, 0, 1)}) {
        // A half-turn has w = cos(pi / 2), practically zero, so a conversion dividing by w would
        // break down. Each axis makes a different diagonal element the largest, for example 1, -1,
        // -1 for x.
        Quaternation q = AxisAngle(axis, kPi), back;
        QuaternationFromMatrix(back, ToMatrix(q));
        EXPECT_TRUE(SameRotation(back, q, 1e-6));
    }
}

TEST(Quaternation, NullQuaternionGivesIdentityMatrix)
{
    // Starting from a scale matrix shows that old elements are overwritten while its kind stays.
    Matrix m = ScaleMatrix(5, 5, 5);
    QuaternationToMatrix(Quaternation(0, 0, 0, 0), m);
    EXPECT_TRUE(Near(m, Matrix(), 0));
    EXPECT_EQ(m.kind, 0x02);  // the kind is the caller's business
}

TEST(Quaternation, AxisAngleEdgeCases)
{
    Quaternation q;
    // A zero axis cannot be normalized. The vector part stays zero and the angle still reaches w.
    q.SetAxisRotation(0, 0, 0, kPi);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
    EXPECT_DOUBLE_EQ(q.w, std::cos(kPi / 2));

    Vector3t<float> axis;
    double angle;
    // Without a vector part there is no axis to recover, so z is reported. The angle is 2 *
    // acos(w), which gives 0 for w = 1 and a full turn for w = -1.
    Quaternation(0, 0, 0, 1).GetAxisRotation(axis, angle);
    EXPECT_EQ(axis, Point3<float>(0, 0, 1));
    EXPECT_EQ(angle, 0);
    Quaternation(0, 0, 0, -1).GetAxisRotation(axis, angle);
    EXPECT_EQ(axis, Point3<float>(0, 0, 1));
    EXPECT_DOUBLE_EQ(angle, 2 * kPi);

    AxisAngle(Point3<float>(0, 2, 0), 1.25).GetAxisRotation(axis, angle);
    // The axis comes back with unit length although it was given with length 2.
    EXPECT_TRUE(Near(axis, Point3<float>(0, 1, 0)));
    EXPECT_NEAR(angle, 1.25, 1e-12);
    EXPECT_NEAR(AxisAngle(Point3<float>(1, 1, 0), 2.5).GetRotation(), 2.5, 1e-12);

    // The cosine is clamped before acos.
    q.SetAxisRotationCos(Point3<float>(1, 0, 0), 1.5);
    EXPECT_TRUE(SameRotation(q, Quaternation(0, 0, 0, 1)));
    // -3 is clamped to -1, whose arc cosine is pi. The argument is thus the cosine of the whole
    // angle, not of its half.
    q.SetAxisRotationCos(Point3<float>(1, 0, 0), -3);
    EXPECT_TRUE(SameRotation(q, AxisAngle(Point3<float>(1, 0, 0), kPi)));
}

TEST(Quaternation, ProductInverseAndEuler)
{
    const Point3<float> axis(1, 2, -1);
    EXPECT_TRUE(
        SameRotation(AxisAngle(axis, 0.4) * AxisAngle(axis, 0.7), AxisAngle(axis, 1.1), 1e-12));

    // The squared length is 0.99, so multiplying by the conjugate alone would give w = 0.99
    // instead of 1.
    Quaternation q(0.1, -0.3, 0.5, 0.8);  // not unit length
    EXPECT_TRUE(SameRotation(q * Invert(q), Quaternation(0, 0, 0, 1), 1e-12));
    Quaternation zero = Invert(Quaternation(0, 0, 0, 0));
    EXPECT_EQ(zero.w, 0);  // no NaN

    const double a = 0.3, b = -1.1, c = 2.0;
    Quaternation e;
    e.SetFromEuler(a, b, c);
    // The first angle turns about z, the second about y and the third about x, multiplied in that
    // order. Comparing the components one by one also fixes the overall sign, which a comparison
    // of rotations would leave open.
    Quaternation expect = AxisAngle(Point3<float>(0, 0, 1), a) *
        AxisAngle(Point3<float>(0, 1, 0), b) * AxisAngle(Point3<float>(1, 0, 0), c);
    EXPECT_NEAR(e.x, expect.x, 1e-12);
    EXPECT_NEAR(e.y, expect.y, 1e-12);
    EXPECT_NEAR(e.z, expect.z, 1e-12);
    EXPECT_NEAR(e.w, expect.w, 1e-12);
}

TEST(Quaternation, ShortestRotationBetweenDirections)
{
    Quaternation q;
    // Parallel directions of different length: the lengths must not affect the result.
    q.Set(Point3<float>(0, 3, 0), Point3<float>(0, 1, 0));
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
    EXPECT_EQ(q.w, 1);

    // For opposite directions the cross product vanishes and any perpendicular axis would do. For
    // x the z axis is expected; the next case checks only where the vector ends up.
    q.Set(Point3<float>(1, 0, 0), Point3<float>(-1, 0, 0));
    EXPECT_TRUE(SameRotation(q, Quaternation(0, 0, 1, 0), 1e-9));

    q.Set(Point3<float>(0, 1, 0), Point3<float>(0, -1, 0));  // opposite, axis perpendicular
    EXPECT_TRUE(Near(ToMatrix(q) * Point3<float>(0, 1, 0), Point3<float>(0, -1, 0)));

    RandomValues rnd;
    for (int i = 0; i < 30; ++i) {
        Point3<float> from = rnd.UnitAxis(), to = rnd.UnitAxis();
        // The factor 2 leaves the direction alone, so the unrotated unit vector can be used in the
        // check.
        q.Set(from * 2.0f, to);
        EXPECT_TRUE(Near(ToMatrix(q) * from, to, 1e-5f)) << i;
    }

    // A zero direction has no rotation; the result is the identity, not NaN.
    q.Set(Point3<float>(0, 0, 0), Point3<float>(1, 0, 0));
    EXPECT_TRUE(SameRotation(q, Quaternation(0, 0, 0, 1)));
}

TEST(Quaternation, SphericalInterpolation)
{
    const Point3<float> axis(0, 0, 1);
    const Quaternation id(0, 0, 0, 1), q1 = AxisAngle(axis, 1.0);
    Quaternation out;

    InterpolateSphereSpin(0.5, id, q1, out, 0);
    EXPECT_TRUE(SameRotation(out, AxisAngle(axis, 0.5), 1e-12));
    InterpolateSphereSpin(0, id, q1, out, 0);
    EXPECT_TRUE(SameRotation(out, id, 1e-12));
    InterpolateSphereSpin(1, id, q1, out, 0);
    EXPECT_TRUE(SameRotation(out, q1, 1e-12));

    // q and -q are the same rotation: halfway between them is q itself.
    const Quaternation p = AxisAngle(Point3<float>(1, 2, 3), 0.8);
    // The four-dimensional dot product is -1. Unless one end is negated first, the two cancel at
    // the midpoint. The result must have the sign of the first argument.
    InterpolateSphereSpin(0.5, p, Quaternation(-p.x, -p.y, -p.z, -p.w), out, 0);
    EXPECT_NEAR(out.x, p.x, 1e-12);
    EXPECT_NEAR(out.w, p.w, 1e-12);

    // The shorter arc: from id to -q1 passes through the rotation by 0.5 as well.
    InterpolateSphereSpin(0.5, id, Quaternation(-q1.x, -q1.y, -q1.z, -q1.w), out, 0);
    EXPECT_TRUE(SameRotation(out, AxisAngle(axis, 0.5), 1e-12));

    // One extra half-turn.
    InterpolateSphereSpin(0.5, id, q1, out, 1);
    // Halfway, the angle is 0.5 + pi, about 3.64, instead of 0.5.
    EXPECT_TRUE(SameRotation(out, AxisAngle(axis, kPi + 0.5), 1e-12));
}

TEST(Rotation, ConvertsToAndFromQuaternation)
{
    Rotation r(0, 0, 2, 1.5f);  // axis not unit length
    Quaternation q;
    r.get(q);
    EXPECT_TRUE(SameRotation(q, AxisAngle(Point3<float>(0, 0, 1), 1.5)));
    Rotation back;
    back.set(q);
    // The trip through the quaternion returns a unit axis, so z is 1 and not the original 2.
    EXPECT_FLOAT_EQ(back.z, 1);
    EXPECT_FLOAT_EQ(back.angle, 1.5f);

    Rotation fresh;
    EXPECT_EQ(fresh, Rotation(0, 0, 1, 0));
}

}  // namespace
