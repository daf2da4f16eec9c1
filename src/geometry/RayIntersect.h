#pragma once
// The exact ray tests of the primitives that picking and the drag sensors use.

#include "base/math/Point3.h"

// Slab test of the ray (origin, direction) against the box lo..hi within tMin..tMax. A component
// of the direction within 1e-10 of zero counts as parallel: the origin must then lie within
// 1e-10 of the slab. On a hit tNear and tFar are written and 1 is answered, else 0.
int IntersectRayBox(const Point3<float>& origin, const Point3<float>& direction,
                    const Point3<float>& lo, const Point3<float>& hi, float& tNear, float& tFar,
                    double tMin, double tMax, float unused = 0);

// The first point of the sphere along a unit-direction ray not before 0.000009: a ray starting
// inside meets the far side. Answers 1 with t, 0 for a miss.
int IntersectRaySphere(const Point3<float>& origin, const Point3<float>& direction,
                       const Point3<float>& centre, float radius, float& t);

// The infinite cylinder of radius r about the line through axisPoint along the unit axis. A ray
// parallel to the axis answers whether it runs inside, with an unbounded range.
bool IntersectRayCylinder(const Point3<float>& origin, const Vector3t<float>& direction,
                          const Point3<float>& axisPoint, const Vector3t<float>& axis, float radius,
                          float& tIn, float& tOut);
