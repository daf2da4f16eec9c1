#pragma once
// Point comparison coordinate by coordinate, so a failure names the coordinate that is off.

#include "base/math/Point3.h"

#include <gtest/gtest.h>

inline void ExpectNear(Point3<float> const& expected, Point3<float> const& actual,
                       float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
