/*
 * Visits children by ascending key, using a sort list that is rebuilt on demand. A change only
 * sets needsSort; the next keyed render, pick or path walk has to call Sort before forEachInOrder
 * reads the list. Rendering also relaxes the depth test and draws pending transparent elements
 * between keyed children, while the pick walk culls, applies sensors and then reuses the path
 * walk.
 */
#include "nodes/grouping/SnOrderedGroup.h"

#include <cstdlib>

#include "geometry/GRaySelectTraversal.h"
#include "render/GNode.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnOrderedGroup, SnGroup)

SnOrderedGroup::SnOrderedGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("order", order, SnFieldKindExposedField);
    addMetadataField(r);
    setStandardNode(true);
}

int SnOrderedGroup::CompareElement(const void* a, const void* b)
{
    const float ka = static_cast<const Element*>(a)->key;
    const float kb = static_cast<const Element*>(b)->key;
    if (ka < kb)
        return -1;
    if (kb < ka)
        return 1;
    return 0;
}

void SnOrderedGroup::Sort()
{
    needsSort = false;
    // Surplus keys are ignored and surplus children stay out of the list. Five children with order
    // 2, 0, 1 give three elements, sorted to the indices 1, 2, 0; children 3 and 4 then follow
    // from the second loop of forEachInOrder.
    const int n = std::min(children.getNum(), order.getNum());
    sortList.Resize(n);
    // Taking the address of element 0 below needs a list that is not empty.
    if (n == 0)
        return;
    for (int i = 0; i < n; i++)
        sortList[i] = Element {order[i], i};
    std::qsort(&sortList[0], size_t(n), sizeof(Element), &CompareElement);
}

int SnOrderedGroup::OnChanged()
{
    needsSort = true;
    return SnGroup::OnChanged();
}

template <class Visit> void SnOrderedGroup::forEachInOrder(Visit visit)
{
    const int n = sortList.getLength();
    for (int j = 0; j < n; j++)
        visit(children.get1(sortList[j].index), sortList[j].index, j);
    // Can start at n because the sorted list holds exactly the indices 0 to n-1, so no child comes
    // twice.
    for (int i = n; i < children.getNum(); i++)
        visit(children.get1(i), i, i);
}

int SnOrderedGroup::Do(GglRenderTraversal& t)
{
    if (order.getNum() == 0)
        return SnGroup::Do(t);
    if (needsSort)
        Sort();
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if (cullDeclaredBox(t, false, false))
        return GDO_CULLED;
    t.level++;
    clearFlags(childrenToCheck);  // children stay aligned with order: no lights moved first
    GglRenderState* rs = t.renderState;
    const GCMPFUNC depth = rs ? rs->depthFunc : GCMP_LESS;
    const int32_t deferral = t.transparencyDeferral;
    const int32_t layers = t.layerMode;
    t.layerMode = 0;
    t.RenderTransparentElements(0);
    const int keyed = sortList.getLength();
    int result = 0;
    forEachInOrder([&](SnNode* child, int, int position) {
        // The position counts null children too, so the switch happens at the second place even if
        // the first entry is empty. The first child is still tested strictly against what is
        // already drawn.
        if (rs && depth == GCMP_LESS && position == 1)
            rs->SetDepthFunc(GCMP_LESSEQUAL);
        if (child)
            result = child->Traverse(t);
        if (position < keyed)
            t.RenderTransparentElements(0);
    });
    if (rs)
        rs->SetDepthFunc(depth);
    t.layerMode = layers;
    t.transparencyDeferral = deferral;
    t.Unwind();
    return result;
}

int SnOrderedGroup::Do(GRaySelectTraversal& t)
{
    if (needsSort)
        Sort();
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    t.level++;
    if (t.mode == GRaySelectTraversal::PICK_SENSORS)
        ApplyGeometrySensors(t);
    const int result = Do(static_cast<GPathTraversal&>(t));
    t.Unwind();
    return result;
}

int SnOrderedGroup::Do(GPathTraversal& t)
{
    if (needsSort)
        Sort();
    GPathElement here(this, t.currentPath);
    here.field = &children;
    t.currentPath = &here;
    int result = 0;
    forEachInOrder([&](SnNode* child, int index, int) {
        here.index = index;
        if (child)
            result = child->Traverse(t);
    });
    // The element lives on this stack frame, so the path must be set back before returning or it
    // would point at a dead object.
    t.currentPath = here.next;
    return result;
}
