#pragma once
// SnNurbsCurve: the NurbsCurve node: a rational B-spline curve in 3D, evaluated by the node at
// evenly spaced parameters and drawn as one polyline. It is never picked; its box comes from
// the control points until the polyline exists.

#include "nodes/nurbs/SnParametricGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFVec.h"

class SnNurbsCurve : public SnParametricGeometryNode {
    SN_NODE_DECLARE(SnNurbsCurve);

public:
    SnNurbsCurve();

    using SnGeometryNode::Do;
    int Do(GBBoxTraversal& t) override;
    // The polyline (rebuilt after a change) along the render road of lines; -1 while invalid.
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override { return 0; }
    int OnFieldChanged(SnField* field) override;

    // Checks the fields (a knot list of the wrong length is replaced by the default vector)
    // and reports what is wrong; answers whether the curve may be built.
    bool Verify(GReporter* reporter);
    // Builds the polyline of `tessellation` segments (twice the points for 1 or less): 1 when
    // built, 0 when invalid.
    int BuildShell(GTraversal& t) override;

    SnSFInt32 dimension;
    SnSFInt32 tessellation;
    SnMFFloat knot;
    SnSFInt32 order {3};
    SnMFVec3f controlPoint;
    SnMFFloat weight;
    SnSFBool closed;

    // The most segments a curve is drawn with.
    static constexpr int maxSegments = 1 << 16;

private:
    bool changed = false, verified = false, invalid = false;
};
