/*
 * Peels a copy of the matrix layer by layer: homogeneous factor, translation, then scale and shear
 * through SplitScaleShear, and turns what remains into the rotation by way of a quaternion.
 */
#include "base/math/DecomposeMatrix.h"

#include "base/math/Quaternation.h"
#include "base/math/ScaleShear.h"

int DecomposeMatrix(const Matrix& m, Point3<float>& scale, Point3<float>& shear, Rotation& rotation,
                    Point3<float>& translation)
{
    Matrix c = m;
    // Normalise the homogeneous factor; a zero there has no meaning and is left alone.
    const float h = c.m[3][3];
    if (h != 1 && h != 0)
        for (auto& row : c.m)
            for (float& e : row)
                e /= h;

    translation = Point3<float>(c.m[3][0], c.m[3][1], c.m[3][2]);
    c.m[3][0] = c.m[3][1] = c.m[3][2] = 0;

    Point3<float> r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = Point3<float>(c.m[i][0], c.m[i][1], c.m[i][2]);
    SplitScaleShear(r, scale, shear);
    // The rows go back so that the quaternion is taken from what SplitScaleShear left, not from
    // the scaled and sheared input.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c.m[i][j] = r[i][j];

    Quaternation q;
    QuaternationFromMatrix(q, c);
    rotation.set(q);
    return 1;
}
