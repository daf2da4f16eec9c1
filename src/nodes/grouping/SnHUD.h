#pragma once
// SnHUD: an extension group that carries its children along with the camera, fixed on the
// screen. Like the Billboard it keeps the matrix of the last traversal that placed it.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFString.h"

class SnHUD : public SnGroup {
    SN_NODE_DECLARE(SnHUD);

public:
    SnHUD();

    // The matrix of the last traversal (identity before any); always true.
    bool getMatrix(Matrix& m) override;
    // Every PROTO instance gets its own node, hence its own matrix.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    SnMFString align;  // stored, read and written; no traversal reads it

protected:
    Matrix cachedMatrix;
};
