#pragma once
// SnCoordinateDeformer: the CoordinateDeformer node: a group that deforms the points of its
// input Coordinate nodes (each optionally moved first by a Transform's local matrix) through a
// trivariate B-spline volume and writes them into the paired output Coordinate nodes, each time
// it is rendered and before its children draw. Points outside the volume's parameter box keep
// their output value.

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFVec.h"

class GReporter;

class SnCoordinateDeformer : public SnGroup {
    SN_NODE_DECLARE(SnCoordinateDeformer);

public:
    SnCoordinateDeformer();

    using SnGroup::Do;
    // Culled by a declared box (-4), else deforms and renders as a group.
    int Do(GglRenderTraversal& t) override;
    int OnFieldChanged(SnField* field) override;

    // Checks dimensions, orders and the control-point count; knot lists of the wrong length
    // become the default vector. True when valid.
    bool Verify(GReporter* reporter);
    // Deforms every input/output pair.
    void OnEvaluate();
    // Deforms the points of in into out (out first takes a copy of in when it is shorter).
    void OnEvaluate(SnMFVec3f& in, SnMFVec3f& out);
    void OnEvaluate(SnMFVec3f& in, const Matrix& m, SnMFVec3f& out);
    // Maps one point through the volume (src and dst may be the same); dst stays outside it.
    void OnEvaluate(const float* src, float* dst, const Point3<float>* points);
    void OnEvaluate(const float* src, float* dst, const Point3<float>* points,
                    const float* weights);

    SnSFInt32 uDimension, vDimension, wDimension;
    SnMFFloat uKnot, vKnot, wKnot;
    SnSFInt32 uOrder {2}, vOrder {2}, wOrder {2};
    SnMFVec3f controlPoint;
    SnMFFloat weight;
    SnMFNode inputCoord, inputTransform, outputCoord;

    // The most control points a volume may have.
    static constexpr int64_t maxControlPoints = int64_t(1) << 24;

private:
    void deform(SnMFVec3f& in, const Matrix* m, SnMFVec3f& out);
    bool verified = false, invalid = false;
};
