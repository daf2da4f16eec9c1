/*
 * Builds a flat transform's matrix from its five fields and bounds the children in the frame it
 * gives.
 */
#include "nodes/layers/SnTransform2D.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTransform2D, SnTransformGroup)

SnTransform2D::SnTransform2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("center", center, SnFieldKindExposedField);
    r.field("rotationAngle", rotationAngle, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("scaleOrientation", scaleOrientation, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    setStandardNode(false);
}

void SnTransform2D::get(Matrix& m) const
{
    const Point2d<float>& c = center.getValue();
    const Point2d<float>& t = translation.getValue();
    const Point3<float> flatCentre(c.x, c.y, 0);
    const double angle = rotationAngle.getValue(), o = scaleOrientation.getValue();
    // Both angles are compared with exactly 0, so an unturned node hands Compose a null pointer
    // and no sine or cosine rounding enters its matrix.
    const Matrix turn = angle != 0 ? RotationZMatrix(angle) : Matrix();
    const Matrix orientation = o != 0 ? RotationZMatrix(o) : Matrix();
    // Undoes orientation after the scale, so that the scale acts along axes turned by o without
    // turning the children.
    const Matrix back = o != 0 ? RotationZMatrix(-o) : Matrix();
    // Z keeps the factor 1: the scale is flat.
    const Point3<float> s(scale.getValue().x, scale.getValue().y, 1);
    // A set centre counts even where translation cancels it in the first step.
    Compose(m, Point3<float>(t.x + c.x, t.y + c.y, 0),
            center.isDefaultValue() ? nullptr : &flatCentre, angle != 0 ? &turn : nullptr,
            scale.isDefaultValue() ? nullptr : &s, o != 0 ? &orientation : nullptr,
            o != 0 ? &back : nullptr);
}

int SnTransform2D::Do(GBBoxTraversal& t)
{
    Matrix local;
    getMatrix(local);
    // An identity frame moves no box, so the plain group walk gives the same bounds without the
    // matrix work.
    if (local.kind == MK_IDENTITY)
        return SnGroup::Do(t);
    return traverseBoxInFrame(t, local);
}
