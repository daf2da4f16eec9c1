/*
 * Splits matrices into scale, shear, rotation and translation and checks the parts, either against
 * known values or by putting them together again. Compose builds a matrix from parts and Split
 * takes one apart, so a round trip runs through both. The later tests cover a homogeneous factor,
 * mirrors, a zero row and shear.
 */
#include "base/math/DecomposeMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

namespace {

// The left factor acts first, so a point is scaled, then rotated, then moved. Another order would
// give parts that differ from the ones put in.
Matrix Compose(const Point3<float>& s, const Rotation& r, const Point3<float>& t)
{
    return ScaleMatrix(s.x, s.y, s.z) * RotationAxisMatrix(Point3<float>(r.x, r.y, r.z), r.angle) *
        TranslationMatrix(t);
}

struct Parts {
    Point3<float> scale, shear, translation;
    Rotation rotation;
};

Parts Split(const Matrix& m)
{
    // EXPECT is used since a failing ASSERT returns without a value, which this function cannot
    // do.
    Parts p;
    EXPECT_EQ(DecomposeMatrix(m, p.scale, p.shear, p.rotation, p.translation), 1);
    return p;
}

TEST(DecomposeMatrix, IdentityGivesNeutralParts)
{
    Parts p = Split(Matrix());
    EXPECT_EQ(p.scale, Point3<float>(1, 1, 1));
    EXPECT_EQ(p.shear, Point3<float>(0, 0, 0));
    EXPECT_EQ(p.translation, Point3<float>(0, 0, 0));
    EXPECT_EQ(p.rotation.angle, 0);
}

TEST(DecomposeMatrix, ScaleRotationTranslationRoundTrip)
{
    RandomValues rnd;
    for (int i = 0; i < 40; ++i) {
        // The scales stay positive because a sign could otherwise move between scale and rotation.
        Point3<float> s(rnd.Uniform(0.2f, 3), rnd.Uniform(0.2f, 3), rnd.Uniform(0.2f, 3));
        Point3<float> axis = rnd.UnitAxis();
        Rotation r(axis.x, axis.y, axis.z, rnd.Uniform(-3, 3));
        Point3<float> t = rnd.Point(-10, 10);
        Matrix m = Compose(s, r, t);

        Parts p = Split(m);
        EXPECT_TRUE(Near(p.scale, s, 1e-5f)) << i;
        EXPECT_TRUE(Near(p.shear, Point3<float>(0, 0, 0), 1e-5f)) << i;
        EXPECT_TRUE(Near(p.translation, t, 1e-5f)) << i;
        // The rotation is checked through the rebuilt matrix: an axis with an angle and the
        // opposite axis with the negated angle are the same turn.
        EXPECT_TRUE(Near(Compose(p.scale, p.rotation, p.translation), m, 1e-5f)) << i;
    }
}

TEST(DecomposeMatrix, HomogeneousFactorIsDividedOut)
{
    Matrix m = ScaleMatrix(2, 4, 6) * TranslationMatrix(Point3<float>(2, 4, 6));
    Parts one = Split(m);
    // Dividing by 2 turns both the scale and the translation from (2, 4, 6) into (1, 2, 3).
    m.m[3][3] = 2;
    Parts two = Split(m);
    EXPECT_TRUE(Near(two.scale, one.scale * 0.5f));
    EXPECT_TRUE(Near(two.translation, one.translation * 0.5f));

    m.m[3][3] = 0;  // no meaning; must not produce infinities
    Parts zero = Split(m);
    // A zero factor gives the same scale as a factor of 1.
    EXPECT_TRUE(Near(zero.scale, one.scale));
}

TEST(DecomposeMatrix, MirrorGivesNegativeScale)
{
    // Negating all three axes reverses handedness, which no rotation can express. The scales take
    // the signs, and the turn of 0.6 about x is found unchanged.
    const Rotation r(1, 0, 0, 0.6f);
    Matrix mirrored =
        ScaleMatrix(-1, -1, -1) * Compose(Point3<float>(1, 1, 1), r, Point3<float>(0, 0, 0));
    Parts p = Split(mirrored);
    EXPECT_TRUE(Near(p.scale, Point3<float>(-1, -1, -1)));
    EXPECT_TRUE(
        Near(Point3<float>(p.rotation.x, p.rotation.y, p.rotation.z), Point3<float>(1, 0, 0)));
    EXPECT_NEAR(p.rotation.angle, 0.6f, 1e-6f);
}

TEST(DecomposeMatrix, ZeroRowGivesZeroScaleWithoutNaN)
{
    // Row 1 is all zero and has no direction to recover, so rotation and shear need only be
    // finite.
    Matrix m = ScaleMatrix(1, 0, 1) * RotationZMatrix(0.3);
    Parts p = Split(m);
    EXPECT_NEAR(p.scale.y, 0, 1e-7f);
    EXPECT_TRUE(std::isfinite(p.rotation.angle) && std::isfinite(p.rotation.x));
    EXPECT_TRUE(std::isfinite(p.shear.x) && std::isfinite(p.shear.z));
}

TEST(DecomposeMatrix, ShearBetweenRows)
{
    Matrix m;
    m.m[1][0] = 0.5f;  // row 1 leans towards row 0
    // Writing an element does not update kind, which would still describe an identity matrix.
    m.kind = MK_GENERAL;
    // Row 1 is (0.5, 1, 0). Taking away 0.5 times row 0 leaves (0, 1, 0), hence a shear of 0.5 and
    // a scale of 1.
    Parts p = Split(m);
    EXPECT_TRUE(Near(p.shear, Point3<float>(0.5f, 0, 0)));
    EXPECT_TRUE(Near(p.scale, Point3<float>(1, 1, 1)));
    EXPECT_NEAR(p.rotation.angle, 0, 1e-6f);
}

}  // namespace
