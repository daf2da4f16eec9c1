#pragma once
// SnGeometryNode2D: the base of the flat geometry nodes (Rectangle, Circle, the 2D face, line
// and point sets, Curve2D, Bitmap). Their shells lie in the plane z = 0 and are never solid.
// Under a Material2D the faces are drawn from both sides when it is filled, then its outline;
// under any other material the faces only.

#include <vector>

#include "nodes/shape/SnGeometryNode.h"

class SnGeometryNode2D : public SnGeometryNode {
    SN_NODE_DECLARE_ABSTRACT(SnGeometryNode2D);

public:
    SnGeometryNode2D();

    using SnGeometryNode::Do;
    // 0 without a shell, -4 culled or invisible, -3 queued as transparent, else the last
    // pass's answer.
    int Do(GglRenderTraversal& t) override;
    bool isSolid() const override { return false; }

protected:
    // One polygon through points (z = 0) with unit 0's texture coordinates, flat and planar.
    static GShell* flatPolygon(const std::vector<Point3<float>>& points,
                               const std::vector<Point3<float>>& texCoords);
    // Applies the Shape's appearance unless it is applied already.
    static void applyAppearance(GglRenderTraversal& t);
    // Runs the filled and outline passes over the current shell (the appearance applied).
    int drawPasses(GglRenderTraversal& t);
};
