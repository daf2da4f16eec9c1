/*
 * Builds one texture matrix from center, rotation, scale and translation, in 2D and in 3D.
 * GetTransform calls the node's get only while matrixValid is false and then answers from
 * cachedMatrix, and OnChanged makes that copy stale. Both get methods decide which steps to leave
 * out largely by the default marks on the fields, which checkForDefaultValues sets from the
 * current values.
 */
#include "nodes/texture/SnTextureTransform.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTextureTransform, SnTextureTransformNode)
SN_NODE_IMPLEMENT(SnTextureTransform3D, SnTextureTransformNode)

Matrix* SnBuiltTextureTransform::GetTransform()
{
    if (!matrixValid) {
        get(cachedMatrix);
        matrixValid = true;
    }
    // The pointer leads to the member itself, so a later rebuild changes the matrix that an
    // earlier caller still holds.
    return &cachedMatrix;
}

int SnBuiltTextureTransform::OnChanged()
{
    // Cleared before the base class passes the change on, so that a GetTransform called in
    // response builds a new matrix.
    matrixValid = false;
    return SnSingleTextureTransform::OnChanged();
}

SnTextureTransform::SnTextureTransform()
{
    scale.editValue() = Point2d<float>(1, 1);
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("center", center, SnFieldKindExposedField);
    registration.field("rotation", rotation, SnFieldKindExposedField);
    registration.field("scale", scale, SnFieldKindExposedField);
    registration.field("translation", translation, SnFieldKindExposedField);
    registerMetadata(registration, true);
    // Must follow registerMetadata, which clears this flag.
    setFlags(interfaceFixed);
}

void SnTextureTransform::get(Matrix& m) const
{
    const Point2d<float>& c = center.getValue();
    const Point2d<float>& t = translation.getValue();
    const float a = rotation.getValue();
    // The product grows from its last factor to its first, each step being multiplied on the left.
    // With center 0.5 0.5, scale 2 2 and the rest at default, coordinate 1 1 becomes 1.5 1.5, then
    // 3 3, then 2.5 2.5.
    m = TranslationMatrix(Point3<float>(-c.x, -c.y, -0.0f));
    if (!scale.isDefaultValue())
        m.ScaleByLeft(Point3<float>(scale.getValue().x, scale.getValue().y, 1));
    if (a != 0.0f)
        m.MultiplyLeft(RotationZMatrix(a));
    // A center alone also needs this step, since its negative is already in m and would otherwise
    // shift the picture.
    if (!center.isDefaultValue() || !translation.isDefaultValue())
        m.MultiplyLeft(TranslationMatrix(Point3<float>(c.x + t.x, c.y + t.y, 0)));
}

int SnTextureTransform::checkForDefaultValues(int)
{
    translation.setDefault(translation.getValue() == Point2d<float>(0, 0));
    rotation.setDefault(rotation.getValue() == 0);
    scale.setDefault(scale.getValue() == Point2d<float>(1, 1));
    center.setDefault(center.getValue() == Point2d<float>(0, 0));
    return 0;
}

SnTextureTransform3D::SnTextureTransform3D() : scale(1, 1, 1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerMetadata(registration, false);
    registration.field("center", center, SnFieldKindExposedField);
    registration.field("rotation", rotation, SnFieldKindExposedField);
    registration.field("scale", scale, SnFieldKindExposedField);
    registration.field("translation", translation, SnFieldKindExposedField);
}

void SnTextureTransform3D::get(Matrix& m) const
{
    const Point3<float>& c = center.getValue();
    const Point3<float>& t = translation.getValue();
    const Rotation& r = rotation.getValue();
    m = TranslationMatrix(-c);
    if (!scale.isDefaultValue())
        m.ScaleByLeft(scale.getValue());
    // The angle is tested as well because checkForDefaultValues leaves rotation's mark alone, so a
    // turned field still marked as default is not skipped.
    if (!rotation.isDefaultValue() || r.angle != 0)
        m.MultiplyLeft(RotationAxisMatrix(Point3<float>(r.x, r.y, r.z), r.angle));
    if (!center.isDefaultValue() || !translation.isDefaultValue())
        m.MultiplyLeft(TranslationMatrix(c + t));
}

int SnTextureTransform3D::checkForDefaultValues(int)
{
    translation.setDefault(translation.getValue() == Point3<float>(0, 0, 0));
    scale.setDefault(scale.getValue() == Point3<float>(1, 1, 1));
    center.setDefault(center.getValue() == Point3<float>(0, 0, 0));
    return 0;
}
