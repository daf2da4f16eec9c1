#pragma once
// SnTransform: the Transform node, a group whose children live in the frame placed by
// translation, rotation, scale, scaleOrientation and center. Base of the humanoid and CAD part
// nodes.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnTransformGroup.h"
#include "scenegraph/SnSFRotation.h"

class SnTransform : public SnTransformGroup {
    SN_NODE_DECLARE(SnTransform);

public:
    SnTransform();

    void get(Matrix& m) const override;
    using SnTransformGroup::Do;
    // The children's boxes (or the declared one) in the local frame, handed up through the
    // local matrix.
    int Do(GBBoxTraversal& t) override;

    // In the parent's frame: the declared box through the local matrix, else the measured one.
    bool getBBox(BBox3<float>& box) override;
    // Sets translation, scale and rotation from a decomposition of m (the shear is dropped);
    // a center or scaleOrientation that was ever set goes back to its identity value.
    void setMatrix(const Matrix& m);
    // Marks each of the five placement fields whose value equals its default exactly; answers 1
    // when all five do. Never clears a mark.
    int checkForDefaultValues(int flags) override;

    SnSFVec3f center;
    SnSFRotation rotation;
    SnSFVec3f scale;  // 1 1 1
    SnSFRotation scaleOrientation;
    SnSFVec3f translation;
};
