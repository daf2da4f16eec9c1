#pragma once
// SnNurbsPatchSurface: the NurbsPatchSurface node: control points in a Coordinate node, weights
// and knots in double precision; uClosed and vClosed are kept and written but shape nothing.

#include "nodes/nurbs/SnParametricGeometryNode.h"
#include "scenegraph/SnMFNumber.h"

class SnNurbsPatchSurface : public SnNurbsSurfaceGeometryNode {
    SN_NODE_DECLARE(SnNurbsPatchSurface);

public:
    SnNurbsPatchSurface();

    SnSFNode controlPoint;  // a Coordinate node
    SnMFDouble weight;
    SnMFDouble uKnot, vKnot;
    SnSFBool uClosed, vClosed;

protected:
    const char* typeLabel() const override { return "NurbsPatchSurface"; }
    const Point3<float>* controlPoints(int& count) const override;
    void getWeights(std::vector<float>& weights) const override;
    void getKnots(int direction, std::vector<float>& knots) const override;
    bool isPointField(const SnField* field) const override { return field == &controlPoint; }
    bool isWeightField(const SnField* field) const override { return field == &weight; }
};
