/*
 * Registers the node type and makes its color and coord reachable by name as exposed fields.
 */
#include "nodes/layers/SnPointSet2D.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPointSet2D, SnGeometryNode)

SnPointSet2D::SnPointSet2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField);
    r.field("coord", coord, SnFieldKindExposedField);
}
