/*
 * Converts lists of 2D values to and from 3D points with z = 0, and gives the bounds of 3D lists
 * and component-wise storing for 4D ones. The setters write into the storage directly, so they
 * call changed() themselves.
 */
#include "scenegraph/SnMFVec.h"

#include <algorithm>

void SnMFVec2f::get1Point(int index, Point3<float>& p) const
{
    // An empty list would give clamp an upper bound of -1, below its lower bound.
    if (getNum() == 0) {
        p = Point3<float>();
        return;
    }
    // With 3 values, index 7 gives values[2] and index -1 gives values[0].
    const Point2d<float>& v = values[std::clamp(index, 0, getNum() - 1)];
    p = Point3<float>(v.x, v.y, 0);
}

int SnMFVec2f::getPoint(PointArray& points) const
{
    const int n = getNum();
    points.Resize(n, false, false);
    for (int i = 0; i < n; ++i)
        points[i] = Point3<float>(values[i].x, values[i].y, 0);
    return n;
}

int SnMFVec2f::setPoint(const PointArray& points)
{
    const int n = points.getLength();
    makeRoom(n, false);
    for (int i = 0; i < n; ++i)
        values[i] = Point2d<float>(points[i].x, points[i].y);
    changed();
    return n;
}

bool SnMFVec3f::getBBox(BBox3<float>& box) const
{
    const int n = getNum();
    if (n == 0)
        return false;
    box = BoundsOf(values.getData(), n);
    return true;
}

int SnMFVec4f::set1(int index, const float* v)
{
    if (index >= 0 && index < getNum())
        values[index] = Point4<float>(v[0], v[1], v[2], v[3]);
    changed();
    return 1;
}
