/*
 * Registers a Group's box, children and child events together with metadata and a name, and leaves
 * all walking to SnGroup.
 */
#include "nodes/cad/SnCADAssembly.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCADAssembly, SnGroup)

SnCADAssembly::SnCADAssembly()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("name", name, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
}
