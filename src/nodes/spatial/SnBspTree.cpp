/*
 * Walks a binary space partition node whose three child fields hold the parts on either side of a
 * plane and those that straddle it. Rendering and inline loading let Order pick the sequence of
 * children and drop a side that the view cannot reach; ray and volume selection makes its own
 * plane test. Plain and path traversals visit all three. Since children may be tree nodes
 * themselves, each walk recurses through visit, which treats an empty field as 0.
 */
#include "nodes/spatial/SnBspTree.h"

#include "base/math/Culling.h"
#include "base/math/Plane3.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/RayRange3.h"
#include "player/GLoadInlinesTraversal.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBspTree, SnNode)

int32_t SnBspTree::viewerPlaneCullsSucceeded = 0;

SnBspTree::SnBspTree()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("plane", plane, SnFieldKindExposedField);
    r.field("front", front, SnFieldKindExposedField);
    r.field("overlap", overlap, SnFieldKindExposedField);
    r.field("back", back, SnFieldKindExposedField);
}

namespace {

int visit(GTraversal& t, const SnSFNode& field)
{
    SnNode* node = field.getValue();
    return node ? node->Traverse(t) : 0;
}

Plane3<float> planeOf(const SnSFRotation& field)
{
    const Rotation& r = field.getValue();
    return Plane3<float>(r.x, r.y, r.z, r.angle);
}

}  // namespace

int SnBspTree::Do(GTraversal& t)
{
    if (t.IsA(GLoadInlinesTraversal::info))
        return loadInlines(static_cast<GLoadInlinesTraversal&>(t));
    visit(t, front);
    visit(t, overlap);
    return visit(t, back);
}

int SnBspTree::Do(GBBoxTraversal& t)
{
    // The cast selects the general overload; without it the call would come straight back here.
    return Do(static_cast<GTraversal&>(t));
}

int SnBspTree::Do(GPathTraversal& t)
{
    // The element lives on the stack and is linked into the path only for this call, so it must be
    // unlinked before returning. Its field is updated before each visit so that the path names the
    // branch being walked.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    int result = 0;
    for (SnSFNode* side : {&front, &overlap, &back}) {
        here.field = side;
        result = visit(t, *side);
    }
    t.currentPath = here.next;
    return result;
}

int SnBspTree::Order(GGeometryTraversal& t, bool testCorners, const SnSFNode* (&order)[3])
{
    GMatrixStack* placed = GMatrixStack::Current(t);
    const Plane3<float> p = planeOf(plane);
    // Plane, eye and corners must share one frame, so with a matrix stack the eye and corners are
    // taken in local coordinates.
    const Point3<float> eye = placed ? placed->GetLocalEye(t) : t.eye;
    float s = p.Evaluate(eye);
    int side = PS_BOTH;
    if (testCorners) {
        const PointArray& corners = placed ? placed->GetLocalCorners(t) : t.corners;
        const int status = PlaneStatus(corners, p);
        // A side is dropped only when the view corners and the eye agree. If they differ, side
        // stays PS_BOTH and all three children are kept.
        if (status == PS_BEHIND && s <= 0)
            side = PS_BEHIND;
        else if (status == PS_FRONT && s >= 0)
            side = PS_FRONT;
    }
    // Reverses the order only. It has to follow the side test, which needs the true sign of s.
    if (t.partitionValue == 2)
        s = -s;
    order[0] = order[1] = order[2] = nullptr;
    // With s <= 0 the eye is on the side of front, so front comes last and back first. For s = -2
    // and no dropped side the order is back, overlap, front; a partitionValue of 2 makes s = 2 and
    // gives front, overlap, back.
    if (s <= 0) {
        if (side == PS_BEHIND)
            order[0] = &overlap, order[1] = &front;
        else if (side == PS_FRONT)
            order[0] = &back, order[1] = &overlap;
        else
            order[0] = &back, order[1] = &overlap, order[2] = &front;
    } else {
        if (side == PS_BEHIND)
            order[0] = &front, order[1] = &overlap;
        else if (side == PS_FRONT)
            order[0] = &overlap, order[1] = &back;
        else
            order[0] = &front, order[1] = &overlap, order[2] = &back;
    }
    return side;
}

int SnBspTree::Do(GglRenderTraversal& t)
{
    if (t.partitionValue == 0) {
        visit(t, front);
        visit(t, overlap);
        return visit(t, back);
    }
    const SnSFNode* order[3];
    const int side = Order(t, t.viewCulling, order);
    int result = 0;
    for (const SnSFNode* child : order) {
        // Order fills the entries from the start, so the first null marks the end of the list.
        if (!child)
            break;
        result = visit(t, *child);
        if (result == kStop)
            return kStop;
    }
    // Reached only when no child stopped the walk, so a stopped traversal does not count its
    // dropped side.
    if (side != PS_BOTH)
        viewerPlaneCullsSucceeded++;
    return result;
}

int SnBspTree::loadInlines(GLoadInlinesTraversal& t)
{
    // Tested on entry to each tree node, so the limit also takes effect deep in the tree once
    // earlier branches have started their loads.
    if (t.requestsStarted > kMaxLoadsBegun)
        return kStop;
    const SnSFNode* order[3] = {&front, &overlap, &back};
    if (t.partitionValue != 0)
        Order(t, true, order);
    int result = 0;
    for (const SnSFNode* child : order) {
        if (!child)
            break;
        result = visit(t, *child);
        // Without partitioning a stop does not end the loop; the siblings are still visited and
        // the last one's result is returned.
        if (result == kStop && t.partitionValue != 0)
            return kStop;
    }
    return result;
}

int SnBspTree::Do(GRaySelectTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    int status = PS_BOTH;
    if (t.mode < GRaySelectTraversal::COLLIDE_VOLUME) {
        const RayRange3<float> ray = t.LocalRay();
        const Point3<float> ends[2] = {ray.At(ray.tMin), ray.At(ray.tMax)};
        // A straight segment with both ends on one side of the plane lies there entirely, so two
        // points decide for the whole ray range.
        status = PlaneStatus(2, ends, planeOf(plane));
    } else if (t.collisionVolume && !t.collisionVolume->IsEmpty()) {
        // The colliding volume's corners in this node's frame: a side they all avoid cannot be
        // touched.
        const Matrix& inverse = t.CurrentMatrixInverse();
        const BBox3<float>& box = *t.collisionVolume;
        Point3<float> corners[8];
        // The bits of i choose min or max per axis: i = 5 takes max.x, min.y and max.z. All eight
        // are needed because the transform may turn the box.
        for (int i = 0; i < 8; i++)
            corners[i] = inverse *
                Point3<float>(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                              i & 4 ? box.max.z : box.min.z);
        status = PlaneStatus(8, corners, planeOf(plane));
    }
    // If neither test above ran, status is still PS_BOTH and no child is left out.
    const SnSFNode* order[3] = {};
    if (status == PS_BEHIND)
        order[0] = &front, order[1] = &overlap;
    else if (status == PS_FRONT)
        order[0] = &overlap, order[1] = &back;
    else
        order[0] = &front, order[1] = &overlap, order[2] = &back;
    int result = 0;
    for (const SnSFNode* child : order) {
        if (!child)
            break;
        // The cast only matches the path element's pointer type; the entries point to this node's
        // own fields.
        here.field = const_cast<SnSFNode*>(child);
        result = visit(t, *child);
    }
    t.currentPath = here.next;
    return result;
}
