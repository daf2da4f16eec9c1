#pragma once
// SnMatrixTransform: an extension group that places its children by a whole 4x4 matrix.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFMatrix.h"

class SnMatrixTransform : public SnGroup {
    SN_NODE_DECLARE(SnMatrixTransform);

public:
    SnMatrixTransform();

    using SnGroup::Do;
    // Every child one attribute level deeper; no matrix is tracked.
    int Do(GTraversal& t) override;
    // Records the path through children with the local matrix pushed for the subtree.
    int Do(GPathTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;  // the ray in the local frame
    // The children's boxes (or the declared one) in the local frame, handed up through the
    // local matrix.
    int Do(GBBoxTraversal& t) override;
    // The children with the local matrix pushed, culled by the declared box in the local frame.
    int Do(GglRenderTraversal& t) override;

    bool getMatrix(Matrix& m) override;  // the matrix field; always true
    // Nothing: the node is not marked changed and its owners are not told (the group has
    // already asked for a redraw). Answers 1.
    int OnChanged() override;

    SnSFMatrix matrix;  // identity
};
