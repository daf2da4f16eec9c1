/*
 * Sorts points and boxes by the sign of a plane's value, with a small tolerance around zero. A box
 * is judged by two corners, the farthest along the normal and the farthest against it, so the
 * other six need no test. Both view-volume tests run WhollyInFront plane by plane: one plane with
 * the box in front proves it outside, and a count of planes it lies behind tells inside from
 * crossing. An answer of false is no proof of overlap, since a box near an edge can be outside
 * without being wholly in front of one plane.
 */
#include "base/math/Culling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTolerance = 1e-5;

double Value(const Plane3<float>& plane, const Point3<float>& p)
{
    return plane.Evaluate(p);
}

// The box corner farthest along the plane's normal.
Point3<float> PVertex(const BBox3<float>& box, const Plane3<float>& plane)
{
    // A normal of (1, 0, -1) picks max.x, max.y and min.z; a zero component adds nothing to the
    // value, so either bound would do there.
    return Point3<float>(plane.a >= 0 ? box.max.x : box.min.x, plane.b >= 0 ? box.max.y : box.min.y,
                         plane.c >= 0 ? box.max.z : box.min.z);
}

// The box corner farthest against the plane's normal.
Point3<float> NVertex(const BBox3<float>& box, const Plane3<float>& plane)
{
    return Point3<float>(plane.a <= 0 ? box.max.x : box.min.x, plane.b <= 0 ? box.max.y : box.min.y,
                         plane.c <= 0 ? box.max.z : box.min.z);
}

// One plane of a view-volume test: counts the planes the box lies wholly behind and answers
// true when the box lies wholly in front.
bool WhollyInFront(const BBox3<float>& box, const Plane3<float>& plane, int& behind)
{
    // Contact counts for neither side: against the plane x = 1, a box from 0 to 1 is behind, one
    // from 1 to 2 in front, and one from 0 to 2 neither.
    if (Value(plane, PVertex(box, plane)) < kTolerance) {
        ++behind;
        return false;
    }
    return Value(plane, NVertex(box, plane)) >= -kTolerance;
}

bool Disjoint(const BBox3<float>& a, const BBox3<float>& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i])
            return true;
    return false;
}

}  // namespace

int PlaneStatus(int n, const Point3<float>* points, const Plane3<float>& plane)
{
    if (n <= 0 || !points)
        return PS_BOTH;
    double v = Value(plane, points[0]);
    int state = v < -kTolerance ? PS_BEHIND : v > kTolerance ? PS_FRONT : PS_ON;
    bool beyond = state != PS_ON;  // some point lies clear of the plane
    for (int i = 1; i < n; ++i) {
        v = Value(plane, points[i]);
        if (v < -kTolerance || v > kTolerance)
            beyond = true;
        // Once a side is set, only a point clear on the other side changes the answer: values 0.5
        // and -0.000003 stay in front, 0.5 and -0.5 give both.
        switch (state) {
        case PS_BEHIND:
            if (v > kTolerance)
                return PS_BOTH;
            break;
        case PS_FRONT:
            if (v < -kTolerance)
                return PS_BOTH;
            break;
        default:
            // Leaving the plane needs no tolerance: the first clear side decides.
            if (v < 0)
                state = PS_BEHIND;
            else if (v > 0)
                state = PS_FRONT;
            break;
        }
    }
    // Points that all lie within the tolerance are on the plane, whatever their noise.
    return beyond ? state : PS_ON;
}

int PlaneStatus(const PointArray& points, const Plane3<float>& plane)
{
    return PlaneStatus(points.getLength(), points.getData(), plane);
}

int BoxPlaneStatus(const BBox3<float>& box, const Plane3<float>& plane)
{
    // The order matters for a flat box lying in the plane: it passes both tests and is reported as
    // behind.
    if (Value(plane, PVertex(box, plane)) < kTolerance)
        return PS_BEHIND;
    if (Value(plane, NVertex(box, plane)) >= -kTolerance)
        return PS_FRONT;
    return PS_BOTH;
}

int BoxPlaneStatus(const BBox3<float>& box, const Array<Plane3<float>>& planes)
{
    for (int i = 0; i < planes.getLength(); ++i) {
        const Plane3<float>& p = planes[i];
        // The first condition keeps a box lying flat in the plane from counting as in front.
        if (Value(p, PVertex(box, p)) >= kTolerance && Value(p, NVertex(box, p)) >= -kTolerance)
            return PS_FRONT;
    }
    return PS_BOTH;
}

