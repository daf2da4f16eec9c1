#pragma once
// ConvexHull: the convex hull of a point set as triangles, and a plane separating two hulls.
// The spatial-partition tree builder prefers separating planes as split planes. Both work on
// plain arrays and keep no state between calls.

#include <vector>

#include "base/math/Plane3.h"
#include "base/math/Point3.h"

using HullTriangle = Point3<unsigned int>;  // three indices into the point array

// The hull of n points. On success `triangles` holds the hull triangles (orientation not made
// consistent); on failure (too many boundary faces in one insertion, or the tetrahedron store
// overflowing) answers false and leaves `triangles` as it was. Reseeds rand() so the jitter
// that breaks ties between coplanar points is the same for the same input.
bool ConvexHull3D(int n, const Point3<float>* points, std::vector<HullTriangle>& triangles);

// A plane with hull A on one side and hull B on the other, tried through A's faces, B's faces,
// then the cross products of edge pairs; false when none separates (touching or overlapping).
bool SeparatePointSets3D(const Point3<float>* a, const std::vector<HullTriangle>& trianglesA,
                         const Point3<float>* b, const std::vector<HullTriangle>& trianglesB,
                         Plane3<float>& plane);
