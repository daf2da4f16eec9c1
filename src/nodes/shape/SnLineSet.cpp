#include "nodes/shape/SnLineSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLineSet, SnGeometryNode)

SnLineSet::SnLineSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField);
    r.field("coord", coord, SnFieldKindExposedField);
    r.field("vertexCount", vertexCount, SnFieldKindExposedField);
    addMetadataField(r);
    markBuiltIn();
}
