#include "nodes/grouping/SnStaticGroup.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnStaticGroup, SnGroup)

SnStaticGroup::SnStaticGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildrenField(r);
    registerChildEvents(r);
    registerBBoxFields(r);
    addMetadataField(r);
    setStandardNode(false);
}
