#pragma once
// RayRange3: a ray with the stretch of it that counts, from tMin to tMax along a unit direction.
// The dominant axis is the direction's largest component in magnitude (z only when strictly
// larger than both others, then y when strictly larger than x); distances along a ray are
// measured on it.

#include <cmath>
#include <cstdint>

#include "base/math/Point3.h"

template <class T> struct RayRange3 {
    Point3<T> origin;
    Point3<T> direction;
    int32_t dominantAxis = 0;
    T tMin = 0;
    T tMax = 1;

    void SetDominantAxis()
    {
        const T ax = std::fabs(direction.x), ay = std::fabs(direction.y),
                az = std::fabs(direction.z);
        dominantAxis = az > (ax > ay ? ax : ay) ? 2 : (ay > ax ? 1 : 0);
    }
    // The ray from `from` towards `to`: unit direction, tMin 0, tMax the distance between them.
    void Set(const Point3<T>& from, const Point3<T>& to)
    {
        origin = from;
        direction = to - from;
        tMin = 0;
        tMax = direction.Length();
        if (tMax > 0)
            direction /= tMax;
        SetDominantAxis();
    }
    Point3<T> At(T t) const { return origin + direction * t; }
    // The parameter of a point of the ray, read on the dominant axis.
    T ParameterOf(const Point3<T>& p) const
    {
        const T d = direction[dominantAxis];
        return d != 0 ? (p[dominantAxis] - origin[dominantAxis]) / d : 0;
    }
};
