/*
 * Registers the fields of the colour nodes. Each constructor adds its own class's list after the
 * base constructor has run, so metadata is named at both levels.
 */
#include "nodes/shape/SnColor.h"

#include "nodes/shape/ShapeFieldFlags.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnColorNode, SnGeometricPropertyNode)
SN_NODE_IMPLEMENT(SnColor, SnColorNode)
SN_NODE_IMPLEMENT(SnColorRGBA, SnColorNode)

SnColorNode::SnColorNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("metadata", metadata, SnFieldKindExposedField, kX3dOnlyField);
}

SnColor::SnColor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("metadata", metadata, SnFieldKindExposedField, kX3dOnlyField);
    // With this flag the writers do not declare the node's interface; SnColorRGBA does not set it.
    setFlags(interfaceFixed);
}

SnColorRGBA::SnColorRGBA()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField);
    r.field("metadata", metadata, SnFieldKindExposedField, kX3dOnlyField);
}
