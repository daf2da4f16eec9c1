/*
 * Places its children by a single matrix field, used as it stands. The path and box walks fetch it
 * through getMatrix and hand it to inherited frame helpers, the render walk passes the field value
 * on directly, and the plain walk needs no matrix.
 */
#include "nodes/grouping/SnMatrixTransform.h"

#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMatrixTransform, SnGroup)

SnMatrixTransform::SnMatrixTransform()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("matrix", matrix, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

bool SnMatrixTransform::getMatrix(Matrix& m)
{
    // Read from the field on each call, so there is no cached copy for OnChanged to invalidate.
    m = matrix.getValue();
    return true;
}

int SnMatrixTransform::OnChanged()
{
    return 1;
}

int SnMatrixTransform::Do(GTraversal& t)
{
    return traverseChildrenInLevel(t);
}

int SnMatrixTransform::Do(GPathTraversal& t)
{
    Matrix local;
    getMatrix(local);
    return traverseChildrenInFrame(t, local);
}

int SnMatrixTransform::Do(GBBoxTraversal& t)
{
    Matrix local;
    getMatrix(local);
    return traverseBoxInFrame(t, local);
}

int SnMatrixTransform::Do(GglRenderTraversal& t)
{
    return renderInFrame(t, matrix.getValue());
}
