#pragma once
// Classification of points and boxes against planes and volumes, for culling and for
// splitting sets of boxes. Every plane gets a tolerance of 1e-5; for volumes, the fronts
// of the planes face outwards.
//
// Codes: 0 on the plane, 1 behind (inside), 2 in front (outside), 3 on both sides.

#include "base/Array.h"
#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/Point3.h"
#include "base/math/PointArray.h"

enum PlaneSide { PS_ON = 0, PS_BEHIND = 1, PS_FRONT = 2, PS_BOTH = 3 };

// Points against one plane: 0 to 3; 3 for no points.
int PlaneStatus(int n, const Point3<float>* points, const Plane3<float>& plane);
int PlaneStatus(const PointArray& points, const Plane3<float>& plane);
// A box against one plane: 1, 2 or 3.
int BoxPlaneStatus(const BBox3<float>& box, const Plane3<float>& plane);
// 2 when the box lies wholly in front of some plane, else 3.
int BoxPlaneStatus(const BBox3<float>& box, const Array<Plane3<float>>& planes);

// Whether the box lies outside the volume bounded by the planes; crossing is 0 when the box
// lies wholly inside, else 1.
bool BoxViewVolumeOutside(const BBox3<float>& box, const Array<Plane3<float>>& planes,
                          int& crossing);
// The same for the pyramid from the eye through the first four corners, ordered so that
// the normals face outwards. Fewer than four corners decide nothing (false, crossing 1).
bool BoxViewVolumeOutside(const BBox3<float>& box, const Point3<float>& eye,
                          const PointArray& corners, int& crossing);

// Whether box b, transformed by m, and box a do not overlap (touching boxes overlap).
bool BoxBoxOutside(const BBox3<float>& a, const Matrix& m, const BBox3<float>& b);
// An axis-aligned plane between two disjoint boxes; side 0 is behind, 1 in front.
// False, outputs untouched, when no axis separates them.
bool ComputeSeparationPlane(const BBox3<float>& a, const BBox3<float>& b, Plane3<float>& plane,
                            int& sideA, int& sideB);
// The plane through the box's centre across its longest extent; always true.
bool ComputeSeparationPlane(const BBox3<float>& box, Plane3<float>& plane);
