#include "nodes/shape/SnTriangleGeometry.h"

#include "scenegraph/SnFieldRegistration.h"

void SnTriangleGeometry::registerFields(SnFieldRegistration& r, const char* countName,
                                        SnMFInt32* count)
{
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, vrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, vrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, vrml97Field);
    r.field("ccw", ccw, SnFieldKindField, vrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, vrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, vrml97Field);
    r.field("solid", solid, SnFieldKindField, vrml97Field);
    if (count)
        r.field(countName, *count, SnFieldKindExposedField, vrml97Field);
    addMetadataField(r);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

void SnIndexedTriangleGeometry::registerFields(SnFieldRegistration& r)
{
    r.eventIn("set_index", SN_FIELD_HANDLER(SnIndexedTriangleGeometry::set_index),
              &SnMFInt32::info, SnMFInt32Class, vrml97Field);
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, vrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, vrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, vrml97Field);
    r.field("fogCoord", fogCoord, SnFieldKindExposedField, vrml97Field);
    // Here metadata is one of the class's own node fields, not the X3D-only addition.
    r.field("metadata", metadata, SnFieldKindExposedField, vrml97Field);
    r.field("ccw", ccw, SnFieldKindField, vrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, vrml97Field);
    r.field("index", index, SnFieldKindField, vrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, vrml97Field);
    r.field("solid", solid, SnFieldKindField, vrml97Field);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

void SnIndexedTriangleGeometry::set_index(SnField* value)
{
    assignFromEvent(index, value);
}
