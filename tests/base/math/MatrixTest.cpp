/*
 * Checks building, multiplying, inverting and splitting of 4x4 matrices, together with the kind
 * flags each one carries. Points act as row vectors: translation sits in row 3 and the left factor
 * of a product is applied first. kind tells the operations what a matrix contains, and 0 lets them
 * treat it as the identity without reading its elements. A test that writes elements directly
 * therefore sets kind as well, unless the mismatch is what it is checking. Degenerate input such
 * as a zero axis or a singular matrix must give finite results.
 */
#include "base/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"

namespace {

struct KindCase {
    const char* name;
    Matrix m;
    int kind;
};

TEST(Matrix, BuiltMatricesCarryTheirKinds)
{
    const Point3<float> axis(0, 1, 0), centre(1, 2, 3), zero(0, 0, 0);
    // Read from the table, 0x01 marks translation, 0x02 scale, 0x04 a mirror, 0x08 rotation and
    // 0x20 unequal scales. The flags follow how a matrix was built: a unit scale still has 0x02,
    // while a zero translation or a zero angle gives 0. A product joins the flags of its factors,
    // so 0x01 and 0x26 make 0x27.
    const KindCase cases[] = {
        {"identity", Matrix::Identity(), 0},
        {"zero translation", TranslationMatrix(zero), 0},
        {"translation", Matrix::TranslationMatrix(Point3<float>(1, 0, 0)), 0x01},
        {"unit scale", ScaleMatrix(1, 1, 1), 0x02},
        {"uniform scale", ScaleMatrix(2, 2, 2), 0x02},
        {"mirror", ScaleMatrix(-1, -1, -1), 0x06},
        {"non-uniform mirror", ScaleMatrix(2, 2, -2), 0x26},
        {"non-uniform", ScaleMatrix(1, 2, 1), 0x22},
        {"rotation z", RotationZMatrix(0.5), 0x08},
        {"axis angle 0", RotationAxisMatrix(axis, 0.0), 0},
        {"zero axis", RotationAxisMatrix(zero, 0.785), 0},
        {"axis angle", RotationAxisMatrix(axis, 0.5), 0x08},
        {"about centre", RotationAxisMatrix(centre, axis, 0.5), 0x09},
        {"about origin", RotationAxisMatrix(zero, axis, 0.5), 0x08},
        {"euler", RotationMatrix(Point3<float>(0.1f, 0.2f, 0.3f)), 0x08},
        {"columns",
         GenRotation(Point3<float>(1, 0, 0), Point3<float>(0, 1, 0), Point3<float>(0, 0, 1)), 0x08},
        {"view", ViewMatrix(zero, Point3<float>(0, 0, 5), axis, true), 0x09},
        {"product", TranslationMatrix(centre) * ScaleMatrix(-1, 2, 1), 0x27},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(c.m.kind, c.kind) << c.name;
}

TEST(Matrix, ScaleByLeftScalesRowsAndOrsKinds)
{
    struct Case {
        Point3<float> s;
        int kind;
    };
    // Unlike ScaleMatrix, scaling in place by (1, 1, 1) adds no flag. Scales of equal size and
    // sign count as uniform, so (-1, -1, -1) lacks 0x20.
    const Case cases[] = {
        {{1, 1, 1}, 0x00},    {{2, 2, 2}, 0x02},  {{1, 3, 1}, 0x22},
        {{-1, -1, -1}, 0x06}, {{1, 1, -1}, 0x26},
    };
    for (const Case& c : cases) {
        Matrix m;
        m.ScaleByLeft(c.s);
        EXPECT_EQ(m.kind, c.kind) << c.s.x << " " << c.s.y << " " << c.s.z;
        EXPECT_EQ(m.m[0][0], c.s.x);
        EXPECT_EQ(m.m[1][1], c.s.y);
        EXPECT_EQ(m.m[2][2], c.s.z);
    }
    // diag(s) * M scales rows 0 to 2 of M; the translation row stays.
    Matrix t = TranslationMatrix(Point3<float>(1, 2, 3)) * RotationZMatrix(0.3);
    // The expected product is formed before t is changed in place.
    Matrix expect = ScaleMatrix(2, 3, 4) * t;
    t.ScaleByLeft(Point3<float>(2, 3, 4));
    EXPECT_TRUE(Near(t, expect));
    EXPECT_EQ(t.kind, 0x01 | 0x08 | 0x22);

    // Multiplying by a number also reaches m[3][3], which ScaleByLeft leaves alone. The flags
    // become 0x26 even for a positive factor.
    Matrix f;
    f *= 2.0f;
    EXPECT_EQ(f.kind, 0x26);
    EXPECT_EQ(f.m[3][3], 2.0f);
}

TEST(Matrix, ProductAppliesLeftFactorFirst)
{
    // With t first, x goes from 1 to 2 and is then doubled to 4. With s first it is doubled to 2
    // and then moved to 3.
    const Matrix t = TranslationMatrix(Point3<float>(1, 0, 0));
    const Matrix s = ScaleMatrix(2, 2, 2);
    EXPECT_TRUE(Near((t * s) * Point3<float>(1, 0, 0), Point3<float>(4, 0, 0)));
    EXPECT_TRUE(Near((s * t) * Point3<float>(1, 0, 0), Point3<float>(3, 0, 0)));

    // The method name says on which side the argument goes: MultiplyRight(s) gives a * s and
    // MultiplyLeft(s) gives s * b.
    Matrix a = t;
    a.MultiplyRight(s);
    EXPECT_TRUE(Near(a, t * s));
    Matrix b = t;
    b.MultiplyLeft(s);
    EXPECT_TRUE(Near(b, s * t));

    // In-place products may name the result as a factor.
    Matrix r = RotationZMatrix(0.4);
    Matrix expect = r * r;
    r.Multiply(r, r);
    EXPECT_TRUE(Near(r, expect));
    Matrix out;
    Multiply(t, s, out);
    EXPECT_TRUE(Near(out, t * s));
    EXPECT_EQ(out.kind, 0x03);
}

TEST(Matrix, KindZeroIsTreatedAsIdentity)
{
    Matrix junk;
    junk.m[0][0] = 5;
    junk.m[3][1] = 7;  // elements that disagree with the kind
    EXPECT_EQ(junk.kind, 0);

    Point3<float> p(1, 2, 3);
    EXPECT_EQ(junk * p, p);

    // A tolerance of 0 demands exact elements, so none of the junk may reach the inverse.
    Matrix inv;
    inv.SetToInverse(junk);
    EXPECT_TRUE(Near(inv, Matrix(), 0));
    EXPECT_EQ(inv.kind, 0);

    // Invert leaves a matrix of kind 0 as it stands, stray elements included, while SetToInverse
    // writes a proper identity into its target.
    Matrix same = junk;
    same.Invert();
    EXPECT_TRUE(Near(same, junk, 0));

    const Matrix s = ScaleMatrix(2, 3, 4);
    EXPECT_TRUE(Near(junk * s, s, 0));
}

TEST(Matrix, PointProductDividesOnlyForOtherW)
{
    Matrix m = TranslationMatrix(Point3<float>(1, 2, 3));
    EXPECT_EQ(m * Point3<float>(1, 1, 1), Point3<float>(2, 3, 4));

    Matrix w0 = m;
    w0.m[3][3] = 0;  // w = 0: no divide
    EXPECT_EQ(w0 * Point3<float>(1, 1, 1), Point3<float>(2, 3, 4));

    Matrix w2 = m;
    // The moved point (2, 3, 4) is divided by w = 2.
    w2.m[3][3] = 2;
    EXPECT_TRUE(Near(w2 * Point3<float>(1, 1, 1), Point3<float>(1, 1.5f, 2)));

    // A direction ignores the translation.
    Matrix tr = TranslationMatrix(Point3<float>(5, 5, 5)) * ScaleMatrix(2, 2, 2);
    // The combined matrix has a translation of 10 in each axis, and none of it shows in the
    // result.
    EXPECT_TRUE(Near(RotateOnly(tr, Point3<float>(1, 0, 0)), Point3<float>(2, 0, 0)));
}

TEST(Matrix, RotationsFollowTheRightHandRule)
{
    // The angles are passed in a Point3<float>, so the quarter turn is needed as a float too.
    const float h = static_cast<float>(kPi / 2);
    EXPECT_TRUE(Near(RotationAxisMatrix(Point3<float>(0, 0, 1), kPi / 2) * Point3<float>(1, 0, 0),
                     Point3<float>(0, 1, 0)));
    EXPECT_TRUE(Near(RotationZMatrix(kPi / 2) * Point3<float>(1, 0, 0), Point3<float>(0, 1, 0)));
    EXPECT_TRUE(Near(RotationAxisMatrix(Point3<float>(1, 0, 0), kPi / 2) * Point3<float>(0, 1, 0),
                     Point3<float>(0, 0, 1)));
    // The axis need not be unit length; a zero axis turns nothing, and scales nothing either.
    EXPECT_TRUE(Near(RotationAxisMatrix(Point3<float>(0, 0, 7), 0.7), RotationZMatrix(0.7)));
    for (const double angle : {0.785, 2.5, -1.0})
        EXPECT_TRUE(Near(RotationAxisMatrix(Point3<float>(0, 0, 0), angle), Matrix::Identity()))
            << angle;
    // Rx then Ry then Rz.
    EXPECT_TRUE(Near(RotationMatrix(Point3<float>(h, 0, 0)) * Point3<float>(0, 1, 0),
                     Point3<float>(0, 0, 1)));
    // Three different angles make a wrong order of the factors visible; with a single turn it
    // would not matter.
    Point3<float> angles(0.3f, -0.4f, 1.2f);
    EXPECT_TRUE(Near(RotationMatrix(angles),
                     RotationAxisMatrix(Point3<float>(1, 0, 0), angles.x) *
                         RotationAxisMatrix(Point3<float>(0, 1, 0), angles.y) *
                         RotationAxisMatrix(Point3<float>(0, 0, 1), angles.z)));
    // About a centre: the centre stays where it is.
    Point3<float> c(1, 2, 3);
    EXPECT_TRUE(Near(RotationAxisMatrix(c, Point3<float>(0, 1, 1), 1.0) * c, c));
    // A zero axis gives no NaN.
    EXPECT_TRUE(AllFinite(RotationAxisMatrix(Point3<float>(0, 0, 0), 1.0)));
}

TEST(Matrix, InverseUndoesGeneralMatrices)
{
    RandomValues rnd;
    for (int i = 0; i < 20; ++i) {
        // The negative z scale includes mirrors in the test. Scales of at least 0.5 keep the
        // matrices well away from singular, so the tolerances can stay small.
        Matrix m = ScaleMatrix(rnd.Uniform(0.5f, 2), rnd.Uniform(0.5f, 2), -rnd.Uniform(0.5f, 2)) *
            RotationAxisMatrix(rnd.UnitAxis(), rnd.Uniform(-3, 3)) *
            TranslationMatrix(rnd.Point(-10, 10));
        m.m[0][3] = rnd.Uniform(-0.1f, 0.1f);  // a projective part
        // The product's kind knows nothing of the element just written, and an inverse that relied
        // on it could miss the projective part.
        m.kind = MK_GENERAL;
        Matrix inv;
        inv.SetToInverse(m);
        EXPECT_EQ(inv.kind, MK_GENERAL);
        Matrix id = m * inv;
        id.kind = MK_GENERAL;
        EXPECT_TRUE(Near(id, Matrix(), 1e-4f)) << i;
        Matrix in = m;
        in.Invert();
        EXPECT_TRUE(Near(in, inv, 1e-6f));
    }
    EXPECT_DOUBLE_EQ(Determinant(ScaleMatrix(2, 3, 4)), 24.0);
    // The adjoint is the inverse times the determinant. With determinant 24 the diagonal is 24/2,
    // 24/3, 24/4 and 24, so the corner element has to be set by hand.
    Matrix adj;
    Matrix s = ScaleMatrix(2, 3, 4);
    Adjoint(s, adj);
    Matrix expectAdj = ScaleMatrix(12, 8, 6);
    expectAdj.m[3][3] = 24;
    EXPECT_TRUE(Near(adj, expectAdj));
    EXPECT_EQ(adj.kind, s.kind);
}

TEST(Matrix, SingularInverseStaysFinite)
{
    // The zero y scale makes the determinant 0, and dividing by it would give infinities.
    // SetToInverse reports kind 0 here.
    Matrix flat = ScaleMatrix(1, 0, 1) * TranslationMatrix(Point3<float>(1, 2, 3));
    EXPECT_EQ(Determinant(flat), 0.0);
    Matrix inv;
    inv.SetToInverse(flat);
    EXPECT_TRUE(AllFinite(inv));
    EXPECT_EQ(inv.kind, 0);
    flat.Invert();
    EXPECT_TRUE(AllFinite(flat));
}

TEST(Matrix, TransposeAndScaleFactor)
{
    // The translation moves from row 3 to column 3 while kind is carried over unchanged.
    Matrix m = TranslationMatrix(Point3<float>(1, 2, 3));
    Matrix t = Transpose(m);
    EXPECT_EQ(t.m[0][3], 1);
    EXPECT_EQ(t.m[2][3], 3);
    EXPECT_EQ(t.kind, m.kind);
    t.Transpose();
    EXPECT_TRUE(Near(t, m, 0));

    EXPECT_FLOAT_EQ(ScaleMatrix(2, 2, 2).ScaleFactor(), 2);
    EXPECT_FLOAT_EQ((RotationZMatrix(0.8) * ScaleMatrix(3, 3, 3)).ScaleFactor(), 3);
    // For unequal scales the factor is the root of their mean square: (1 + 4 + 9) / 3, about 2.16
    // after the root.
    EXPECT_FLOAT_EQ(ScaleMatrix(1, 2, 3).ScaleFactor(), std::sqrt(14.0f) / std::sqrt(3.0f));
}

TEST(Matrix, ViewMatrixLooksFromEyeToTarget)
{
    // The eye is 5 units from the target. In the right-handed view it looks along -z and the
    // target lands at z = -5; in the left-handed one the target is at z = 5 and x changes sign.
    const Point3<float> target(0, 0, 0), eye(0, 0, 5), up(0, 1, 0);
    Matrix v = ViewMatrix(target, eye, up, true);
    EXPECT_TRUE(Near(v * target, Point3<float>(0, 0, -5)));
    EXPECT_TRUE(Near(v * Point3<float>(1, 0, 0), Point3<float>(1, 0, -5)));
    EXPECT_TRUE(Near(v * Point3<float>(0, 1, 0), Point3<float>(0, 1, -5)));
    Matrix l = ViewMatrix(target, eye, up, false);
    EXPECT_TRUE(Near(l * target, Point3<float>(0, 0, 5)));
    EXPECT_TRUE(Near(l * Point3<float>(1, 0, 0), Point3<float>(-1, 0, 5)));
    // An up vector along the view and a zero up vector give no NaN.
    EXPECT_TRUE(AllFinite(ViewMatrix(target, eye, Point3<float>(0, 0, 1), true)));
    EXPECT_TRUE(AllFinite(ViewMatrix(target, eye, Point3<float>(0, 0, 0), true)));
    // Eye and target coincide here, so there is no viewing direction to normalise.
    EXPECT_TRUE(AllFinite(ViewMatrix(eye, eye, up, true)));
}

TEST(Matrix, DecomposeRecoversScaleRotationTranslation)
{
    // The middle angle stays between -pi/2 and pi/2, where the three angles are unique and can be
    // compared directly.
    const Point3<float> scale(2, 0.5f, 3), angles(0.3f, -0.5f, 1.1f), move(4, -5, 6);
    Matrix m =
        ScaleMatrix(scale.x, scale.y, scale.z) * RotationMatrix(angles) * TranslationMatrix(move);
    Point3<float> s, sh, r, t;
    EXPECT_TRUE(m.Decompose(s, sh, r, t));
    EXPECT_TRUE(Near(s, scale));
    EXPECT_TRUE(Near(sh, Point3<float>(0, 0, 0)));
    EXPECT_TRUE(Near(r, angles));
    EXPECT_TRUE(Near(t, move));

    // A mirrored axis: all three scales turn negative and the rotation makes up for it.
    Matrix mirror = ScaleMatrix(1, 1, -1);
    ASSERT_TRUE(mirror.Decompose(s, sh, r, t));
    EXPECT_TRUE(Near(s, Point3<float>(-1, -1, -1)));
    // With all scales at -1 the rotation left over is a half turn about z. Several sets of angles
    // describe that turn, so the rebuilt matrix is compared and not the angles.
    EXPECT_TRUE(Near(ScaleMatrix(s.x, s.y, s.z) * RotationMatrix(r), mirror));

    // A zero row gives scale 0 without NaN.
    ASSERT_TRUE(ScaleMatrix(0, 1, 1).Decompose(s, sh, r, t));
    EXPECT_TRUE(Near(s, Point3<float>(0, 1, 1)));
    // The zero row has no direction, so no particular angles are expected.
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
}

}  // namespace
