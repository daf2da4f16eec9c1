#pragma once
// SnTransform: the Transform node, a group whose children live in the frame placed by
// translation, rotation, scale, scaleOrientation and center. The local matrix is cached and
// dropped on any change of the node. Base of the humanoid and CAD part nodes.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFRotation.h"

class SnTransform : public SnGroup {
    SN_NODE_DECLARE(SnTransform);

public:
    SnTransform();

    // Builds the local matrix from the fields (a child point p maps to p * m in the parent);
    // fields still at their default mark are left out. Does not touch the cache.
    void get(Matrix& m) const;
    // The cached local matrix; always true.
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

    // In the parent's frame: the declared box through the local matrix, else the measured one.
    bool getBBox(BBox3<float>& box) override;
    bool getMatrix(Matrix& m) override;
    // Sets translation, scale and rotation from a decomposition of m (the shear is dropped);
    // a center or scaleOrientation that was ever set goes back to its identity value.
    void setMatrix(const Matrix& m);
    // Marks each of the five placement fields whose value equals its default exactly; answers 1
    // when all five do. Never clears a mark.
    int checkForDefaultValues(int flags) override;
    // Drops the cache and asks for the box to be recomputed.
    int OnChanged() override;

    SnSFVec3f center;
    SnSFRotation rotation;
    SnSFVec3f scale;  // 1 1 1
    SnSFRotation scaleOrientation;
    SnSFVec3f translation;

private:
    Matrix cache;
    bool cacheValid = false;
};
