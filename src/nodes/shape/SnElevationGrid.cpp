#include "nodes/shape/SnElevationGrid.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnElevationGrid, SnGeometryNode)

SnElevationGrid::SnElevationGrid()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    xSpacing.editValue() = 1;
    zSpacing.editValue() = 1;
    r.eventIn("set_height", SN_FIELD_HANDLER(SnElevationGrid::set_height), &SnMFFloat::info,
              SnMFFloatClass, vrml97Field);
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, vrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, vrml97Field);
    r.field("height", height, SnFieldKindField, vrml97Field);
    r.field("ccw", ccw, SnFieldKindField, vrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, vrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, vrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, vrml97Field);
    r.field("solid", solid, SnFieldKindField, vrml97Field);
    r.field("xDimension", xDimension, SnFieldKindField, vrml97Field);
    r.field("xSpacing", xSpacing, SnFieldKindField, vrml97Field);
    r.field("zDimension", zDimension, SnFieldKindField, vrml97Field);
    r.field("zSpacing", zSpacing, SnFieldKindField, vrml97Field);
    addMetadataField(r);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

void SnElevationGrid::set_height(SnField* value)
{
    assignFromEvent(height, value);
}
