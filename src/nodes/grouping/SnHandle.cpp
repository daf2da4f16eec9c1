/*
 * Sets up the field tables of two groups that keep the traversals of SnGroup; handleNode is left
 * out of both tables, so code has to reach it as a plain member.
 */
#include "nodes/grouping/SnHandle.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnHandle, SnGroup)
SN_NODE_IMPLEMENT(SnBoxHandle, SnHandle)

SnHandle::SnHandle()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    registerChildrenField(r);
    registerChildEvents(r);
    addMetadataField(r);
    setStandardNode(false);
}

SnBoxHandle::SnBoxHandle()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}
