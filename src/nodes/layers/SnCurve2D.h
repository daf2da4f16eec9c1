#pragma once
// SnCurve2D: the node "Curve2D": a flat path of move-to, line-to, cubic and smooth cubic
// segments (type codes 0 to 3, lines after the list runs out) through the points of a
// Coordinate2D. Drawn as one line strip per subpath, or, when its Material2D fills, as one
// triangulated face per subpath outlined along the path.

#include "base/math/Point2d.h"
#include "base/math/PointArray.h"
#include "nodes/layers/SnGeometryNode2D.h"
#include "scenegraph/SnMFNumber.h"

class SnCurve2D : public SnGeometryNode2D {
    SN_NODE_DECLARE(SnCurve2D);

public:
    // Midpoint splits of a cubic segment: fineness only switches between none and this many
    // levels, so a path never grows past six points per cubic segment.
    static constexpr int kMaxSubdivisionDepth = 2;

    SnCurve2D();

    // 1 with a shell; 0 without a Coordinate2D of at least 2 points (said once per build).
    int BuildShell(GTraversal& t) override;
    using SnGeometryNode2D::Do;
    int Do(GglRenderTraversal& t) override;
    int OnChildChanged(SnNode* child) override;  // a new point list drops the shell

    // Appends the points of the cubic p0..p3 after p0 (z = 0): the control points at depth 1 or
    // less, else the halves split at t = 0.5. Answers how many it appended.
    static int SubdivideSpline(const Point2d<float>& p0, const Point2d<float>& p1,
                               const Point2d<float>& p2, const Point2d<float>& p3, int depth,
                               PointArray& out);

    SnSFNode point;
    SnSFFloat fineness {0.5f};
    SnMFInt32 type;

private:
    bool filledShell = false;  // the cached shell holds faces, not line strips
};
