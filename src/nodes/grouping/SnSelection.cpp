#include "nodes/grouping/SnSelection.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSelection, SnGroup)

SnSelection::SnSelection() : collide(true), select(true)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("collide", collide, SnFieldKindExposedField);
    r.field("select", select, SnFieldKindExposedField);
    r.field("proxy", proxy, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}
