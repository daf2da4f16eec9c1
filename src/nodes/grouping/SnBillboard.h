#pragma once
// SnBillboard: a group that turns its children about axisOfRotation (a zero axis: aligns them
// with the screen) to face the viewer. The matrix is computed from the camera by every traversal
// that places it; the node keeps the last one computed.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"

class SnBillboard : public SnGroup {
    SN_NODE_DECLARE(SnBillboard);

public:
    SnBillboard();

    // The matrix of the last traversal (identity before any); always true.
    bool getMatrix(Matrix& m) override;
    // Every PROTO instance gets its own node, hence its own matrix.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    SnSFVec3f axisOfRotation;  // 0 1 0

protected:
    Matrix cachedMatrix;
};
