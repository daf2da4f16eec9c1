/*
 * Checks the packing of float normals into 16-bit components against a reference that works on one
 * float at a time. Each vector is encoded whole, and its three results must equal the reference
 * exactly; the x result must also equal the single-component form, so both ways of encoding stay
 * interchangeable.
 */
#include "geometry/PackedNormals.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

// What OpenGL is handed: clamped to -1..1, scaled by 32767, rounded half away from zero; NaN
// packs as 0.
int16_t Expected(float c)
{
    // NaN is caught first because fmax answers its other argument for a NaN, which would turn it
    // into -1 and pack it as -32767.
    if (std::isnan(c))
        return 0;
    return int16_t(std::lround(std::fmin(1.0f, std::fmax(-1.0f, c)) * 32767.0f));
}

void ExpectEncodes(float x, float y, float z)
{
    const PackedNormal p = PackedNormals::Encode(Point3<float>(x, y, z));
    EXPECT_EQ(p.x, Expected(x)) << x;
    EXPECT_EQ(p.y, Expected(y)) << y;
    EXPECT_EQ(p.z, Expected(z)) << z;
    EXPECT_EQ(p.x, PackedNormals::Component(x)) << x;
}

}  // namespace

TEST(PackedNormals, EncodeRoundsEachComponentAsOneAtATime)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float step = 1.0f / 32767.0f;
    const float cases[][3] = {
        {0.0f, -0.0f, 1.0f},
        {-1.0f, 2.0f, -3.0f},
        {inf, -inf, nan},
        {nan, 0.25f, -nan},
        {0.5f * step, -0.5f * step, 1.5f * step},
        {-1.5f * step, 1.0f - 0.5f * step, -1.0f + 0.5f * step},
        {std::nextafter(0.5f * step, 0.0f), std::nextafter(-0.5f * step, 0.0f), 1e-30f},
        {0.57735026f, -0.57735026f, 0.70710677f},
        {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(), 0.999f},
    };
    for (const auto& c : cases)
        ExpectEncodes(c[0], c[1], c[2]);

    // Values near every rounding step of the whole range, and the unit normals between.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-1.25f, 1.25f);
    for (int i = 0; i < 20000; ++i) {
        // The added half puts k midway between two integers, so k / 32767 lies on a rounding tie
        // or right beside it: a draw of 0.5 gives 16383.5. Draws beyond ±1 reach the clamp.
        const float k = std::floor(any(random) * 32767.0f) + 0.5f;
        ExpectEncodes(k / 32767.0f, std::nextafter(k / 32767.0f, 2.0f), any(random));
    }
}
