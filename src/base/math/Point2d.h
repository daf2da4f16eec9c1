#pragma once
// Point2d: 2D points and texture coordinates.

#include "base/math/VectorOps.h"

template <class T> struct Point2d : VectorOps<Point2d<T>, T, 2> {
    T x, y;

    Point2d() : x(0), y(0) { }
    Point2d(T x_, T y_) : x(x_), y(y_) { }

    static constexpr T Point2d::*kComponents[2] = {&Point2d::x, &Point2d::y};
};
