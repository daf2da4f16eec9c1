#pragma once
// GConvexVolume: a convex volume given by its corner points and its bounding planes
// (fronts facing outwards), for classifying point sets and planes against it.

#include <cstdint>

#include "base/Array.h"
#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/PointArray.h"

class GConvexVolume {
public:
    BBox3<float> bounds;  // box around the corners; empty while there are none
    PointArray corners;
    Array<Plane3<float>> planes;

    GConvexVolume(const Matrix& pointMatrix, const Matrix& planeMatrix, const PointArray& points,
                  const Array<Plane3<float>>& planes);

    // Corners become the points transformed by pointMatrix; planes become planeMatrix * plane,
    // so planeMatrix must map planes into the volume's space.
    void Set(const Matrix& pointMatrix, const Matrix& planeMatrix, const PointArray& points,
             const Array<Plane3<float>>& planes);

    // One mask per point: bit j mod 32 set when the point is in front of or on plane j.
    // Answers 2 when every point is in front of one plane, 3 when some point is in front of
    // some plane, else 1 (all inside); 2 for no points.
    int ComputePlaneMasks(const PointArray& points, Array<uint32_t>& masks) const;

    // 1, 2 or 3: the bounds against the plane transformed by m (other has no effect).
    int PlaneStatus(const Matrix& m, const Matrix& other, const Plane3<float>& plane) const;
};
