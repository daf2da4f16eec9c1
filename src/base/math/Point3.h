#pragma once
// Point3: 3D points, vectors and colours; Vector3t is the same type under the
// name the quaternion code uses.

#include "base/math/VectorOps.h"

template <class T> struct Point3 : VectorOps<Point3<T>, T, 3> {
    T x, y, z;

    Point3() : x(0), y(0), z(0) { }
    Point3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) { }
    template <class U>
    explicit Point3(const Point3<U>& p)
        : x(static_cast<T>(p.x)), y(static_cast<T>(p.y)), z(static_cast<T>(p.z))
    {
    }

    Point3 Cross(const Point3& o) const
    {
        return Point3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }

    static constexpr T Point3::*kComponents[3] = {&Point3::x, &Point3::y, &Point3::z};
};

template <class T> Point3<T> Cross(const Point3<T>& a, const Point3<T>& b)
{
    return a.Cross(b);
}

template <class T> using Vector3t = Point3<T>;
