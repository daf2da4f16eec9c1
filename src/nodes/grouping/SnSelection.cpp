/*
 * Filters picks and collision tests of a subtree by two independent switches. The ray walk culls,
 * then checks the switch for its mode, then descends into the proxy or the children. The box walk
 * ignores both switches and looks at the proxy only when declared boxes are wanted.
 */
#include "nodes/grouping/SnSelection.h"

#include "geometry/GRaySelectTraversal.h"
#include "nodes/grouping/SnGroupProxyWalk.h"
#include "render/GBBoxTraversal.h"
#include "render/GNode.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSelection, SnGroup)

SnSelection::SnSelection() : collide(true), select(true)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("collide", collide, SnFieldKindExposedField);
    r.field("select", select, SnFieldKindExposedField);
    r.field("proxy", proxy, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnSelection::Do(GBBoxTraversal& t)
{
    if (t.useDeclaredBoxes) {
        // A negative x size means that no box is declared; a size of 0 counts as declared.
        if (bboxSize.getValue().x >= 0) {
            addDeclaredBox(t);
            return 1;
        }
        if (SnNode* stand = proxy.getValue())
            return stand->Traverse(t);
    }
    if (t.level > t.levelLimit)
        return GDO_NOTHING;
    return traverseChildrenInLevel(t);
}

int SnSelection::Do(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    // Relies on the numbering of the modes: the picking ones must stay at or below PICK_RAY.
    const bool picking = t.mode <= GRaySelectTraversal::PICK_RAY;
    if (!(picking ? select : collide).getValue())
        return 0;
    // Opened after the early returns, so that Unwind always has its matching level.
    t.level++;
    if (t.mode == GRaySelectTraversal::PICK_SENSORS)
        ApplyGeometrySensors(t);
    const int result = TraverseProxyOrChildren(*this, t, proxy);
    t.Unwind();
    return result;
}
