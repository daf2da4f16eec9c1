/*
 * Draws a group's children with colour writes masked off. The render walk borrows two pieces of
 * shared state, the colour mask and the transparency deferral, and gives both back once the
 * children are done.
 */
#include "nodes/grouping/SnOccluderGroup.h"

#include "render/GNode.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnOccluderGroup, SnDrawGroup)

SnOccluderGroup::SnOccluderGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnOccluderGroup::Do(GglRenderTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    // Leaves before any shared state is touched, so a culled group has nothing to restore.
    if (cullDeclaredBox(t, false, false))
        return GDO_CULLED;
    const int32_t deferral = t.transparencyDeferral;
    t.level++;
    GglRenderState* rs = t.renderState;
    const uint32_t mask = rs ? rs->colorWriteMask : 0xf;
    if (rs)
        rs->SetRenderOp(GROP_COLORWRITEMASK, 0);
    // If deferral stayed on, transparent children could be drawn after the mask is back and would
    // show.
    t.transparencyDeferral = 0;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    if (rs)
        rs->SetRenderOp(GROP_COLORWRITEMASK, int(mask));
    t.Unwind();
    t.transparencyDeferral = deferral;
    return result;
}
