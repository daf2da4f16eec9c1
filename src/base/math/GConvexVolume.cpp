/*
 * Carries a convex volume's corners and planes into another space and classifies points and planes
 * against it there. Set fills all three members together, so bounds always matches the corners it
 * was given; changing corners directly leaves bounds stale for PlaneStatus.
 */
#include "base/math/GConvexVolume.h"

#include "base/math/Culling.h"

namespace {

// P * (a, b, c, d) taken as a column.
Plane3<float> TransformPlane(const Matrix& P, const Plane3<float>& p)
{
    if (P.kind == MK_IDENTITY)
        return p;
    // For planes to follow points moved by a matrix, P must be its inverse: with points moved by
    // +5 in x, P.m[3][0] is -5 and the plane (1, 0, 0, -1) becomes (1, 0, 0, -6), from x = 1 to x
    // = 6.
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = P.m[i][0] * p.a + P.m[i][1] * p.b + P.m[i][2] * p.c + P.m[i][3] * p.d;
    return Plane3<float>(r[0], r[1], r[2], r[3]);
}

}  // namespace

GConvexVolume::GConvexVolume(const Matrix& pointMatrix, const Matrix& planeMatrix,
                             const PointArray& points, const Array<Plane3<float>>& planeList)
{
    Set(pointMatrix, planeMatrix, points, planeList);
}

void GConvexVolume::Set(const Matrix& pointMatrix, const Matrix& planeMatrix,
                        const PointArray& points, const Array<Plane3<float>>& planeList)
{
    const int n = points.getLength();
    corners.Resize(n, false, false);
    bounds.SetEmpty();
    for (int i = 0; i < n; ++i) {
        corners[i] = pointMatrix * points[i];
        bounds.Extend(corners[i]);
    }
    const int k = planeList.getLength();
    planes.Resize(k, false, false);
    for (int i = 0; i < k; ++i)
        planes[i] = TransformPlane(planeMatrix, planeList[i]);
}

int GConvexVolume::ComputePlaneMasks(const PointArray& points, Array<uint32_t>& masks) const
{
    const int n = points.getLength();
    masks.Resize(n, false, false);
    if (n == 0)
        return 2;
    // Masks 01 and 10 leave any at 11 and all at 00, which answers 3.
    uint32_t any = 0, all = ~0u;
    for (int i = 0; i < n; ++i) {
        uint32_t mask = 0;
        for (int j = 0; j < planes.getLength(); ++j)
            if (static_cast<double>(planes[j].Evaluate(points[i])) > -1e-5)
                mask |= 1u << (j % 32);
        masks[i] = mask;
        any |= mask;
        all &= mask;
    }
    if (all != 0)
        return 2;
    return any != 0 ? 3 : 1;
}

int GConvexVolume::PlaneStatus(const Matrix& m, const Matrix& other,
                               const Plane3<float>& plane) const
{
    // The box may reach beyond the corners, so 3 is possible for a plane that misses the volume.
    return BoxPlaneStatus(bounds, TransformPlane(m, plane));
}
