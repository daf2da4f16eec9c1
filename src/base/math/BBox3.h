#pragma once
// BBox3: axis-aligned box given by its minimum and maximum corners.

#include <limits>

#include "base/math/Matrix.h"
#include "base/math/Point3.h"

template <class T> struct BBox3 {
    Point3<T> min, max;

    // A new box is empty: minimum at the largest finite value, maximum at its negative.
    BBox3() { SetEmpty(); }
    BBox3(const Point3<T>& lo, const Point3<T>& hi) : min(lo), max(hi) { }

    void SetEmpty()
    {
        const T big = std::numeric_limits<T>::max();
        min = Point3<T>(big, big, big);
        max = Point3<T>(-big, -big, -big);
    }
    // Only x is tested.
    bool IsEmpty() const { return min.x > max.x; }

    // Grows the box to contain p.
    void Extend(const Point3<T>& p)
    {
        for (int i = 0; i < 3; ++i) {
            if (p[i] < min[i])
                min[i] = p[i];
            if (p[i] > max[i])
                max[i] = p[i];
        }
    }

    Point3<T> Corner(int i) const
    {
        return Point3<T>((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    }

    // Grows the box to contain `other` transformed by m.
    // An empty `other` changes nothing: its sentinel corners are no points.
    void Union(const Matrix& m, const BBox3& other)
    {
        if (other.IsEmpty())
            return;
        if (m.kind == MK_IDENTITY) {
            if (IsEmpty()) {
                *this = other;
            } else {
                Extend(other.min);
                Extend(other.max);
            }
            return;
        }
        // Every corner transformed; an empty box simply starts at the first of them.
        for (int i = 0; i < 8; ++i) {
            Point3<float> c = m * Point3<float>(other.Corner(i));
            Extend(Point3<T>(c));
        }
    }
};
