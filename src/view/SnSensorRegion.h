#pragma once
// What the proximity and visibility sensors and the ViewpointGroup share about their box, and
// the sensors about their leaving.

#include <cmath>

#include "base/math/BBox3.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

// box = center - size / 2 to center + size / 2; answers whether the box is not empty in x.
inline bool SnSensorRegionBox(const SnSFVec3f& center, const SnSFVec3f& size, BBox3<float>& box)
{
    const Point3<float> half = size.getValue() * 0.5f;
    box = BBox3<float>(center.getValue() - half, center.getValue() + half);
    return box.min.x <= box.max.x;
}

// A box whose every size component is at least 1e30 is the whole space.
inline bool SnSensorRegionInfinite(const Point3<float>& size)
{
    return size.x >= 1e30f && size.y >= 1e30f && size.z >= 1e30f;
}

// Whether p lies in the box of size around center; the boundary counts as inside.
inline bool SnSensorRegionInside(const Point3<float>& p, const Point3<float>& center,
                                 const Point3<float>& size)
{
    return std::fabs(p.x - center.x) <= size.x * 0.5f &&
        std::fabs(p.y - center.y) <= size.y * 0.5f && std::fabs(p.z - center.z) <= size.z * 0.5f;
}

// An active sensor that the last frame did not find: exitTime at the given time, then
// isActive FALSE. An inactive one sends nothing.
inline void SnSensorRegionLeave(SnSFBool& isActive, SnSFTime& exitTime, double time)
{
    if (!isActive.getValue())
        return;
    exitTime.setValue(time);
    isActive.setValue(false);
}
