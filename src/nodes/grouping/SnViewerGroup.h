#pragma once
// SnViewerGroup: what Billboard and HUD share. Their frame is not given by fields but computed
// from the camera of the eye being drawn by every traversal that places it; the node keeps the
// last matrix computed. A C++ base only: each node's type record names SnGroup as its base.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"

class GCamera;

class SnViewerGroup : public SnGroup {
public:
    // The node's frame for camera, where inverse is the inverse of the enclosing frame's matrix.
    virtual void getMatrix(const GCamera* camera, const Matrix& inverse, Matrix& out) = 0;
    // The matrix of the last traversal that placed the node (identity before any); always true.
    bool getMatrix(Matrix& m) override;
    // Every PROTO instance gets its own node, hence its own matrix.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    using SnGroup::Do;
    // One level deeper with the node's frame pushed (a walk without a camera: identity, and
    // walks that keep no matrices push nothing), the children, then unwound.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // As above; a declared box outside the view culls (-4), but a box wholly inside never
    // switches view culling off. No occlusion test.
    int Do(GglRenderTraversal& t) override;
    // In the node's frame: culled by the declared box there (-4), sensors applied in a sensor
    // pick, the children walked. Never a hit of its own; modes this node is not walked in
    // answer 0.
    int Do(GRaySelectTraversal& t) override;
    // Whether a ray query of this mode walks the node's content.
    virtual bool walkedInRayMode(int mode) const;

    // Turns the children to the screen: local y along the camera's up vector, local z back
    // along the viewing direction, whatever the node's position.
    static Matrix screenRotation(const GCamera& camera, const Matrix& inverse);

protected:
    // Computes cachedMatrix for t's physical camera (identity without one) and pushes it.
    void placeMatrix(GTraversal& t);
    void computeMatrix(GTraversal& t);

    Matrix cachedMatrix;
};
