/*
 * Feeds the shared surface base class from this node's fields, while verifying, shell building and
 * drawing stay in that base. Control points are looked up in the coordinate node on each call;
 * weights and knots are copied into vectors the caller owns.
 */
#include "nodes/nurbs/SnNurbsPatchSurface.h"

#include "nodes/shape/SnCoordinate.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNurbsPatchSurface, SnNurbsSurfaceGeometryNode)

SnNurbsPatchSurface::SnNurbsPatchSurface()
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
    r.field("uClosed", uClosed, SnFieldKindExposedField);
    r.field("vClosed", vClosed, SnFieldKindExposedField);
    r.field("uTessellation", uTessellation, SnFieldKindExposedField);
    r.field("vTessellation", vTessellation, SnFieldKindExposedField);
    r.field("solid", solid, SnFieldKindExposedField);
    r.field("ccw", ccw, SnFieldKindExposedField);
    // These count as set on every new node, so the writers always write them.
    uDimension.setValue(0);
    vDimension.setValue(0);
    uTessellation.setValue(0);
    vTessellation.setValue(0);
    uOrder.setValue(3);
    vOrder.setValue(3);
    solid.setValue(true);
}

const Point3<float>* SnNurbsPatchSurface::controlPoints(int& count) const
{
    count = 0;
    SnNode* node = controlPoint.getValue();
    // An empty field or a node of another type answers null with count 0, and the base's Verify
    // then refuses the surface. The cast below depends on this test.
    if (!node || !node->IsA(SnCoordinate::info))
        return nullptr;
    const SnMFVec3f& points = static_cast<SnCoordinate*>(node)->point;
    count = points.getNum();
    return count > 0 ? points.getValues() : nullptr;
}

void SnNurbsPatchSurface::getWeights(std::vector<float>& weights) const
{
    weights.assign(weight.getValues(), weight.getValues() + weight.getNum());
}

void SnNurbsPatchSurface::getKnots(int direction, std::vector<float>& knots) const
{
    const SnMFDouble& field = direction == 0 ? uKnot : vKnot;
    // The doubles narrow to float here, so knots that differ only beyond float precision come out
    // equal. The old contents are replaced, which lets Verify use one vector for both directions.
    knots.assign(field.getValues(), field.getValues() + field.getNum());
}
