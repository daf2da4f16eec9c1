#pragma once
// SnTransform2D: the node "Transform2D": a group whose children live in a flat frame placed by
// translation, a rotation about Z and a scale with its own orientation, all about a centre in
// the XY plane. The composed matrix is cached and dropped on any change of the node.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnTransform2D : public SnGroup {
    SN_NODE_DECLARE(SnTransform2D);

public:
    SnTransform2D();

    // Composes the matrix of the fields (a child point p maps to p * m in the parent); centre
    // and scale still at their default mark are left out. Does not touch the cache.
    void get(Matrix& m) const;
    bool getMatrix(Matrix& m) override;  // the cached matrix; always true

    using SnGroup::Do;
    int Do(GTraversal& t) override;  // every child one level deeper, no matrix
    int Do(GPathTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;

    int OnChanged() override;  // drops the cache, asks for a new box

    SnSFVec2f center;
    SnSFFloat rotationAngle;  // radians, counter-clockwise
    SnSFVec2f scale {1, 1};
    SnSFFloat scaleOrientation;  // radians
    SnSFVec2f translation;

private:
    Matrix cache;
    bool cacheValid = false;
};
