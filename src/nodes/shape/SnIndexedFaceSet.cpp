#include "nodes/shape/SnIndexedFaceSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedFaceSet, SnGeometryNode)

SnIndexedFaceSet::SnIndexedFaceSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    const TypeId indices = &SnMFInt32::info;
    r.eventIn("set_colorIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_colorIndex), indices,
              SnMFInt32Class, vrml97Field);
    r.eventIn("set_coordIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_coordIndex), indices,
              SnMFInt32Class, vrml97Field);
    r.eventIn("set_normalIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_normalIndex), indices,
              SnMFInt32Class, vrml97Field);
    r.eventIn("set_texCoordIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_texCoordIndex), indices,
              SnMFInt32Class, vrml97Field);
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, vrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, vrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, vrml97Field);
    r.field("ccw", ccw, SnFieldKindField, vrml97Field);
    r.field("colorIndex", colorIndex, SnFieldKindField, vrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, vrml97Field);
    r.field("convex", convex, SnFieldKindField, vrml97Field);
    r.field("coordIndex", coordIndex, SnFieldKindField, vrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, vrml97Field);
    r.field("normalIndex", normalIndex, SnFieldKindField, vrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, vrml97Field);
    r.field("solid", solid, SnFieldKindField, vrml97Field);
    r.field("texCoordIndex", texCoordIndex, SnFieldKindField, vrml97Field);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    addMetadataField(r);
    markBuiltIn();
}

void SnIndexedFaceSet::set_colorIndex(SnField* value)
{
    assignFromEvent(colorIndex, value);
}

void SnIndexedFaceSet::set_coordIndex(SnField* value)
{
    assignFromEvent(coordIndex, value);
}

void SnIndexedFaceSet::set_normalIndex(SnField* value)
{
    assignFromEvent(normalIndex, value);
}

void SnIndexedFaceSet::set_texCoordIndex(SnField* value)
{
    assignFromEvent(texCoordIndex, value);
}
