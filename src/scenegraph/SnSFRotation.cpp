/*
 * Reads and streams rotations through SnValueText, and blends two of them as quaternions.
 */
#include "scenegraph/SnSFRotation.h"

#include <cmath>

bool readValue(SnTextParser* parser, Rotation& r)
{
    return SnValueText<Rotation>::read(parser, r);
}

bool ioValue(AStream& s, Rotation& r)
{
    return SnValueText<Rotation>::io(s, r);
}

Rotation SnInterpolateRotation(const Rotation& from, const Rotation& to, float t)
{
    Quaternation a, b, q;
    from.get(a);
    to.get(b);
    InterpolateSphereSpin(t, a, b, q, 0);
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The blend is scaled to unit length before it becomes axis and angle; a zero quaternion skips
    // this, which avoids dividing by zero.
    if (length > 0) {
        q.x /= length;
        q.y /= length;
        q.z /= length;
        q.w /= length;
    }
    Rotation r;
    r.set(q);
    return r;
}
