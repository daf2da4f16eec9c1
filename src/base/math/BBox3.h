#pragma once
// BBox3: axis-aligned box given by its minimum and maximum corners.

#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

// The smallest box holding the n points (n > 0), each bound replaced only by a point beyond it
// as Extend compares, so that a NaN coordinate never replaces one.
inline BBox3<float> BoundsOf(const Point3<float>* p, int n)
{
#if defined(__SSE2__)
    // A point a register: four lanes loaded where a whole point and one more float follow,
    // the last point in three.
    auto last = [](const Point3<float>& q) { return _mm_set_ps(0.0f, q.z, q.y, q.x); };
    __m128 lo = last(p[0]), hi = lo;
    for (int i = 1; i < n - 1; ++i) {
        const __m128 q = _mm_loadu_ps(&p[i].x);
        lo = _mm_min_ps(q, lo);  // q < lo ? q : lo
        hi = _mm_max_ps(q, hi);  // q > hi ? q : hi
    }
    if (n > 1) {
        const __m128 q = last(p[n - 1]);
        lo = _mm_min_ps(q, lo);
        hi = _mm_max_ps(q, hi);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo);
    _mm_store_ps(h, hi);
    return BBox3<float>(Point3<float>(l[0], l[1], l[2]), Point3<float>(h[0], h[1], h[2]));
#else
    BBox3<float> box(p[0], p[0]);
    for (int i = 1; i < n; ++i)
        box.Extend(p[i]);
    return box;
#endif
}
