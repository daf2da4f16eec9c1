#pragma once
// SnCoordinate2D: the node "Coordinate2D": the 2D points that the flat face and line sets index.

#include "base/math/PointArray.h"
#include "nodes/shape/SnGeometryAttribute.h"
#include "scenegraph/SnMFVec.h"

class SnCoordinate2D : public SnGeometryAttribute {
    SN_NODE_DECLARE(SnCoordinate2D);

public:
    SnCoordinate2D();

    using SnGeometryAttribute::Do;
    // Adds the points' box (z = 0) to the walk's current box element and, through the current
    // matrix, to its overall box; 0 without points, else 1.
    int Do(GBBoxTraversal& t) override;

    // The points in the plane z = 0.
    PointArray points3D() const;

    SnMFVec2f point;
};
