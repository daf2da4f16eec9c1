#include "nodes/shape/SnPointSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPointSet, SnGeometryNode)

SnPointSet::SnPointSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, vrml97Field);
    addMetadataField(r);
    markBuiltIn();
}
