/*
 * Declares the fields of the texture-coordinate nodes and gives geometry access to their values as
 * a plain float array. Each constructor binds its node's fields through an SnFieldRegistration,
 * and getData passes the node's own point list to SnGetFieldData, so the 2D, 3D and 4D variants
 * differ there only in the element type of that list. The multi-unit node holds other nodes
 * instead of values, and its addChild decides which kinds may enter the list.
 */
#include "nodes/shape/SnTextureCoordinate.h"

#include "nodes/shape/ShapeFieldFlags.h"
#include "nodes/shape/SnGeometricPropertyData.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTextureCoordinateNode, SnGeometryAttribute)
SN_NODE_IMPLEMENT(SnTextureCoordinate, SnTextureCoordinateNode)
SN_NODE_IMPLEMENT(SnTextureCoordinate3D, SnTextureCoordinateNode)
SN_NODE_IMPLEMENT(SnTextureCoordinate4D, SnTextureCoordinateNode)
SN_NODE_IMPLEMENT(SnMultiTextureCoordinate, SnGeometryAttribute)

SnTextureCoordinateNode::SnTextureCoordinateNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("metadata", metadata, SnFieldKindExposedField);
}

SnTextureCoordinate::SnTextureCoordinate()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("point", point, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

int SnTextureCoordinate::getData(int& count, int& dimension, int& stride, const float*& data) const
{
    return SnGetFieldData(point, count, dimension, stride, data);
}

// The X3D additions list metadata first and set no flags.
SnTextureCoordinate3D::SnTextureCoordinate3D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("metadata", metadata, SnFieldKindExposedField);
    r.field("point", point, SnFieldKindExposedField);
}

int SnTextureCoordinate3D::getData(int& count, int& dimension, int& stride,
                                   const float*& data) const
{
    return SnGetFieldData(point, count, dimension, stride, data);
}

SnTextureCoordinate4D::SnTextureCoordinate4D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("metadata", metadata, SnFieldKindExposedField);
    r.field("point", point, SnFieldKindExposedField);
}

int SnTextureCoordinate4D::getData(int& count, int& dimension, int& stride,
                                   const float*& data) const
{
    return SnGetFieldData(point, count, dimension, stride, data);
}

SnMultiTextureCoordinate::SnMultiTextureCoordinate()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("coord", coord, SnFieldKindExposedField);
    addMetadataField(r);
    clearFlags(interfaceFixed);
}

int SnMultiTextureCoordinate::addChild(SnNode* child)
{
    // The generators are matched by class name, so their header is not needed here. A null child
    // fails the first test and goes on to the base class.
    if (child &&
        (child->IsA(SnTextureCoordinate::info) || SnIsKindOf(child, "SnTextureCoordGen") ||
         SnIsKindOf(child, "SnTextureCoordinateGenerator"))) {
        // The list is edited in place, so clearing the default mark and sending the notification
        // are done by hand, after the append so that listeners find the new entry. Position
        // decides the unit: the third child accepted into an empty list serves unit 2.
        coord.append(child);
        coord.setDefault(false);
        coord.OnChanged();
        return 1;
    }
    return SnGeometryAttribute::addChild(child);
}
