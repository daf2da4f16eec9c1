/*
 * Checks gradient noise in one and three dimensions and the two turbulence sums built on it. The
 * expected sums are rebuilt from single noise calls through N3, so an error in the noise itself
 * shows in the first tests, and the turbulence tests cover only the weighting, the number of terms
 * and odd arguments.
 */
#include "base/math/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

float N3(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    return Noise3(v);
}

TEST(Noise, ZeroOnLatticePointsAndPeriodic)
{
    // The range passes 256 on both sides of zero, so negative and wrapped lattice indices are
    // covered too. The integer division keeps y on the lattice.
    for (int i = -300; i <= 300; i += 7) {
        EXPECT_EQ(Noise1(static_cast<float>(i)), 0) << i;
        EXPECT_EQ(N3(static_cast<float>(i), static_cast<float>(-i / 2), 3), 0) << i;
    }
    // Quarters are exact in float even at 256.25, so the period of 256 can be tested for strict
    // equality.
    EXPECT_EQ(Noise1(0.25f), Noise1(256.25f));
    EXPECT_EQ(N3(0.25f, 1.5f, 2.75f), N3(256.25f, 257.5f, 258.75f));

    // Not trivially zero, and within about [-1, 1].
    float maxAbs = 0;
    for (int i = 0; i < 1000; ++i) {
        float v = N3(i * 0.173f, i * 0.091f, i * 0.037f);
        ASSERT_TRUE(std::isfinite(v));
        maxAbs = std::fmax(maxAbs, std::fabs(v));
        EXPECT_LE(std::fabs(Noise1(i * 0.173f)), 1.0f);
    }
    EXPECT_GT(maxAbs, 0.1f);
    EXPECT_LE(maxAbs, 1.5f);
}

TEST(Noise, ContinuousAcrossCells)
{
    // x takes 0.9, 1.9 and 2.9, so each pair straddles a lattice plane, such as 0.9999 and 1.0001.
    for (float x = 0.9f; x < 3; x += 1) {
        EXPECT_NEAR(N3(x + 0.0999f, 0.3f, 0.4f), N3(x + 0.1001f, 0.3f, 0.4f), 1e-3f);
    }
}

TEST(Noise, TablesDoNotUseTheSharedGenerator)
{
    std::srand(1);
    const int first = std::rand();
    std::srand(1);
    // A single draw from rand() in here would shift the sequence, and the next value would no
    // longer equal first.
    initNoiseRandom();
    Noise1(0.5f);
    EXPECT_EQ(std::rand(), first);
}

TEST(Noise, ExtremeCoordinatesStayDefined)
{
    // Converting a float beyond the integer range, or NaN, to an integer is undefined in C++, so
    // the cell index cannot come from a plain cast.
    for (float c : {1e10f, -1e10f, 3e38f, -4097.5f, INFINITY, NAN}) {
        EXPECT_TRUE(std::isfinite(Noise1(c))) << c;
        EXPECT_TRUE(std::isfinite(N3(c, 0.5f, c))) << c;
    }
}

TEST(Turbulence, SumsFrequenciesDownToOne)
{
    const float v[3] = {0.3f, 0.7f, 1.9f};
    EXPECT_EQ(turbulence(v, 0.5f), 0);
    EXPECT_FLOAT_EQ(turbulence(v, 1), std::fabs(N3(0.3f, 0.7f, 1.9f)));
    float expect = 0;
    for (float f : {4.0f, 2.0f, 1.0f})
        expect += std::fabs(N3(f * v[0], f * v[1], f * v[2])) / f;
    EXPECT_FLOAT_EQ(turbulence(v, 4), expect);
    // Halving infinity never gets below 1, so this also checks that the call returns.
    EXPECT_TRUE(std::isfinite(turbulence(v, INFINITY)));
}

TEST(Turbulence, FractalSumWeightsOctaves)
{
    const Point3<float> p(0.3f, 0.7f, 1.9f);
    const float H = 0.5f, lac = 2;
    auto at = [](const Point3<float>& q) { return N3(q.x, q.y, q.z); };

    EXPECT_FLOAT_EQ(turbulence(p, H, lac, 0.5f), std::fabs(at(p) * 0.5f));

    // The weights are 1, 0.707 and 0.5. With 2.5 octaves the third term counts by half.
    const float w1 = std::pow(lac, -H), w2 = std::pow(lac, -2 * H);
    const float expect =
        std::fabs(at(p)) + std::fabs(at(p * lac) * w1) + std::fabs(at(p * (lac * lac)) * 0.5f * w2);
    EXPECT_FLOAT_EQ(turbulence(p, H, lac, 2.5f), expect);

    // Other weights with another H, and the first ones again.
    const float other = turbulence(p, 1.0f, lac, 2.5f);
    EXPECT_NE(other, expect);
    EXPECT_FLOAT_EQ(turbulence(p, H, lac, 2.5f), expect);

    EXPECT_EQ(turbulence(p, H, lac, 0), 0);
    EXPECT_EQ(turbulence(p, H, lac, -3.5f), 0);
    EXPECT_EQ(turbulence(p, H, lac, NAN), 0);
}

TEST(Turbulence, LargeOctaveCountsStopAtTheWeightTable)
{
    const Point3<float> p(0.3f, 0.7f, 1.9f);
    const float full = turbulence(p, 0.5f, 1.5f, 32);
    EXPECT_TRUE(std::isfinite(full));
    // The fraction .75 must not add a further partial octave once the count is past 32.
    EXPECT_EQ(turbulence(p, 0.5f, 1.5f, 31.75f + 1e6f), full);
    EXPECT_EQ(turbulence(p, 0.5f, 1.5f, 1e30f), full);
    EXPECT_TRUE(std::isfinite(turbulence(p, 0.5f, 1.5f, 31.5f)));
}

}  // namespace
