#pragma once
// Convex volumes for collision tests.

#include "base/Array.h"
#include "base/math/BBox3.h"
#include "base/math/GConvexVolume.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/PointArray.h"

// The axis-aligned cube from lo to hi as a convex volume, planes facing outwards.
inline GConvexVolume Cube(const Point3<float>& lo, const Point3<float>& hi)
{
    PointArray corners;
    for (int i = 0; i < 8; ++i)
        corners.Append(BBox3<float>(lo, hi).Corner(i));
    Array<Plane3<float>> planes;
    planes.Append(Plane3<float>(Point3<float>(1, 0, 0), hi));
    planes.Append(Plane3<float>(Point3<float>(0, 1, 0), hi));
    planes.Append(Plane3<float>(Point3<float>(0, 0, 1), hi));
    planes.Append(Plane3<float>(Point3<float>(-1, 0, 0), lo));
    planes.Append(Plane3<float>(Point3<float>(0, -1, 0), lo));
    planes.Append(Plane3<float>(Point3<float>(0, 0, -1), lo));
    return GConvexVolume(Matrix(), Matrix(), corners, planes);
}
