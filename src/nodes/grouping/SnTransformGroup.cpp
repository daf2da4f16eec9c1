/*
 * Supplies the matrix cache and the walks for groups whose placement is computed. A subclass fills
 * in get, getMatrix calls it once per change, and OnChanged makes the cache stale. Compose is the
 * shared helper for multiplying the factors.
 */
#include "nodes/grouping/SnTransformGroup.h"

#include "render/GglRenderTraversal.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTransformGroup, SnGroup)

void SnTransformGroup::Compose(Matrix& m, const Point3<float>& offset, const Point3<float>* center,
                               const Matrix* rotation, const Point3<float>* scale,
                               const Matrix* scaleOrientation,
                               const Matrix* scaleOrientationInverse)
{
    m = Matrix::TranslationMatrix(offset);
    if (rotation)
        m.MultiplyLeft(*rotation);
    // Without a scale, the orientation and its inverse would cancel out, so both are skipped.
    if (scale) {
        if (scaleOrientation)
            m.MultiplyLeft(*scaleOrientation);
        m.ScaleByLeft(*scale);
        if (scaleOrientationInverse)
            m.MultiplyLeft(*scaleOrientationInverse);
    }
    // Multiplied in last, this is the first factor to act on a point.
    if (center)
        m.MultiplyLeft(Matrix::TranslationMatrix(-*center));
}

bool SnTransformGroup::getMatrix(Matrix& m)
{
    if (!cacheValid) {
        get(cache);
        cacheValid = true;
    }
    m = cache;
    return true;
}

int SnTransformGroup::OnChanged()
{
    // Both marks are set before the change is passed on, so that anything it triggers computes
    // afresh.
    setFlags(bboxToCompute);
    cacheValid = false;
    return SnNode::OnChanged();
}

int SnTransformGroup::Do(GTraversal& t)
{
    return traverseChildrenInLevel(t);
}

int SnTransformGroup::Do(GPathTraversal& t)
{
    Matrix local;
    getMatrix(local);
    return traverseChildrenInFrame(t, local);
}

int SnTransformGroup::Do(GRaySelectTraversal& t)
{
    Matrix local;
    getMatrix(local);
    // An identity matrix needs no frame of its own, so the plain group walk will do.
    if (local.kind == MK_IDENTITY)
        return SnGroup::Do(t);
    return raySelectInFrame(t, local);
}

int SnTransformGroup::Do(GglRenderTraversal& t)
{
    Matrix local;
    getMatrix(local);
    if (local.kind == MK_IDENTITY)
        return SnGroup::Do(t);
    return renderInFrame(t, local);
}
