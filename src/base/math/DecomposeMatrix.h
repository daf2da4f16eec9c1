#pragma once
// DecomposeMatrix: splits a transformation into scale, shear, rotation and translation,
// as the Transform node and the script matrix object need it.

#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "base/math/Rotation.h"

// shear holds the factors between rows 0 and 1 (x), 0 and 2 (y), 1 and 2 (z).
// Always answers 1.
int DecomposeMatrix(const Matrix& m, Point3<float>& scale, Point3<float>& shear, Rotation& rotation,
                    Point3<float>& translation);
