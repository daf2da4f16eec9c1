#pragma once
// SnNurbsSurface: the NurbsSurface node: control points inline as 3D vectors, weights and knots
// in single precision. TrimmedSurface takes it as its base surface.

#include "nodes/nurbs/SnParametricGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFVec.h"

class SnNurbsSurface : public SnNurbsSurfaceGeometryNode {
    SN_NODE_DECLARE(SnNurbsSurface);

public:
    SnNurbsSurface();

    SnMFVec3f controlPoint;
    SnMFFloat weight;
    SnMFFloat uKnot, vKnot;

protected:
    const char* typeLabel() const override { return "NurbsSurface"; }
    const Point3<float>* controlPoints(int& count) const override;
    void getWeights(std::vector<float>& weights) const override;
    void getKnots(int direction, std::vector<float>& knots) const override;
    bool isPointField(const SnField* field) const override { return field == &controlPoint; }
    bool isWeightField(const SnField* field) const override { return field == &weight; }
};
