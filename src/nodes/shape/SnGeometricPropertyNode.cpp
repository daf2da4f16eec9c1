/*
 * Registers no field itself, leaving metadata to the colour classes, and clears the interfaceFixed
 * flag.
 */
#include "nodes/shape/SnGeometricPropertyNode.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnGeometricPropertyNode, SnNode)

SnGeometricPropertyNode::SnGeometricPropertyNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    clearFlags(interfaceFixed);
}
