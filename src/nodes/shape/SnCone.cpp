/*
 * Describes an upright cone by radius, height and two part switches and hands these to the shell
 * builder; the bounds come straight from the fields, without a shell.
 */
#include "nodes/shape/SnCone.h"

#include "geometry/PrimitiveBuilders.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCone, SnGeometryNode)

SnCone::SnCone()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    bottomRadius.editValue() = 1;
    height.editValue() = 2;
    r.field("bottomRadius", bottomRadius, SnFieldKindField, kVrml97Field);
    r.field("height", height, SnFieldKindField, kVrml97Field);
    r.field("side", side, SnFieldKindField, kVrml97Field);
    r.field("bottom", bottom, SnFieldKindField, kVrml97Field);
    registerBaseFields(r);
}

BBox3<float> SnCone::localBox() const
{
    return uprightBox(bottomRadius.getValue(), height.getValue());
}

GShellI* SnCone::tessellate(int count) const
{
    // Value 1 selects the side and 2 the bottom, so a cone with both passes 3.
    const int parts = (side.getValue() ? 1 : 0) | (bottom.getValue() ? 2 : 0);
    return NewConeVrml(0, 0, 0, bottomRadius.getValue(), height.getValue(), count, parts, nullptr,
                       nullptr);
}
