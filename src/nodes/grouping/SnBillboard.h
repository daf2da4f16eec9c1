#pragma once
// SnBillboard: a group that turns its children about axisOfRotation to face the viewer; an axis
// of length 0.001 or less aligns them with the screen instead.

#include "nodes/grouping/SnViewerGroup.h"

class SnBillboard : public SnViewerGroup {
    SN_NODE_DECLARE(SnBillboard);

public:
    SnBillboard();

    // The rotation about the axis that carries the local z axis, projected on the plane across
    // the axis, onto the viewer's direction projected there. The viewer on the axis line (or
    // the axis along z) turns a quarter turn; the cosine is clamped, so a dot product of unit
    // vectors rounded past 1 never makes a NaN matrix.
    void getMatrix(const GCamera* camera, const Matrix& inverse, Matrix& out) override;
    using SnViewerGroup::getMatrix;

    // Children's boxes handed up through the billboard matrix, or the declared box when asked
    // for; answers 1.
    int Do(GBBoxTraversal& t) override;
    using SnViewerGroup::Do;
    // Without a declared box, the children's box measured with the node at the origin; else
    // the declared box through the last billboard matrix.
    bool getBBox(BBox3<float>& box) override;

    SnSFVec3f axisOfRotation;  // 0 1 0
};
