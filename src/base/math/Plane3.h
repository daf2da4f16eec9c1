#pragma once
// Plane3: the plane a*x + b*y + c*z + d = 0; points with a positive value lie in front.

#include "base/math/Point3.h"

template <class T> struct Plane3 {
    T a, b, c, d;

    Plane3() : a(0), b(0), c(0), d(0) { }
    Plane3(T a_, T b_, T c_, T d_) : a(a_), b(b_), c(c_), d(d_) { }
    // The plane with the given normal through point p.
    Plane3(const Point3<T>& n, const Point3<T>& p) : a(n.x), b(n.y), c(n.z), d(-n.Dot(p)) { }

    Point3<T> Normal() const { return Point3<T>(a, b, c); }
    // The signed distance of p when the normal has unit length.
    T Evaluate(const Point3<T>& p) const { return a * p.x + b * p.y + c * p.z + d; }
};
