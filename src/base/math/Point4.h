#pragma once
// Point4: 4D vectors and RGBA colours.

#include "base/math/Point3.h"

template <class T> struct Point4 : VectorOps<Point4<T>, T, 4> {
    T x, y, z, w;

    Point4() : x(0), y(0), z(0), w(0) { }
    Point4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) { }

    // The homogeneous point (x/w, y/w, z/w); w of exactly 0 or 1 leaves x, y, z as they are.
    Point3<T> Project() const
    {
        if (w == 0 || w == 1)
            return Point3<T>(x, y, z);
        return Point3<T>(x / w, y / w, z / w);
    }

    static constexpr T Point4::*kComponents[4] = {&Point4::x, &Point4::y, &Point4::z, &Point4::w};
};

template <class T> Point3<T> Project(const Point4<T>& p)
{
    return p.Project();
}
