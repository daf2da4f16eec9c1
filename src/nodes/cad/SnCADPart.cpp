/*
 * Registers the inherited box, transform and child fields of a Transform together with metadata
 * and a name of its own. It overrides no walk, so placing and visiting the children is left to
 * SnTransform, and the name plays no part in either.
 */
#include "nodes/cad/SnCADPart.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCADPart, SnTransform)

SnCADPart::SnCADPart()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("name", name, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("rotation", rotation, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("scaleOrientation", scaleOrientation, SnFieldKindExposedField);
    r.field("center", center, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
}
