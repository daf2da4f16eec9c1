#pragma once
// The triangle test of the shells' ray picking.

#include "base/math/Point3.h"
#include "geometry/RayRange3.h"

class GHitInfo;

// Whether p, a point of the plane of triangle (A, B, C), lies inside it, measured in the two
// projection axes i0 and i1. On 1 the hit's local point and barycentric weights (of B and C) are
// written; edges count as inside. The ray is not used.
template <class T>
int PointInTriangleBary(unsigned i0, unsigned i1, const Point3<T>& p, const Point3<T>& A,
                        const Point3<T>& B, const Point3<T>& C, RayRange3<T>& ray, GHitInfo& hit);

// The closest approach of two lines given by origin and unit direction: the squared distance
// between them, and the parameter and point of the closest point on the second line.
struct DistLine3Line3Result {
    float squaredDistance = 0;
    float parameter = 0;
    Point3<float> closest;
};
DistLine3Line3Result DistLine3Line3(const Point3<float>& origin0, const Point3<float>& direction0,
                                    const Point3<float>& origin1, const Point3<float>& direction1);
