/*
 * Keeps a group's children placed by the camera of the walk that visits them. A walk that places
 * the node first recomputes cachedMatrix through the camera-taking getMatrix, then pushes it for
 * the children or hands it to a base helper that works in that frame. The one-argument getMatrix
 * only reads this shared matrix back, so its answer depends on which walk came last.
 */
#include "nodes/grouping/SnViewerGroup.h"

#include "geometry/GRaySelectTraversal.h"
#include "render/GCamera.h"
#include "render/GGeometryTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"

bool SnViewerGroup::getMatrix(Matrix& m)
{
    m = cachedMatrix;
    return true;
}

bool SnViewerGroup::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnGroup::computeCopyOnInstance(ctx);
}

Matrix SnViewerGroup::screenRotation(const GCamera& camera, const Matrix& inverse)
{
    // d points from the target back to the camera and r to the right: position (0, 0, 10), target
    // at the origin and up (0, 1, 0) give d = (0, 0, 1) and r = (1, 0, 0).
    const Point3<float> d = (camera.position - camera.target).Normalized();
    const Point3<float> r = camera.up.Cross(d).Normalized();
    const Point3<float> x = RotateOnly(inverse, r).Normalized();
    const Point3<float> y = RotateOnly(inverse, camera.up).Normalized();
    const Point3<float> z = x.Cross(y).Normalized();
    Matrix m = GenRotation(x, y, z);
    m.Invert();
    return m;
}

void SnViewerGroup::computeMatrix(GTraversal& t)
{
    const GCamera* camera = t.IsA(GGeometryTraversal::info)
        ? static_cast<GGeometryTraversal&>(t).physicalCamera
        : nullptr;
    if (!camera) {
        // Reset, so that a walk without a camera does not reuse the matrix of an earlier view.
        cachedMatrix.SetIdentity();
        return;
    }
    GMatrixStack* placed = GMatrixStack::Current(t);
    getMatrix(camera, placed ? placed->GetInverse() : Matrix(), cachedMatrix);
}

void SnViewerGroup::placeMatrix(GTraversal& t)
{
    // Must come before the push: the inverse it reads has to be the enclosing frame's, without
    // this node's own matrix.
    computeMatrix(t);
    GMatrixStack::Push(t, cachedMatrix);
}

int SnViewerGroup::Do(GTraversal& t)
{
    t.level++;
    if (t.IsA(GGeometryTraversal::info))
        placeMatrix(t);
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    t.Unwind();
    return result;
}

int SnViewerGroup::Do(GPathTraversal& t)
{
    computeMatrix(t);
    return traverseChildrenInFrame(t, cachedMatrix);
}

int SnViewerGroup::Do(GglRenderTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const bool viewCulling = t.viewCulling;
    t.level++;
    placeMatrix(t);
    const int result = cullDeclaredBox(t, false, false) ? GDO_CULLED : renderChildren(t);
    t.Unwind();
    t.viewCulling = viewCulling;
    return result;
}

bool SnViewerGroup::walkedInRayMode(int) const
{
    return true;
}

int SnViewerGroup::Do(GRaySelectTraversal& t)
{
    if (!walkedInRayMode(t.mode))
        return 0;
    computeMatrix(t);
    return raySelectInFrame(t, cachedMatrix);
}
