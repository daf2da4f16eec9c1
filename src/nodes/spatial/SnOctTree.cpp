#include "nodes/spatial/SnOctTree.h"

#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnOctTree, SnGroup)
SN_NODE_IMPLEMENT(SnQuadTree, SnGroup)

namespace {

// Cell visiting orders, nearest the eye's cell k first: k ^ order[i].
constexpr int kOctOrder[8] = {0, 1, 2, 4, 3, 5, 6, 7};
constexpr int kQuadOrder[4] = {0, 1, 2, 3};

int cellCode(const Point3<float>& centre, const Point3<float>& eye, bool octree)
{
    if (octree)
        return (centre.x > eye.x ? 1 : 0) | (centre.y > eye.y ? 2 : 0) | (centre.z > eye.z ? 4 : 0);
    return (centre.x > eye.x ? 1 : 0) | (centre.z > eye.z ? 2 : 0);
}

int visit(GglRenderTraversal& t, SnMFNode& children, int slot)
{
    SnNode* node = children.get1(slot);
    return node ? node->Traverse(t) : 0;
}

}  // namespace

// Shared by both node classes: they differ in their cell count and visiting order only.
template <int N>
static int renderCells(SnGroup& group, SnMFNode& children, GglRenderTraversal& t,
                       const int (&order)[N])
{
    const bool viewCulling = t.viewCulling;
    if (!(group.getStatusFlags() & SnGroup::statusComputed))
        group.computeStatusFlags(t);
    const bool declared = (group.getStatusFlags() & SnGroup::hasDeclaredBox) != 0;
    int result = 0;
    if (declared && t.viewCulling && !t.CullCheck(group.bboxCenter, group.bboxSize, true)) {
        result = -4;
    } else if (t.partitionValue == 0) {
        for (int i = 0; i < children.getNum(); i++)
            if (children.get1(i))
                result = visit(t, children, i);
    } else if (declared && t.occlusionTest &&
               t.OcclusionTest(group.bboxCenter, group.bboxSize, !t.viewCulling)) {
        result = -4;
    } else {
        GMatrixStack* placed = GMatrixStack::Current(t);
        const Point3<float> eye = placed ? placed->GetLocalEye(t) : t.eye;
        for (int i = N; i < children.getNum(); i++)
            visit(t, children, i);
        const int k = cellCode(group.bboxCenter.getValue(), eye, N == 8);
        result = 0;
        for (int i = 0; i < N; i++) {
            const int slot = k ^ order[i];
            const int answer = slot < children.getNum() ? visit(t, children, slot) : 0;
            if (i == N - 1)
                result = answer;
        }
    }
    t.viewCulling = viewCulling;
    return result;
}

SnOctTree::SnOctTree()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnOctTree::Do(GglRenderTraversal& t)
{
    return renderCells(*this, children, t, kOctOrder);
}

SnQuadTree::SnQuadTree()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnQuadTree::Do(GglRenderTraversal& t)
{
    return renderCells(*this, children, t, kQuadOrder);
}
