/*
 * Draws children one by one under settings of its own: render path, handling of transparent parts
 * and restoring of render operations. The settings are saved on the way in and put back on the way
 * out, so the enclosing walk goes on with its own.
 */
#include "nodes/grouping/SnDrawGroup.h"

#include "render/GNode.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnDrawGroup, SnGroup)

SnDrawGroup::SnDrawGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("sortedAlpha", sortedAlpha, SnFieldKindExposedField);
    r.field("restoreOp", restoreOp, SnFieldKindExposedField);
    r.field("drawOp", drawOp, SnFieldKindExposedField);
    r.field("path", path, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnDrawGroup::Do(GglRenderTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    // The box test may not switch view culling off here, so there is nothing to restore, and a
    // culled group returns before it has changed any setting.
    if (cullDeclaredBox(t, false, false))
        return GDO_CULLED;
    const int32_t deferral = t.transparencyDeferral;
    const bool inPlace = !sortedAlpha.getValue();
    if (inPlace) {
        // Draws what was deferred before this group, so that it does not end up among the parts
        // drawn in place.
        t.RenderTransparentElements(0);
        t.transparencyDeferral = 0;
    }
    const GStringT<char> outerPath = t.renderPath;
    if (path.getValue().getLength() > 0)
        t.SetRenderPath(path.getValue());

    t.level++;
    const bool restoreOps = t.restoreRenderOps;
    t.restoreRenderOps = restoreOp.getValue();
    int answer = 0;
    // The children set the count: drawOp entries beyond the last child are not visited, while an
    // entry beside a null child still is.
    for (int i = 0; i < children.getNum(); ++i) {
        if (SnNode* op = drawOp.get1(i))
            answer = op->Traverse(t);
        if (SnNode* child = children.get1(i))
            answer = child->Traverse(t);
        if (inPlace)
            t.RenderTransparentElements(0);
    }
    t.PopRenderOps();

    t.SetRenderPath(outerPath);
    t.restoreRenderOps = restoreOps;
    t.transparencyDeferral = deferral;
    return answer;
}
