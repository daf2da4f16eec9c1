#pragma once
// SnSFMatrix: a 4x4 matrix field, written and read row by row; a new one is the identity. Text
// read into it marks the matrix general, since its content is then unknown.

#include "scenegraph/SnSFValue.h"

class SnSFMatrix : public SnSFValue<SnSFMatrix, Matrix> {
    RT_DECLARE_TYPE(SnSFMatrix);

public:
    SnSFMatrix() = default;

    static constexpr SnFieldClass fieldClass = SnSFMatrixClass;
    static constexpr const char* getFormat = "%g %g %g %g\t%g %g %g %g\t%g %g %g %g\t%g %g %g %g\t";
    static constexpr int getCapacity = 1281;

    static void PrepareScan(Matrix& m) { m.kind = MK_GENERAL; }
    // No blend of matrices: the nearer one is taken whole.
    static void Interpolate(Matrix& out, const Matrix& from, const Matrix& to, float t)
    {
        out = t < 0.5f ? from : to;
    }
};
