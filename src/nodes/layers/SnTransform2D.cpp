#include "nodes/layers/SnTransform2D.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTransform2D, SnGroup)

SnTransform2D::SnTransform2D()
{
    cache.kind = MK_GENERAL;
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
    m = Matrix::TranslationMatrix(Point3<float>(t.x + c.x, t.y + c.y, 0));
    if (rotationAngle.getValue() != 0)
        m.MultiplyLeft(RotationZMatrix(rotationAngle.getValue()));
    if (!scale.isDefaultValue()) {
        const Point3<float> s(scale.getValue().x, scale.getValue().y, 1);
        const double o = scaleOrientation.getValue();
        if (o != 0)
            m.MultiplyLeft(RotationZMatrix(o));
        m.ScaleByLeft(s);
        if (o != 0)
            m.MultiplyLeft(RotationZMatrix(-o));
    }
    // A set centre counts even where translation cancels it in the first step.
    if (!center.isDefaultValue())
        m.MultiplyLeft(Matrix::TranslationMatrix(Point3<float>(-c.x, -c.y, 0)));
}

bool SnTransform2D::getMatrix(Matrix& m)
{
    if (!cacheValid) {
        get(cache);
        cacheValid = true;
    }
    m = cache;
    return true;
}

int SnTransform2D::OnChanged()
{
    setFlags(bboxToCompute);
    cacheValid = false;
    return SnNode::OnChanged();
}

int SnTransform2D::Do(GTraversal& t)
{
    return traverseChildrenInLevel(t);
}

int SnTransform2D::Do(GPathTraversal& t)
{
    Matrix local;
    getMatrix(local);
    return traverseChildrenInFrame(t, local);
}

int SnTransform2D::Do(GRaySelectTraversal& t)
{
    Matrix local;
    getMatrix(local);
    if (local.kind == MK_IDENTITY)
        return SnGroup::Do(t);
    return raySelectInFrame(t, local);
}

int SnTransform2D::Do(GBBoxTraversal& t)
{
    Matrix local;
    getMatrix(local);
    if (local.kind == MK_IDENTITY)
        return SnGroup::Do(t);
    return traverseBoxInFrame(t, local);
}

int SnTransform2D::Do(GglRenderTraversal& t)
{
    Matrix local;
    getMatrix(local);
    if (local.kind == MK_IDENTITY)
        return SnGroup::Do(t);  // an identity Transform2D is a plain Group
    return renderInFrame(t, local);
}
