/*
 * Intersects a ray with a box, a sphere and an endless cylinder, reporting hits as parameters
 * along the direction. The box and cylinder tests give an entry and exit pair, the sphere test a
 * single hit. On a miss the box and sphere tests leave their outputs unwritten.
 */
#include "geometry/RayIntersect.h"

#include <cmath>

namespace {

constexpr double kParallel = 1e-10;
constexpr float kSphereStart = 0.000009f;
constexpr float kUnbounded = 3.4028235e38f;

}  // namespace

int IntersectRayBox(const Point3<float>& origin, const Point3<float>& direction,
                    const Point3<float>& lo, const Point3<float>& hi, float& tNear, float& tFar,
                    double tMin, double tMax, float)
{
    // Starting from the caller's range means an origin inside the box reports tMin as its entry.
    double nearT = tMin, farT = tMax;
    for (int i = 0; i < 3; i++) {
        const double d = direction[i];
        if (d < -kParallel || d > kParallel) {
            // t1 is where the ray leaves the slab, t2 where it enters.
            const double t1 = ((d < 0 ? lo[i] : hi[i]) - origin[i]) / d;
            const double t2 = ((d < 0 ? hi[i] : lo[i]) - origin[i]) / d;
            if (nearT > t1)
                return 0;
            if (t1 < farT)
                farT = t1;
            if (t2 >= nearT) {
                nearT = t2;
                if (nearT > farT)
                    return 0;
            }
        } else if (origin[i] < lo[i] - kParallel || origin[i] > hi[i] + kParallel) {
            return 0;
        }
    }
    tNear = float(nearT);
    tFar = float(farT);
    return 1;
}

int IntersectRaySphere(const Point3<float>& origin, const Point3<float>& direction,
                       const Point3<float>& centre, float radius, float& t)
{
    const Point3<float> L = centre - origin;
    const float a = L.Dot(direction);
    // Holds only for a unit direction. With the centre 5 ahead and radius 2, D is 4 and the hit is
    // 3.
    const float D = radius * radius + a * a - L.Dot(L);
    if (D < 0)
        return 0;
    const float root = std::sqrt(D);
    float hit = a - root;
    // The near hit is behind or at the origin, so the ray starts inside or on the surface and the
    // far hit counts.
    if (hit < kSphereStart) {
        hit = a + root;
        if (hit < kSphereStart)
            return 0;
    }
    t = hit;
    return 1;
}

bool IntersectRayCylinder(const Point3<float>& origin, const Vector3t<float>& d,
                          const Point3<float>& axisPoint, const Vector3t<float>& a, float r,
                          float& tIn, float& tOut)
{
    Point3<float> n = d.Cross(a);
    const float ln = n.Length();
    const Point3<float> RC = origin - axisPoint;
    // A ray parallel to the axis is inside for its whole length or not at all.
    if (ln == 0) {
        tIn = -kUnbounded;
        tOut = kUnbounded;
        const Point3<float> unitAxis = a.Normalized();
        return r >= (RC - unitAxis * RC.Dot(unitAxis)).Length();
    }
    n /= ln;
    const float dist = std::fabs(RC.Dot(n));
    if (r < dist)
        return false;
    const float t = -RC.Cross(a).Dot(n) / ln;
    const Point3<float> O = n.Cross(a).Normalized();
    // Half the chord, divided by the speed across the axis. With r 5 and dist 3 the half chord is
    // 4.
    const float s = std::fabs(std::sqrt(r * r - dist * dist) / O.Dot(d));
    tIn = t - s;
    tOut = t + s;
    return true;
}
