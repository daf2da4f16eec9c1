/*
 * Turns five placement fields into a local matrix, and can set those fields from a given matrix.
 * Here get computes the matrix that the base class caches behind getMatrix, and the box methods go
 * through getMatrix to share that cache. Factors that are not needed reach Compose as null and are
 * left out of the product.
 */
#include "nodes/grouping/SnTransform.h"

#include "base/math/DecomposeMatrix.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTransform, SnTransformGroup)

SnTransform::SnTransform()
{
    // Set before registration, so that the field already holds its identity value when it is
    // registered.
    scale.editValue() = Point3<float>(1, 1, 1);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The group's fields were adopted by its construction: only a construction that declares
    // names them again, in this class's order.
    const bool declares = r.declares();
    if (declares)
        registerChildEvents(r);
    r.field("center", center, SnFieldKindExposedField);
    r.field("rotation", rotation, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("scaleOrientation", scaleOrientation, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    if (declares) {
        registerChildrenField(r);
        registerBBoxFields(r);
        addMetadataField(r);
    }
    setStandardNode(true);
}

void SnTransform::get(Matrix& m) const
{
    const Point3<float>& c = center.getValue();
    const Rotation& r = rotation.getValue();
    const Rotation& so = scaleOrientation.getValue();
    // The two tests differ. A rotation drops out only if it is both marked default and at angle 0,
    // so one explicitly set to angle 0 still contributes a factor; a scaleOrientation drops out if
    // either holds.
    const bool rotated = !(rotation.isDefaultValue() && r.angle == 0);
    const bool oriented = !(scaleOrientation.isDefaultValue() || so.angle == 0);
    const Point3<float> axis(so.x, so.y, so.z);
    const Matrix turn =
        rotated ? RotationAxisMatrix(Point3<float>(r.x, r.y, r.z), (double)r.angle) : Matrix();
    const Matrix orientation = oriented ? RotationAxisMatrix(axis, (double)so.angle) : Matrix();
    const Matrix back = oriented ? RotationAxisMatrix(axis, -(double)so.angle) : Matrix();
    // The center is folded into the offset and taken off again by the last factor. With
    // translation (5, 0, 0), center (1, 0, 0) and a half turn about z, the point (2, 0, 0) goes to
    // (1, 0, 0), then (-1, 0, 0), then by the offset (6, 0, 0) to (5, 0, 0).
    Compose(m, translation.getValue() + c, center.isDefaultValue() ? nullptr : &c,
            rotated ? &turn : nullptr, scale.isDefaultValue() ? nullptr : &scale.getValue(),
            oriented ? &orientation : nullptr, oriented ? &back : nullptr);
}

void SnTransform::setMatrix(const Matrix& m)
{
    Point3<float> s, shear, t;
    Rotation r;
    DecomposeMatrix(m, s, shear, r, t);
    translation.setValue(t);
    scale.setValue(s);
    rotation.setValue(r);
    // The decomposed parts assume that neither of these two fields acts; an old value would be
    // composed in again by get and move the result away from m.
    if (!center.isDefaultValue())
        center.setValue(Point3<float>(0, 0, 0));
    if (!scaleOrientation.isDefaultValue())
        scaleOrientation.setValue(Rotation(0, 1, 0, 0));
}

int SnTransform::checkForDefaultValues(int)
{
    const Rotation none;
    bool all = true;
    // Fields are marked one by one, whatever the final answer: with translation (0, 0, 0) and
    // scale (2, 1, 1), translation gets its mark and the method still answers 0.
    auto mark = [&all](SnField& field, bool atDefault) {
        if (atDefault)
            field.setDefault(true);
        all = all && atDefault;
    };
    mark(translation, translation.getValue() == Point3<float>(0, 0, 0));
    mark(scale, scale.getValue() == Point3<float>(1, 1, 1));
    mark(center, center.getValue() == Point3<float>(0, 0, 0));
    mark(rotation, rotation.getValue() == none);
    mark(scaleOrientation, scaleOrientation.getValue() == none);
    return all ? 1 : 0;
}

int SnTransform::Do(GBBoxTraversal& t)
{
    Matrix local;
    getMatrix(local);
    return traverseBoxInFrame(t, local);
}

bool SnTransform::getBBox(BBox3<float>& box)
{
    BBox3<float> declared;
    if (!SnBoundedObject::getBBox(declared))
        return measureBBox(box);
    Matrix local;
    getMatrix(local);
    // Emptied first, since Union only adds and would otherwise keep whatever the caller's box
    // held.
    box.SetEmpty();
    box.Union(local, declared);
    return true;
}
