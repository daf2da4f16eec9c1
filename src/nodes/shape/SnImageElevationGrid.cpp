#include "nodes/shape/SnImageElevationGrid.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageElevationGrid, SnElevationGrid)

SnImageElevationGrid::SnImageElevationGrid()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The height image gives the grid its size and spacing.
    xSpacing.editValue() = 0;
    zSpacing.editValue() = 0;
    heightScale.editValue() = 1;
    const SnFieldType exposed = SnFieldKindExposedField;
    r.field("xDimension", xDimension, exposed);
    r.field("xSpacing", xSpacing, exposed);
    r.field("zDimension", zDimension, exposed);
    r.field("zSpacing", zSpacing, exposed);
    r.field("color", color, exposed);
    r.field("colorPerVertex", colorPerVertex, exposed);
    r.field("normal", normal, exposed);
    r.field("normalPerVertex", normalPerVertex, exposed);
    r.field("texCoord", texCoord, exposed);
    r.field("ccw", ccw, exposed);
    r.field("solid", solid, exposed);
    r.field("creaseAngle", creaseAngle, exposed);
    r.field("height", height, exposed);
    r.field("heightScale", heightScale, exposed);
    r.field("heightImage", heightImage, exposed);
    r.field("colorImage", colorImage, exposed);
    r.field("colorPerHeight", colorPerHeight, exposed);
    r.field("useTransparentQuality", useTransparentQuality, exposed);
    addMetadataField(r);
    // Not a built-in type: the X3D writer declares it as an extension.
    clearFlags(interfaceFixed);
}
