/*
 * Registers no fields and clears interfaceFixed, leaving that flag to the concrete classes.
 */
#include "nodes/shape/SnGeometryAttribute.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnGeometryAttribute, SnAttribute)

SnGeometryAttribute::SnGeometryAttribute()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    clearFlags(interfaceFixed);
}
