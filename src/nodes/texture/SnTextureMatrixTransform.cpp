/*
 * Two nodes whose texture matrix is given whole by their matrix field, so nothing is computed or
 * cached; both constructors share registerFields and differ only in how metadata is registered.
 */
#include "nodes/texture/SnTextureMatrixTransform.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTextureMatrixTransform, SnTextureTransformNode)
SN_NODE_IMPLEMENT(SnTextureTransformMatrix3D, SnTextureTransformNode)

bool SnGivenMatrixTextureTransform::getMatrix(Matrix& m)
{
    // Gives the caller a copy to change freely, whereas GetTransform hands out the field's own
    // storage.
    m = matrix.getValue();
    return true;
}

void SnGivenMatrixTextureTransform::registerFields(SnFieldRegistration& registration,
                                                   bool x3dOnlyMetadata)
{
    registration.field("matrix", matrix, SnFieldKindExposedField);
    registerMetadata(registration, x3dOnlyMetadata);
}

SnTextureMatrixTransform::SnTextureMatrixTransform()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerFields(registration, true);
}

SnTextureTransformMatrix3D::SnTextureTransformMatrix3D()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerFields(registration, false);
}
