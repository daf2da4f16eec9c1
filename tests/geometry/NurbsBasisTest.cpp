// Span search, basis functions and curve points against worked values, and the default knot
// vector.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/NurbsBasis.h"

namespace {

// 4 control points, order 3.
const float clamped[] = {0, 0, 0, 0.5f, 1, 1, 1};

}  // namespace

TEST(NurbsBasis, SpanSearchOnClampedAndRepeatedKnots)
{
    const struct {
        float u;
        int span;
    } cases[] = {
        {0, 2},     {0.25f, 2}, {0.5f, 3},  // on an interior knot: the span that starts there
        {0.75f, 3}, {1, 3},                 // the domain's end: span n
        {1.5f, 3},  {-1, 2},                // outside: the nearest end span, never a hang
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindSpan(3, 2, c.u, clamped), c.span) << c.u;

    // A doubled interior knot: no u inside the domain lands on the zero-length span 3.
    const float doubled[] = {0, 0, 0, 0.5f, 0.5f, 1, 1, 1};
    for (float u = 0; u <= 1.0f; u += 0.03125f) {
        const int span = FindSpan(4, 2, u, doubled);
        EXPECT_LT(doubled[span], doubled[span + 1]) << u;
        EXPECT_TRUE(doubled[span] <= u && (u < doubled[span + 1] || span == 4)) << u;
    }
}

TEST(NurbsBasis, BasisFunctionsMatchWorkedValuesAndSumToOne)
{
    float N[maxNurbsOrder];
    BasisFuns(2, 0.25f, 2, clamped, N);
    EXPECT_FLOAT_EQ(N[0], 0.25f);
    EXPECT_FLOAT_EQ(N[1], 0.625f);
    EXPECT_FLOAT_EQ(N[2], 0.125f);

    BasisFuns(0, 0.3f, 0, clamped, N);  // degree 0: the one function is 1
    EXPECT_FLOAT_EQ(N[0], 1);

    // Degree 15 on a clamped vector: partition of unity, no negative values.
    std::vector<float> knots(2 * 16);
    ComputeKnotVector(15, 15, knots.data());
    for (float u : {0.0f, 0.1f, 0.5f, 0.99f}) {
        BasisFuns(FindSpan(15, 15, u, knots.data()), u, 15, knots.data(), N);
        float sum = 0;
        for (int i = 0; i <= 15; ++i) {
            EXPECT_GE(N[i], -1e-6f);
            sum += N[i];
        }
        EXPECT_NEAR(sum, 1, 1e-5f) << u;
    }
}

TEST(NurbsBasis, QuarterCircleLiesOnTheCircle)
{
    // Control points already multiplied by their weights: (1, 0), w (1, 1), (0, 1), w = 1/sqrt2.
    const float w = std::sqrt(0.5f);
    const float points[] = {1, 0, 0, w, w, 0, 0, 1, 0};
    const float weights[] = {1, w, 1};
    const float knots[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i <= 32; ++i) {
        const float u = float(i) / 32;
        Point3<float> c;
        CurvePoint(2, 2, knots, points, weights, u, c);
        EXPECT_NEAR(std::hypot(double(c.x), double(c.y)), 1.0, 1e-6) << u;
        EXPECT_EQ(c.z, 0);
    }
    Point3<float> end;
    CurvePoint(2, 2, knots, points, weights, 1, end);  // the end of the domain: the last point
    EXPECT_NEAR(end.x, 0, 1e-7);
    EXPECT_NEAR(end.y, 1, 1e-7);

    // The 2D form writes x and y only.
    const float flat[] = {1, 0, w, w, 0, 1};
    Point3<float> c2(7, 7, 7);
    CurvePoint2D(2, 2, knots, flat, weights, 0.5f, c2);
    EXPECT_NEAR(std::hypot(double(c2.x), double(c2.y)), 1.0, 1e-6);
    EXPECT_EQ(c2.z, 7);
}

TEST(NurbsBasis, UnweightedCurveAndAllOnesWeightsAgree)
{
    const float points[] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0};
    const float ones[] = {1, 1, 1, 1};
    for (float u : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        Point3<float> a, b;
        CurvePoint(3, 2, clamped, points, nullptr, u, a);
        CurvePoint(3, 2, clamped, points, ones, u, b);
        EXPECT_FLOAT_EQ(a.x, b.x);
        EXPECT_FLOAT_EQ(a.y, b.y);
        EXPECT_FLOAT_EQ(a.z, b.z);
    }
}

TEST(NurbsBasis, DefaultKnotVectors)
{
    const struct {
        int n, p;
        std::vector<float> knots;
    } cases[] = {
        {3, 2, {0, 0, 0, 0.5f, 1, 1, 1}},
        {1, 1, {0, 0, 1, 1}},
        {2, 0, {0, 1.0f / 3, 2.0f / 3, 1}},
        {4, 1, {0, 0, 0.25f, 0.5f, 0.75f, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<float> knots(c.knots.size(), -1);
        ComputeKnotVector(c.n, c.p, knots.data());
        for (size_t i = 0; i < knots.size(); ++i)
            EXPECT_FLOAT_EQ(knots[i], c.knots[i]) << c.n << " " << c.p << " " << i;
    }
}
