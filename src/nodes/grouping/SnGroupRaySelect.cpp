// The ray-selection visits of the grouping nodes: each tests its declared box against the ray
// before it descends and, in a sensor pick, lets its pointing-device sensors (and an Anchor
// itself) apply to everything below it.

#include "geometry/GPickSensorRole.h"
#include "geometry/GRaySelectTraversal.h"
#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnCollision.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnGroupProxyWalk.h"
#include "nodes/grouping/SnMatrixTransform.h"
#include "nodes/grouping/SnTransform.h"
#include "render/GMatrixStack.h"
#include "render/GNodeRoles.h"
#include "render/GPathElement.h"
#include "render/SnElement.h"

int SnGroup::ApplyGeometrySensors(GTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if (!(status & hasGeometrySensor))
        return 0;
    int answer = 0;
    for (int i = 0; i < children.getNum(); i++) {
        SnNode* child = children.get1(i);
        SnNode* node = child ? child->Eval(t) : nullptr;
        if (GPickSensorRole* sensor = RoleOf<GPickSensorRole>(node))
            answer = sensor->Apply(t, this);
    }
    return answer;
}

int SnGroup::Do(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    t.level++;
    int result = 0;
    if (t.mode == GRaySelectTraversal::PICK_UNCULLED && (status & hasDeclaredBox)) {
        // Unculled, a group with a declared box is one hit of its own at the ray's start.
        GPathElement here(this, t.currentPath);
        t.currentPath = &here;
        GHitInfo hit;
        hit.node = this;
        t.AppendHit(hit, true, false);
        t.currentPath = here.next;
    } else {
        if (t.mode == GRaySelectTraversal::PICK_SENSORS)
            ApplyGeometrySensors(t);
        result = Do(static_cast<GPathTraversal&>(t));
    }
    t.Unwind();
    return result;
}

int TraverseProxyOrChildren(SnGroup& group, GPathTraversal& t, SnSFNode& proxy)
{
    GPathElement here(&group, t.currentPath);
    t.currentPath = &here;
    int result;
    if (SnNode* stand = proxy.getValue()) {
        here.field = &proxy;
        result = stand->Traverse(t);
    } else {
        result = group.TraverseChildren(t);
    }
    t.currentPath = here.next;
    return result;
}

int SnGroup::raySelectInFrame(GRaySelectTraversal& t, const Matrix& local)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    t.level++;
    GMatrixStack::Push(t, local);
    int result = GDO_CULLED;
    if (!(status & hasDeclaredBox) || t.CullCheck(bboxCenter, bboxSize)) {
        if (t.mode == GRaySelectTraversal::PICK_SENSORS)
            ApplyGeometrySensors(t);
        GPathElement here(this, t.currentPath);
        t.currentPath = &here;
        result = TraverseChildren(static_cast<GPathTraversal&>(t));
        t.currentPath = here.next;
    }
    t.Unwind();
    return result;
}

int SnMatrixTransform::Do(GRaySelectTraversal& t)
{
    Matrix local;
    getMatrix(local);
    return raySelectInFrame(t, local);
}

int SnAnchor::Do(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return GDO_CULLED;
    t.level++;
    if (t.mode == GRaySelectTraversal::PICK_SENSORS) {
        pushAnchorElement(t);
        recordBaseUrl(t.GetHomeUrl());
        ApplyGeometrySensors(t);
    }
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = TraverseChildren(static_cast<GPathTraversal&>(t));
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

namespace {

// The Collision visit both kinds share: in ground detection and the collision modes a disabled
// node hides everything below it, a connected one lists itself with the hits below it, and a
// proxy stands in for the children; otherwise the node is a plain group.
int raySelectCollision(SnGroup& group, GRaySelectTraversal& t, bool collide, bool listed,
                       SnSFNode& proxy)
{
    const bool honoured = t.mode >= GRaySelectTraversal::PICK_GROUND &&
        t.mode <= GRaySelectTraversal::COLLIDE_NAVIGATION;
    if (!honoured)
        return group.SnGroup::Do(t);
    if (!collide)
        return 0;
    if (!t.CullCheck(group.bboxCenter, group.bboxSize))
        return GDO_CULLED;
    t.level++;
    if (listed)
        if (auto* current =
                static_cast<SnWWWAnchorElement*>(t.GetAttribute(SnWWWAnchorElement::attrId))) {
            auto* e = static_cast<SnWWWAnchorElement*>(current->NewInstance());
            e->node = &group;
            t.Push(e);
        }
    const int result = TraverseProxyOrChildren(group, t, proxy);
    t.Unwind();
    return result;
}

}  // namespace

int SnCollision::Do(GRaySelectTraversal& t)
{
    return raySelectCollision(*this, t, collide.getValue(), collideTime.getConnections(), proxy);
}

int SnCollisionX3D::Do(GRaySelectTraversal& t)
{
    return raySelectCollision(*this, t, enabled.getValue(),
                              collideTime.getConnections() || isActive.getConnections(), proxy);
}
