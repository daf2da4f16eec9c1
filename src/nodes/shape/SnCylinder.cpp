/*
 * Describes an upright cylinder by radius, height and three part switches; the bounds and the
 * point test work from the fields, and tessellate passes them to the shell builder.
 */
#include "nodes/shape/SnCylinder.h"

#include "geometry/PrimitiveBuilders.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCylinder, SnGeometryNode)

SnCylinder::SnCylinder()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    height.editValue() = 2;
    radius.editValue() = 1;
    r.field("bottom", bottom, SnFieldKindField, kVrml97Field);
    r.field("height", height, SnFieldKindField, kVrml97Field);
    r.field("radius", radius, SnFieldKindField, kVrml97Field);
    r.field("side", side, SnFieldKindField, kVrml97Field);
    r.field("top", top, SnFieldKindField, kVrml97Field);
    registerBaseFields(r);
}

BBox3<float> SnCylinder::localBox() const
{
    return uprightBox(radius.getValue(), height.getValue());
}

bool SnCylinder::isOutside(const Point3<float>& p) const
{
    const float h = height.getValue() / 2;
    const float r = radius.getValue();
    // Comparing squares avoids a square root and makes the sign of the radius irrelevant.
    return p.y < -h || p.y > h || p.x * p.x + p.z * p.z > r * r;
}

GShellI* SnCylinder::tessellate(int count) const
{
    // The bottom is 4 here but 2 for the cone; side and bottom without the top give 5.
    const int parts =
        (side.getValue() ? 1 : 0) | (top.getValue() ? 2 : 0) | (bottom.getValue() ? 4 : 0);
    return NewCylinderVrml(0, 0, 0, radius.getValue(), height.getValue(), count, parts, nullptr,
                           nullptr);
}
