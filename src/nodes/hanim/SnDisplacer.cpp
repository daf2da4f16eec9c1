/*
 * Binds the morph data members to their field names so that files and events can reach them;
 * weight alone carries the x3dOnly mark, and no deformation happens here.
 */
#include "nodes/hanim/SnDisplacer.h"

#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnDisplacer, SnGeometryAttribute)

SnDisplacer::SnDisplacer()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("coordIndex", coordIndex, SnFieldKindExposedField);
    r.field("displacements", displacements, SnFieldKindExposedField);
    r.field("name", name, SnFieldKindExposedField);
    r.field("weight", weight, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    addMetadataField(r);
}
