/*
 * Decides whether a group's viewpoints are on offer and files them for the viewpoint list. The
 * draw pass compares the viewer with the region and keeps the answer in displayed; a change marks
 * the player's scene information dirty and runs the children. The scene-information pass reads
 * displayed and listing, then files the viewpoints beneath a path element for the group. A move of
 * the viewer therefore shows in the list only after a draw has evaluated it.
 */
#include "view/SnViewpointGroup.h"

#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/IViewpointRegistry.h"
#include "view/SnSensorRegion.h"
#include "view/SnViewpointNode.h"

SN_NODE_IMPLEMENT(SnViewpointGroup, SnChildNode)

SnViewpointGroup::SnViewpointGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
    r.field("description", description, SnFieldKindExposedField);
    r.field("displayed", displayed, SnFieldKindExposedField);
    r.field("retainUserOffsets", retainUserOffsets, SnFieldKindExposedField);
    addMetadataField(r);
}

int SnViewpointGroup::addChild(SnNode* child)
{
    if (child && (child->IsA(SnViewpointNode::info) || child->IsA(SnViewpointGroup::info))) {
        children.append(child);
        children.OnChanged();
        return 1;
    }
    // Metadata that is not itself a child node goes to the base class instead of into children; a
    // null child falls through to 0.
    if (child && child->IsA(SnNodeMetadata::info) && !child->IsA(SnChildNode::info))
        return SnChildNode::addChild(child);
    return 0;
}

bool SnViewpointGroup::getBBoxEx(BBox3<float>& box)
{
    return SnSensorRegionBox(center, size, box);
}

int SnViewpointGroup::OnFieldChanged(SnField* field)
{
    if (field == &center || field == &size) {
        setRedraw();
        // Drops the cached answer, so that the next draw that needs it works it out from the new
        // size.
        infiniteSize = -1;
    }
    return SnChildNode::OnFieldChanged(field);
}

void SnViewpointGroup::setDisplayed(GglRenderTraversal& t, bool on)
{
    displayed.setValue(on);
    if (t.player)
        t.player->MarkSceneInfoDirty();
    listing = on ? kEntered : kLeft;
    for (int i = 0; i < children.getNum(); ++i)
        if (SnNode* child = children.get1(i))
            child->Do(t);
}

int SnViewpointGroup::Do(GglRenderTraversal& t)
{
    if (!t.proximitySensors)
        return 0;
    const Point3<float>& s = size.getValue();
    // Only an exact zero in all three components means no region; a size of (0, 5, 5) still goes
    // through the test below.
    if (s.x == 0 && s.y == 0 && s.z == 0) {
        if (!displayed.getValue()) {
            displayed.setValue(true);
            if (t.player)
                t.player->MarkSceneInfoDirty();
            listing = kEntered;
        }
        // Child viewpoints register with the player, nested groups are evaluated.
        for (int i = 0; i < children.getNum(); ++i)
            if (SnNode* child = children.get1(i))
                child->Do(t);
        return 1;
    }
    if (infiniteSize < 0)
        infiniteSize = SnSensorRegionInfinite(s) ? 1 : 0;
    bool inside = infiniteSize == 1;
    // The inverse of the current matrix carries the viewer into the group's coordinates: under a
    // translation of (10, 0, 0), a viewer at (12, 0, 0) becomes (2, 0, 0), inside a box of size 6
    // around the origin. A finite region without a camera counts as left.
    if (!inside && t.camera) {
        GMatrixStack* placed = GMatrixStack::Current(t);
        const Point3<float> viewer =
            placed ? placed->GetInverse() * t.camera->position : t.camera->position;
        inside = SnSensorRegionInside(viewer, center.getValue(), s);
    }
    if (inside != displayed.getValue())
        setDisplayed(t, inside);
    return 1;
}

int SnViewpointGroup::Do(GPathTraversal& t, IViewpointRegistry& info)
{
    // Listed whenever the group is displayed, not only in the first pass after it became so:
    // every pass rebuilds the viewpoint list, and a later one would otherwise drop them.
    const bool entered = listing == kEntered;
    if (entered)
        listing = kNothingPending;
    if (!entered && !displayed.getValue())
        return 1;
    // The children are filed as if the group were a grouping node on the path.
    GPathElement here(this, t.currentPath);
    // The new element lives on this call's stack, so the outer path has to be put back before
    // returning.
    GPathElement* outer = t.currentPath;
    t.currentPath = &here;
    for (int i = 0; i < children.getNum(); ++i) {
        SnNode* child = children.get1(i);
        if (!child)
            continue;
        if (child->IsA(SnViewpointNode::info))
            info.fileViewpoint(t, child);
        else if (auto* group = dynamic_cast<SnViewpointGroup*>(child))
            group->Do(t, info);
    }
    t.currentPath = outer;
    return 1;
}
