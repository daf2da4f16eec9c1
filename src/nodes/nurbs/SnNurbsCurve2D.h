#pragma once
// The curves of a 2D parameter plane: SnNurbsCurve2D (a rational B-spline with 2D control
// points), SnPolyline2D (a list of 2D points) and SnContour2D (a group of such curves forming
// one trimming contour). TrimmedSurface reads their fields; on their own they draw as line
// strips in their xy-plane and give their control-point boxes to bounding-box walks.

#include "base/math/PointArray.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFBool.h"

class GReporter;

class SnNurbsCurve2D : public SnNode {
    SN_NODE_DECLARE(SnNurbsCurve2D);

public:
    SnNurbsCurve2D();

    using SnNode::Do;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int OnFieldChanged(SnField* field) override;

    // Checks the fields and reports what is wrong; a curve without weights is given one
    // weight 1 per point. True when valid.
    bool Verify();
    // Appends the curve evaluated into `segments` segments (below 2: twice the points); false,
    // with nothing appended, for an invalid curve.
    bool EvalPolyline(int segments, PointArray& points);

    SnSFInt32 tessellation;
    SnMFFloat knot;
    SnSFInt32 order {3};
    SnMFVec2f controlPoint;
    SnMFFloat weight;

    static constexpr int maxSegments = 1 << 16;

private:
    bool verified = false, invalid = false;
};

class SnPolyline2D : public SnNode {
    SN_NODE_DECLARE(SnPolyline2D);

public:
    SnPolyline2D();

    using SnNode::Do;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int OnFieldChanged(SnField* field) override;
    // Appends the points (z 0); always true.
    bool EvalPolyline(int, PointArray& points);

    SnMFVec2f point;
};

class SnContour2D : public SnGroup {
    SN_NODE_DECLARE(SnContour2D);

public:
    SnContour2D();

    using SnGroup::Do;
    // The children's boxes; 0 without children.
    int Do(GBBoxTraversal& t) override;
    // The children's outlines, unlit and without face culling.
    int Do(GglRenderTraversal& t) override;
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;

    SnSFBool fill {true};
};