bool BoxViewVolumeOutside(const BBox3<float>& box, const Array<Plane3<float>>& planes,
                          int& crossing)
{
    int behind = 0;
    for (int i = 0; i < planes.getLength(); ++i) {
        if (WhollyInFront(box, planes[i], behind)) {
            crossing = 1;
            return true;
        }
    }
    // With no planes both numbers are 0, so the box counts as inside.
    crossing = behind == planes.getLength() ? 0 : 1;
    return false;
}

bool BoxViewVolumeOutside(const BBox3<float>& box, const Point3<float>& eye,
                          const PointArray& corners, int& crossing)
{
    crossing = 1;
    if (corners.getLength() < 4)
        return false;
    const Point3<float>& c0 = corners[0];
    const Point3<float>& c1 = corners[1];
    const Point3<float>& c2 = corners[2];
    const Point3<float>& c3 = corners[3];
    // The first plane closes the pyramid at the corners and uses only three of them, so the fourth
    // should lie in their plane. Each side plane holds the eye and two neighbouring corners. Unit
    // normals make the tolerance a distance.
    const Plane3<float> planes[5] = {
        Plane3<float>((c1 - c0).Cross(c2 - c0).Normalize(), c0),
        Plane3<float>((c1 - eye).Cross(c0 - eye).Normalize(), eye),
        Plane3<float>((c2 - eye).Cross(c1 - eye).Normalize(), eye),
        Plane3<float>((c3 - eye).Cross(c2 - eye).Normalize(), eye),
        Plane3<float>((c0 - eye).Cross(c3 - eye).Normalize(), eye),
    };
    int behind = 0;
    for (const Plane3<float>& plane : planes)
        if (WhollyInFront(box, plane, behind))
            return true;
    crossing = behind == 5 ? 0 : 1;
    return false;
}

bool BoxBoxOutside(const BBox3<float>& a, const Matrix& m, const BBox3<float>& b)
{
    if (m.kind == MK_IDENTITY)
        return Disjoint(a, b);
    // Values below MK_NEGATIVE_SCALE hold only the translation and scale bits; a non-uniform scale
    // has a higher flag and takes the eight-corner path.
    if (m.kind < MK_NEGATIVE_SCALE) {
        // Translation and positive scale keep the corners in order.
        return Disjoint(a, BBox3<float>(m * b.min, m * b.max));
    }
    // The box around turned corners can be larger than the turned box, so false may be answered
    // for shapes that do not meet.
    BBox3<float> t;
    for (int i = 0; i < 8; ++i)
        t.Extend(m * b.Corner(i));
    return Disjoint(a, t);
}

bool ComputeSeparationPlane(const BBox3<float>& a, const BBox3<float>& b, Plane3<float>& plane,
                            int& sideA, int& sideB)
{
    for (int i = 0; i < 3; ++i) {
        Point3<float> n;
        n[i] = 1;
        if (a.max[i] <= b.min[i]) {
            // The plane lies midway in the gap: a.max 2 and b.min 4 give d = -3, the plane at 3.
            plane = Plane3<float>(n.x, n.y, n.z, -(a.max[i] + b.min[i]) / 2);
            sideA = 0;
            sideB = 1;
            return true;
        }
        if (a.min[i] >= b.max[i]) {
            plane = Plane3<float>(n.x, n.y, n.z, -(a.min[i] + b.max[i]) / 2);
            sideA = 1;
            sideB = 0;
            return true;
        }
    }
    return false;
}

bool ComputeSeparationPlane(const BBox3<float>& box, Plane3<float>& plane)
{
    const float ex = std::fabs(box.max.x - box.min.x);
    const float ey = std::fabs(box.max.y - box.min.y);
    const float ez = std::fabs(box.max.z - box.min.z);
    // Ties go to the earlier axis: a cube is split across x, extents of 1, 3 and 3 across y.
    const int axis = ez > std::max(ey, ex) ? 2 : ey > ex ? 1 : 0;
    Point3<float> n;
    n[axis] = 1;
    plane = Plane3<float>(n.x, n.y, n.z, -(box.max[axis] + box.min[axis]) / 2);
    return true;
}
