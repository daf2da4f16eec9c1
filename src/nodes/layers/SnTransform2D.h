#pragma once
// SnTransform2D: the node "Transform2D": a group whose children live in a flat frame placed by
// translation, a rotation about Z and a scale with its own orientation, all about a centre in
// the XY plane.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnTransformGroup.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnTransform2D : public SnTransformGroup {
    SN_NODE_DECLARE(SnTransform2D);

public:
    SnTransform2D();

    // Centre and scale still at their default mark are left out.
    void get(Matrix& m) const override;

    using SnTransformGroup::Do;
    int Do(GBBoxTraversal& t) override;

    SnSFVec2f center;
    SnSFFloat rotationAngle;  // radians, counter-clockwise
    SnSFVec2f scale {1, 1};
    SnSFFloat scaleOrientation;  // radians
    SnSFVec2f translation;
};
