/*
 * Orthonormalises three rows in place and in order, each later row losing its components along the
 * finished ones.
 */
#include "base/math/ScaleShear.h"

void SplitScaleShear(Point3<float> r[3], Point3<float>& scale, Point3<float>& shear)
{
    scale.x = r[0].Length();
    r[0].Normalize();

    shear.x = r[0].Dot(r[1]);
    r[1] -= r[0] * shear.x;
    scale.y = r[1].Length();
    r[1].Normalize();
    if (scale.y != 0)
        shear.x /= scale.y;

    shear.y = r[0].Dot(r[2]);
    r[2] -= r[0] * shear.y;
    shear.z = r[1].Dot(r[2]);
    r[2] -= r[1] * shear.z;
    scale.z = r[2].Length();
    r[2].Normalize();
    if (scale.z != 0) {
        shear.y /= scale.z;
        shear.z /= scale.z;
    }

    // A negative triple product marks a mirrored frame; negating all three rows flips its sign,
    // and negating the scale compensates.
    if (r[0].Dot(r[1].Cross(r[2])) < 0) {
        for (int i = 0; i < 3; ++i)
            r[i] = -r[i];
        scale = -scale;
    }
}
