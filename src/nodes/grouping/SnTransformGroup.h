#pragma once
// SnTransformGroup: a group whose children live in a local frame its fields place, the common
// part of Transform and Transform2D. The local matrix is composed from the fields, cached, and
// dropped on any change of the node; an identity frame draws and picks as a plain group.

#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "nodes/grouping/SnGroup.h"

class SnTransformGroup : public SnGroup {
    SN_NODE_DECLARE_ABSTRACT(SnTransformGroup);

public:
    // Composes the local matrix from the fields (a child point p maps to p * m in the parent);
    // fields still at their default mark are left out. Does not touch the cache.
    virtual void get(Matrix& m) const = 0;
    bool getMatrix(Matrix& m) override;  // the cached local matrix; always true
    int OnChanged() override;            // drops the cache, asks for a new box

    using SnGroup::Do;
    // Every child one attribute level deeper; no matrix is tracked.
    int Do(GTraversal& t) override;
    // Records the path through children with the local matrix pushed for the subtree.
    int Do(GPathTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;  // the ray in the local frame
    // The children with the local matrix pushed, culled by the declared box in the local frame.
    int Do(GglRenderTraversal& t) override;

protected:
    SnTransformGroup() { cache.kind = MK_GENERAL; }

    // The local matrix of a placement, its parts in the order they act on a child point: the
    // centre taken off, the scale between the scale orientation and its inverse, the rotation,
    // then the offset (the translation with the centre put back). A null part is left out.
    static void Compose(Matrix& m, const Point3<float>& offset, const Point3<float>* center,
                        const Matrix* rotation, const Point3<float>* scale,
                        const Matrix* scaleOrientation, const Matrix* scaleOrientationInverse);

private:
    bool cacheValid = false;  // first: it fills the group's last word
    Matrix cache;
};
