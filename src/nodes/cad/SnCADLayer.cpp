/*
 * Filters a Group's children by their visible flags while walking them. Both TraverseChildren
 * overloads apply the filter unless the walk visits everything, and the render and pick walks go
 * through them after testing the declared box. The status flags must be computed before that box
 * is tested, so both do this first if it is still due.
 */
#include "nodes/cad/SnCADLayer.h"

#include "geometry/GRaySelectTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCADLayer, SnGroup)

SnCADLayer::SnCADLayer()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("name", name, SnFieldKindExposedField);
    r.field("visible", visible, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
}

bool SnCADLayer::isVisible(int index) const
{
    // The bound is tested before the flag is read. With flags TRUE, FALSE and four children, only
    // child 1 is hidden.
    return index >= visible.getNum() || visible[index];
}

int SnCADLayer::TraverseChildren(GTraversal& t)
{
    if (t.traverseAll)
        return SnGroup::TraverseChildren(t);
    // Stays culled if no child is visited; otherwise the last visited child's result is returned.
    int result = GDO_CULLED;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i); child && isVisible(i))
            result = child->Traverse(t);
    return result;
}

int SnCADLayer::TraverseChildren(GPathTraversal& t)
{
    const bool all = t.traverseAll;
    int result = all ? 0 : GDO_CULLED;
    GPathElement* here = t.currentPath;
    // The path may be empty, so its element is filled in only if there is one.
    if (here)
        here->field = &children;
    for (int i = 0; i < children.getNum(); i++) {
        if (here)
            here->index = i;
        if (SnNode* child = children.get1(i); child && (all || isVisible(i)))
            result = child->Traverse(t);
    }
    return result;
}

int SnCADLayer::Do(GglRenderTraversal& t)
{
    // Kept so that a change made during the box test or among the children ends with this layer.
    const bool viewCulling = t.viewCulling;
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const int result =
        cullDeclaredBox(t) ? GDO_CULLED : TraverseChildren(static_cast<GTraversal&>(t));
    t.viewCulling = viewCulling;
    return result;
}

int SnCADLayer::Do(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    // The culled return above comes before the level is raised, so it needs no Unwind.
    t.level++;
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    int result = 0;
    // In this mode the declared box stands for the content: the layer itself is recorded as the
    // hit and its children are not visited.
    if (t.mode == GRaySelectTraversal::PICK_UNCULLED && (status & hasDeclaredBox)) {
        GHitInfo hit;
        hit.node = this;
        t.AppendHit(hit, true, false);
    } else {
        result = TraverseChildren(static_cast<GPathTraversal&>(t));
    }
    t.currentPath = here.next;
    t.Unwind();
    return result;
}
