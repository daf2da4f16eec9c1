#include "nodes/shape/SnIndexedLineSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedLineSet, SnGeometryNode)

SnIndexedLineSet::SnIndexedLineSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_colorIndex", SN_FIELD_HANDLER(SnIndexedLineSet::set_colorIndex),
              &SnMFInt32::info, SnMFInt32Class, vrml97Field);
    r.eventIn("set_coordIndex", SN_FIELD_HANDLER(SnIndexedLineSet::set_coordIndex),
              &SnMFInt32::info, SnMFInt32Class, vrml97Field);
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, vrml97Field);
    r.field("colorIndex", colorIndex, SnFieldKindField, vrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, vrml97Field);
    r.field("coordIndex", coordIndex, SnFieldKindField, vrml97Field);
    addMetadataField(r);
    markBuiltIn();
}

void SnIndexedLineSet::set_colorIndex(SnField* value)
{
    assignFromEvent(colorIndex, value);
}

void SnIndexedLineSet::set_coordIndex(SnField* value)
{
    assignFromEvent(coordIndex, value);
}
