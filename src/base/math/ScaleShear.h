#pragma once
// The step that both matrix decompositions share: the three axis rows are made
// orthonormal (Gram-Schmidt), giving the scale and the shear factors between rows.

#include "base/math/Point3.h"

// rows: in, the first three elements of rows 0 to 2; out, orthonormal rows, negated
// together with the scale when they formed a left-handed frame. A zero row stays zero
// and gets scale 0. shear: x between rows 0 and 1, y between 0 and 2, z between 1 and 2.
void SplitScaleShear(Point3<float> rows[3], Point3<float>& scale, Point3<float>& shear);
