/*
 * Draws a group's children only while the viewer is within a proxy geometry or, for SnInclusion,
 * also while a portal is in view. Each render of an enabled zone takes the eye into the zone's
 * coordinates, repeats the containment test only if that position has changed, and then either
 * activates and draws or deactivates. isActive and lastViewerPosition carry the outcome to the
 * next frame, so the position is stored only after it has been compared. Picking goes by isActive
 * alone, and a disabled zone draws as a plain group.
 */
#include "nodes/spatial/SnZone.h"

#include <cmath>

#include "base/math/BBox3.h"
#include "base/math/Culling.h"
#include "base/math/Matrix.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/SnGeometryNode.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnZone, SnGroup)
SN_NODE_IMPLEMENT(SnOcclusion, SnZone)
SN_NODE_IMPLEMENT(SnInclusion, SnZone)

namespace {

// Proxies and portals nest as the scene does; a graph deeper than this (or one that contains
// itself) is not followed further.
constexpr int kMaxProxyDepth = 64;

// Null means that node is no geometry. A geometry still without a shell after the build is
// returned all the same, so callers have to check getShell themselves.
SnGeometryNode* shellNode(GTraversal& t, SnNode* node)
{
    if (!node->IsA(&SnGeometryNode::info))
        return nullptr;
    auto* geometry = static_cast<SnGeometryNode*>(node);
    if (!geometry->getShell())
        geometry->BuildShell(t);
    return geometry;
}

// The parameter otherwise is the answer where the geometry gives none: beyond the depth limit, or
// at a node that Eval does not turn into another. A geometry without a shell counts as containing
// the point.
bool containsAt(GTraversal& t, SnNode* node, Point3<float> p, bool otherwise, int depth)
{
    if (!node)
        return true;
    if (depth > kMaxProxyDepth)
        return otherwise;
    if (SnGeometryNode* geometry = shellNode(t, node))
        return !geometry->getShell() || !geometry->isOutside(p);
    if (node->IsA(&SnGroup::info)) {
        if (node->IsA(&SnTransform::info)) {
            Matrix m;
            if (static_cast<SnTransform*>(node)->getMatrix(m)) {
                Matrix inverse;
                inverse.SetToInverse(m);
                // p is this call's own copy, so the change to local coordinates reaches the
                // children but not the caller. Under a translation of 3 in x, a point at x = 5 is
                // tested at x = 2.
                p = inverse * p;
            }
        }
        SnMFNode& children = static_cast<SnGroup*>(node)->children;
        // One containing child is enough. Null children are skipped because the recursion would
        // take null for a match; a group without children contains nothing.
        for (int i = 0; i < children.getNum(); i++)
            if (SnNode* child = children.get1(i))
                if (containsAt(t, child, p, otherwise, depth + 1))
                    return true;
        return false;
    }
    SnNode* resolved = node->Eval(t);
    if (resolved && resolved != node)
        return containsAt(t, resolved, p, otherwise, depth + 1);
    return otherwise;
}

// Where the view test cannot be made, for lack of a matrix stack or a box, the answer is true:
// drawing a zone needlessly is preferred to missing one. An absent node or shell gives false.
bool visibleAt(GGeometryTraversal& t, SnNode* node, int depth)
{
    if (!node || depth > kMaxProxyDepth)
        return false;
    if (SnGeometryNode* geometry = shellNode(t, node)) {
        GShell* shell = geometry->getShell();
        if (!shell)
            return false;
        GMatrixStack* placed = GMatrixStack::Current(t);
        if (!placed)
            return true;
        if (placed->transformation.kind & 4)
            return true;  // a mirroring matrix: the view test cannot tell
        const BBox3<float>* box = shell->GetBBox();
        if (!box)
            return true;
        int crossing = 0;
        return !BoxViewVolumeOutside(*box, placed->GetLocalEye(t), placed->GetLocalCorners(t),
                                     crossing);
    }
    if (node->IsA(&SnTransform::info)) {
        auto* transform = static_cast<SnTransform*>(node);
        Matrix local;
        if (!transform->getMatrix(local))
            local = Matrix();
        t.level++;
        GMatrixStack::Push(t, local);
        bool visible = false;
        // The loop ends through its condition and not by a return, because the pushed matrix has
        // to be unwound first.
        for (int i = 0; i < transform->children.getNum() && !visible; i++)
            visible = visibleAt(t, transform->children.get1(i), depth + 1);
        t.Unwind();
        return visible;
    }
    if (node->IsA(&SnGroup::info)) {
        SnMFNode& children = static_cast<SnGroup*>(node)->children;
        for (int i = 0; i < children.getNum(); i++)
            if (visibleAt(t, children.get1(i), depth + 1))
                return true;
        return false;
    }
    SnNode* resolved = node->Eval(t);
    return resolved && resolved != node && visibleAt(t, resolved, depth + 1);
}

bool differs(const Point3<float>& a, const Point3<float>& b)
{
    // NaN compares unequal, so a NaN position always counts as moved.
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

}  // namespace

SnZone::SnZone() = default;

bool SnZone::Contains(GTraversal& t, SnNode* node, Point3<float> p, bool otherwise)
{
    return containsAt(t, node, p, otherwise, 0);
}

// Reading clears the flag, so a second call gives false until the zone is rendered again.
bool SnZone::TakeRendered()
{
    const bool rendered = wasRendered;
    wasRendered = false;
    return rendered;
}

// Uses the caller's time and sets both fields without a check, whereas deactivate asks the player
// for the time and tests isActive first.
void SnZone::LeaveZone(double time)
{
    exitTime.setValue(time);
    isActive.setValue(false);
}

// An empty proxy field gives null, which Contains takes as holding every point, so the viewer is
// then inside wherever it stands.
SnNode* SnZone::resolvedProxy(GTraversal& t)
{
    SnNode* node = proxy.getValue();
    return node ? node->Eval(t) : nullptr;
}

// The comparison is made in the zone's coordinates, so a moving zone counts as well: if it shifts
// by 2 in x past a resting viewer, the local x goes from 5 to 3. Do stores the new position
// itself, after this call.
Point3<float> SnZone::localViewer(GglRenderTraversal& t, bool& moved) const
{
    GMatrixStack* placed = GMatrixStack::Current(t);
    const Point3<float> local = placed ? placed->GetLocalEye(t) : t.eye;
    moved = differs(local, lastViewerPosition);
    return local;
}

// With list false only isActive changes: no enterTime is sent and the player does not list the
// zone. SnInclusion uses this when a portal, not the viewer's position, opens the zone.
void SnZone::activate(GglRenderTraversal& t, bool list)
{
    if (!isActive.getValue())
        isActive.setValue(true);
    if (!list)
        return;
    const double now = t.player ? t.player->getTime() : 0;
    enterTime.setValue(now);
    if (t.player)
        t.player->AddActiveZone(this);
}

void SnZone::deactivate(GglRenderTraversal& t)
{
    if (isActive.getValue())
        isActive.setValue(false);
    exitTime.setValue(t.player ? t.player->getTime() : 0);
}

// An inactive zone gives 0 without visiting its children, so they cannot be picked.
int SnZone::Do(GRaySelectTraversal& t)
{
    return isActive.getValue() ? SnGroup::Do(t) : 0;
}

SnOcclusion::SnOcclusion()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("proxy", proxy, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    setStandardNode(false);
}

// The undecided case is passed as true, so it counts as inside and the children are drawn when in
// doubt.
bool SnOcclusion::isOutside(GTraversal& t, SnNode* node, const Point3<float>& p) const
{
    return !Contains(t, node, p, true);
}

int SnOcclusion::Do(GglRenderTraversal& t)
{
    if (!enabled.getValue()) {
        wasRendered = true;
        return SnGroup::Do(t);
    }
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const bool wasActive = isActive.getValue();
    const bool viewCulling = t.viewCulling;
    bool moved = false;
    const Point3<float> local = localViewer(t, moved);
    const bool inside = moved ? !isOutside(t, resolvedProxy(t), local) : wasActive;
    bool drawn = inside;
    // The viewer being inside is not enough when a box is declared: a zone whose box is culled or
    // occluded is not drawn, and it is deactivated if it was active.
    if (drawn && (status & hasDeclaredBox))
        drawn = (!t.viewCulling || t.CullCheck(bboxCenter, bboxSize, true)) &&
            !(t.occlusionTest && t.OcclusionTest(bboxCenter, bboxSize, !t.viewCulling));
    int result = 0;
    if (drawn) {
        if (!wasActive)
            activate(t, true);
        t.level++;
        result = renderChildren(t);
        t.Unwind();
        wasRendered = true;
    } else if (wasActive) {
        deactivate(t);
    }
    lastViewerPosition = local;
    t.viewCulling = viewCulling;
    return result;
}

SnInclusion::SnInclusion()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("proxy", proxy, SnFieldKindExposedField);
    r.field("portals", portals, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("isInside", isInside, SnFieldKindEventOut);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    setStandardNode(false);
}

// Undecided counts as outside here, the opposite of SnOcclusion.
bool SnInclusion::isPointInside(GTraversal& t, SnNode* node, const Point3<float>& p) const
{
    return Contains(t, node, p, false);
}

bool SnInclusion::isNodeVisible(GGeometryTraversal& t, SnNode* node)
{
    return visibleAt(t, node, 0);
}

int SnInclusion::Do(GglRenderTraversal& t)
{
    if (!enabled.getValue()) {
        wasRendered = true;
        return SnGroup::Do(t);
    }
    const bool wasActive = isActive.getValue();
    bool moved = false;
    const Point3<float> local = localViewer(t, moved);
    // Portals are tested on every render, moved or not, because turning the view alone can bring
    // one into sight. The first visible one settles it.
    bool portalVisible = false;
    for (int i = 0; i < portals.getNum() && !portalVisible; i++)
        portalVisible = isNodeVisible(t, portals.get1(i));
    bool inside = wasActive;
    if (moved) {
        inside = isPointInside(t, resolvedProxy(t), local);
        // Compared first so that isInside is set only when the viewer crosses the border.
        if (inside != isInside.getValue())
            isInside.setValue(inside);
    }
    int result = 0;
    if (inside || portalVisible) {
        if (!wasActive)
            activate(t, inside);
        t.level++;
        result = renderChildren(t);
        t.Unwind();
        wasRendered = true;
        // With the viewer inside and no portal in view, a result of 0 or more is replaced by -10;
        // a negative result such as -4 passes through unchanged.
        if (!portalVisible && result >= 0)
            result = -10;
    } else if (wasActive) {
        deactivate(t);
    }
    lastViewerPosition = local;
    return result;
}
