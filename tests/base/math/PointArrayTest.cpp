/*
 * Exercises the point containers: transforming, normalizing and clearing in place, the
 * nearest-point search, the initial values of elements added by Resize, and the capacity and
 * alignment of the float array. The capacity test runs one array through a chain of sizes, so each
 * step there depends on the one before.
 */
#include "base/math/PointArray.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "MathTestUtil.h"
#include "base/math/FloatArrayAligned.h"
#include "base/math/Rotation.h"

namespace {

PointArray Points(std::initializer_list<Point3<float>> pts)
{
    PointArray a;
    for (const auto& p : pts)
        a.Append(p);
    return a;
}

TEST(PointArray, TransformZeroAndNormalize)
{
    PointArray a = Points({{1, 0, 0}, {0, 2, 0}, {0, 0, 0}});
    // The translation acts first: (1, 0, 0) moves to (2, 1, 1) and doubles to (4, 2, 2). The other
    // order would give (3, 1, 1).
    a.Mult(TranslationMatrix(Point3<float>(1, 1, 1)) * ScaleMatrix(2, 2, 2));
    EXPECT_EQ(a[0], Point3<float>(4, 2, 2));
    EXPECT_EQ(a[2], Point3<float>(2, 2, 2));

    PointArray n = Points({{3, 0, 4}, {0, 0, 0}, {0, -2, 0}});
    n.Normalize();
    EXPECT_TRUE(Near(n[0], Point3<float>(0.6f, 0, 0.8f)));
    EXPECT_EQ(n[1], Point3<float>(0, 0, 0));  // no direction: stays zero
    EXPECT_EQ(n[2], Point3<float>(0, -1, 0));

    n.Zero();
    for (int i = 0; i < n.getLength(); ++i)
        EXPECT_EQ(n[i], Point3<float>(0, 0, 0));
    Point4Array c;
    c.Append(Point4<float>(1, 2, 3, 4));
    c.Zero();
    EXPECT_EQ(c[0], Point4<float>(0, 0, 0, 0));

    // The constructor argument sets the length, not just the capacity.
    PointArray sized(5);
    EXPECT_EQ(sized.getLength(), 5);
}

TEST(PointArray, FindNearest)
{
    float d = -1;
    EXPECT_EQ(PointArray().FindNearest(Point3<float>(0, 0, 0), d), -1);

    // Squared distances 4, 1, 1: the later of the equal ones wins.
    PointArray a = Points({{2, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The results here and below fit a scan from the last index down to the first: index 2 is met
    // before its equal at 1, and in b index 1 answers before index 0 is looked at.
    EXPECT_EQ(a.FindNearest(Point3<float>(0, 0, 0), d), 2);
    EXPECT_EQ(d, 1);

    // A point closer than 3e-3 answers at once, even when a nearer one comes earlier.
    PointArray b = Points({{0, 0, 0}, {0.002f, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(b.FindNearest(Point3<float>(0, 0, 0), d), 1);
    EXPECT_FLOAT_EQ(d, 0.002f * 0.002f);

    // Nothing within 1e30.
    PointArray far = Points({{1e16f, 0, 0}});
    // The squared distance is 1e32, so the limit of 1e30 applies to squares, not to lengths.
    EXPECT_EQ(far.FindNearest(Point3<float>(0, 0, 0), d), -1);
}

TEST(PointArray, NewElementsStartWithTheirInitialValues)
{
    Array<Rotation> r;
    r.Resize(3, true, false);
    // Zero-filled memory would do for the points below but not here, because a fresh rotation has
    // the z axis.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r[i], Rotation(0, 0, 1, 0));
    Array<Matrix> m;
    m.Resize(2, true, false);
    EXPECT_EQ(m[1].kind, 0);
    EXPECT_TRUE(Near(m[1], Matrix(), 0));
    Array<Point3<float>> p;
    p.Resize(2, true, false);
    EXPECT_EQ(p[1], Point3<float>(0, 0, 0));
}

TEST(FloatArrayAligned, CapacityRoundsAndDataStaysAligned)
{
    struct Step {
        int n;
        bool exact;
        int capacity;
    };
    // Without exact the capacity never shrinks: 17 keeps the 1032 left by 1020, and only the exact
    // request brings it down to 24. Length 0 still has room for 4.
    const Step steps[] = {{5, false, 8},       {3, false, 8},     {8, false, 8},
                          {9, false, 16},      {3, true, 8},      {0, true, 4},
                          {1020, false, 1032}, {17, false, 1032}, {17, true, 24}};
    FloatArrayAligned a;
    for (const Step& s : steps) {
        // Fill what is in use to see that kept values survive reallocation.
        const int before = a.getLength();
        for (int i = 0; i < before; ++i)
            a[i] = float(i);
        a.Resize(s.n, s.exact);
        EXPECT_EQ(a.getLength(), s.n) << s.n;
        EXPECT_EQ(a.getCapacity(), s.capacity) << s.n;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.getData()) % 16, 0u);
        for (int i = 0; i < std::min(before, s.n); ++i)
            ASSERT_EQ(a[i], float(i)) << s.n;
    }
}

}  // namespace
