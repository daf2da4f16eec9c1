#pragma once
// SnNurbsPositionInterpolator: turns a fraction into a point on the NURBS curve of its own
// fields (keyValue control points, keyWeight, knot, order) and sends it as value.

#include "nodes/animation/SnInterpolatorNode.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFVec.h"

class GReporter;

class SnNurbsPositionInterpolator : public SnInterpolatorNode {
    SN_NODE_DECLARE(SnNurbsPositionInterpolator);

public:
    SnNurbsPositionInterpolator();

    // 1 when a value was sent, 0 while the fields are invalid.
    int OnEvaluate(float fraction) override;
    // A change of any field but value makes the next fraction verify again.
    int OnFieldChanged(SnField* field) override;
    // Checks the fields (a knot list of the wrong length becomes the default vector) and
    // reports what is wrong; true when valid.
    bool Verify(GReporter* reporter);
    // The curve point at u into value's storage. Answers 1.
    int CurvePoint(int n, int p, const float* knots, const float* points, const float* weights,
                   float u);

    SnSFInt32 dimension;
    SnMFFloat knot;
    SnSFInt32 order {3};
    SnSFBool fractionAbsolute {true};
    SnMFFloat keyWeight;
    SnMFVec3f keyValue;
    SnSFVec3f value;

private:
    bool verified = false, invalid = false;
};
