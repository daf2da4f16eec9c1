/*
 * Gives the math tests a short way to build boxes, comparisons with a tolerance and repeatable
 * random values. The comparisons return an AssertionResult, so EXPECT_TRUE can print the values
 * that differ. RandomValues keeps one generator that its methods share, so each value depends on
 * the calls made before it.
 */
#pragma once
// Comparisons and random values shared by the math tests.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "base/math/Quaternation.h"

const double kPi = 3.14159265358979323846;

inline BBox3<float> Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return BBox3<float>(Point3<float>(x0, y0, z0), Point3<float>(x1, y1, z1));
}

inline ::testing::AssertionResult Near(const Point3<float>& a, const Point3<float>& b,
                                       float eps = 1e-5f)
{
    // The test is written as a negated <= so that a NaN fails; with > it would pass.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= eps))
            return ::testing::AssertionFailure()
                << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Matrix& a, const Matrix& b, float eps = 1e-5f)
{
    // The elements alone are compared. Matrices with equal elements but different kinds pass, so
    // tests check kind separately.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= eps))
                return ::testing::AssertionFailure()
                    << "element [" << i << "][" << j << "]: " << a.m[i][j] << " vs " << b.m[i][j];
    return ::testing::AssertionSuccess();
}

// Same rotation: q and -q are equal.
inline ::testing::AssertionResult SameRotation(const Quaternation& a, const Quaternation& b,
                                               double eps = 1e-6)
{
    // The dot product reaches the product of the lengths, in size, when both point along one line.
    // For w = 1 against w = -1 it is -1 and the product is 1, which counts as equal. Lengths
    // themselves are not compared.
    double d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    double na = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
    double nb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w);
    if (std::fabs(std::fabs(d) - na * nb) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
        << ", " << b.z << ", " << b.w << ")";
}

inline ::testing::AssertionResult AllFinite(const Matrix& m)
{
    for (auto& row : m.m)
        for (float e : row)
            if (!std::isfinite(e))
                return ::testing::AssertionFailure() << "non-finite element " << e;
    return ::testing::AssertionSuccess();
}

struct RandomValues {
    // The fixed seed gives each new object the same sequence.
    std::mt19937 gen {12345};
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    Point3<float> Point(float lo = -1, float hi = 1)
    {
        // C++ leaves the order of these three calls open, so compilers may hand the same numbers
        // to different coordinates.
        return Point3<float>(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi));
    }
    Point3<float> UnitAxis()
    {
        // Vectors of length 0.1 or less are drawn again, which avoids dividing by a length near
        // zero.
        for (;;) {
            Point3<float> p = Point();
            if (p.Length() > 0.1f)
                return p.Normalize();
        }
    }
};
