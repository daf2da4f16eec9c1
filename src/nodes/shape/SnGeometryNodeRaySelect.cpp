// The ray-selection visits of the geometry nodes: the node sets the walk's solid and vertex
// order flags, then lets its shell answer.

#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/RayIntersect.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnLineGeometry.h"
#include "nodes/shape/SnPointSet.h"
#include "nodes/shape/SnSphere.h"
#include "nodes/shape/SnText.h"
#include "render/GPathElement.h"

namespace {

// The shell answers with the geometry node on the walk's path, so that hits name it.
int SelectOnPath(SnNode* node, GShell* shell, GRaySelectTraversal& t)
{
    if (!shell)
        return 0;
    GPathElement here(node, t.currentPath);
    t.currentPath = &here;
    const int answer = shell->Do(t);
    t.currentPath = here.next;
    return answer;
}

}  // namespace

int SnGeometryNode::Do(GRaySelectTraversal& t)
{
    t.solid = t.mode < GRaySelectTraversal::COLLIDE_VOLUME && solid.getValue();
    t.clockwise = !getModeCCW();
    return SelectOnPath(this, shellFor(t), t);
}

int SnLineGeometry::Do(GRaySelectTraversal& t)
{
    t.solid = false;
    t.clockwise = false;
    return SelectOnPath(this, shellFor(t), t);
}

int SnPointSet::Do(GRaySelectTraversal&)
{
    return 0;
}

int SnText::Do(GRaySelectTraversal& t)
{
    if (t.mode > GRaySelectTraversal::PICK_RAY)
        return 0;
    // A ray that misses the laid-out text needs no shell of it.
    if (!getShell() && outlineLaid) {
        const RayRange3<float> local = t.LocalRay();
        float tNear, tFar;
        if (outline.box.IsEmpty() ||
            !IntersectRayBox(local.origin, local.direction, outline.box.min, outline.box.max, tNear,
                             tFar, local.tMin, local.tMax))
            return 0;
    }
    return SnGeometryNode::Do(t);
}

int SnSphere::Do(GRaySelectTraversal& t)
{
    if (t.mode < GRaySelectTraversal::COLLIDE_VOLUME) {
        const RayRange3<float> local = t.LocalRay();
        float hit;
        if (!IntersectRaySphere(local.origin, local.direction, Point3<float>(), radius.getValue(),
                                hit) ||
            hit < local.tMin || hit > local.tMax)
            return 0;
    }
    t.solid = t.mode < GRaySelectTraversal::COLLIDE_VOLUME && solid.getValue();
    t.clockwise = false;
    return SelectOnPath(this, shellFor(t), t);
}
