/*
 * Feeds the shared surface base class from float fields held in the node itself. Control points go
 * out as a pointer into the field, so it must not be kept across a change of that field; weights
 * and knots are copied into the caller's vectors.
 */
#include "nodes/nurbs/SnNurbsSurface.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNurbsSurface, SnNurbsSurfaceGeometryNode)

SnNurbsSurface::SnNurbsSurface()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("uDimension", uDimension, SnFieldKindExposedField);
    r.field("vDimension", vDimension, SnFieldKindExposedField);
    r.field("controlPoint", controlPoint, SnFieldKindExposedField);
    r.field("weight", weight, SnFieldKindExposedField);
    r.field("texCoord", texCoord, SnFieldKindExposedField);
    r.field("uOrder", uOrder, SnFieldKindExposedField);
    r.field("vOrder", vOrder, SnFieldKindExposedField);
    r.field("uKnot", uKnot, SnFieldKindExposedField);
    r.field("vKnot", vKnot, SnFieldKindExposedField);
    r.field("uTessellation", uTessellation, SnFieldKindExposedField);
    r.field("vTessellation", vTessellation, SnFieldKindExposedField);
    r.field("solid", solid, SnFieldKindExposedField);
    r.field("ccw", ccw, SnFieldKindExposedField);
}

const Point3<float>* SnNurbsSurface::controlPoints(int& count) const
{
    count = controlPoint.getNum();
    return count > 0 ? controlPoint.getValues() : nullptr;
}

void SnNurbsSurface::getWeights(std::vector<float>& weights) const
{
    // An empty field gives an empty vector, which the base passes to the shell as count 0 with a
    // null pointer.
    weights.assign(weight.getValues(), weight.getValues() + weight.getNum());
}

void SnNurbsSurface::getKnots(int direction, std::vector<float>& knots) const
{
    // The base asks for direction 0 and 1; an empty list makes it use the default knots for that
    // direction.
    const SnMFFloat& field = direction == 0 ? uKnot : vKnot;
    knots.assign(field.getValues(), field.getValues() + field.getNum());
}
