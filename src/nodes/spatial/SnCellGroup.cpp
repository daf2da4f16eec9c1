/*
 * Portal culling in two phases of one render traversal. While t.cellPass is set, SnCell::Do and
 * SnPortal::Do call each other along the portal chains, and each cell reached stores the planes it
 * was reached under; once cellPass is put back, the same SnCell::Do draws by those planes. The
 * SnCellPass on the stack of SnCellGroup::Do is their shared state: planes, collecting and depth
 * change on the way into a chain and are put back on the way out. visited and viewPlanes carry the
 * result from one phase to the next.
 */
#include "nodes/spatial/SnCellGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/GReporter.h"
#include "base/math/Matrix.h"
#include "geometry/SpatialPartition.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/spatial/SnBspTree.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCellGroup, SnGroup)
SN_NODE_IMPLEMENT(SnCell, SnGroup)
SN_NODE_IMPLEMENT(SnPortal, SnNode)

namespace {
using PlaneList = std::vector<Plane3<float>>;
}

// The state of one cell group's collecting pass, which the render traversal carries.
struct SnCellPass {
    Point3<float> viewer;        // in the cell group's frame
    // Points at the group's list or at one on the stack of a running SnPortal::Do, so a cell
    // copies the planes and never keeps this pointer.
    const PlaneList* planes;     // the current, possibly narrowed, view volume
    const PlaneList* full;       // the group's whole view volume
    // Kept apart because narrowing replaces the side planes, while every narrowed volume ends in
    // these two again.
    Plane3<float> endPlanes[2];  // its last two planes (near and far)
    SnMFNode* activeCells;
    SnCell* collecting = nullptr;  // the cell whose portals are being followed
    // Cells nested in the recursion at this moment, not cells found so far.
    int depth = 0;
    int depthLimit = 100;
};

namespace {

Array<Plane3<float>> toArray(const PlaneList& planes)
{
    Array<Plane3<float>> out;
    out.Resize(int(planes.size()));
    for (size_t i = 0; i < planes.size(); i++)
        out[int(i)] = planes[i];
    return out;
}

}  // namespace

SnCellGroup::SnCellGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("range", range, SnFieldKindExposedField);
    r.field("cells", cells, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("activeCells", activeCells, SnFieldKindEventOut);
    setStandardNode(false);
}

// A range of -50 gives 50 at scale 1, 12 at scale 0.25 (12.5 truncated) and 256 at scale 10 (500
// capped). Negating in double keeps the smallest int from overflowing.
int SnCellGroup::depthLimit(float lodScale) const
{
    const int value = range.getValue();
    const double limit = value >= 0 ? double(value) : std::trunc(-double(value) * lodScale);
    if (!(limit > 0))
        return 0;
    return int(std::min(limit, double(kMaxPortalDepth)));
}

int SnCellGroup::Do(GglRenderTraversal& t)
{
    {
        SnSilentAssignment quiet(activeCells);
        activeCells.deleteAll();
    }
    if (!(status & statusComputed))
        computeStatusFlags(t);
    // Every cell of the group has to be listed in cells: one that is not keeps visited from the
    // frame before and would not join activeCells again.
    for (int i = 0; i < cells.getNum(); i++)
        if (SnNode* node = cells.get1(i))
            if (SnNode* resolved = node->Eval(t); resolved && resolved->IsA(&SnCell::info)) {
                auto* cell = static_cast<SnCell*>(resolved);
                cell->visited = false;
                cell->viewPlanes.clear();
            }
    GMatrixStack* element = GMatrixStack::Current(t);
    if (!element)
        return SnGroup::Do(t);
    const Array<Plane3<float>>& local = element->GetLocalPlanes(t);
    PlaneList full(local.getData(), local.getData() + local.getLength());
    if (full.size() < 2)
        return SnGroup::Do(t);  // no view volume to narrow

    SnCellPass pass;
    pass.viewer = element->GetLocalEye(t);
    pass.planes = pass.full = &full;
    pass.endPlanes[0] = full[full.size() - 2];
    pass.endPlanes[1] = full[full.size() - 1];
    pass.activeCells = &activeCells;
    pass.depthLimit = depthLimit(t.distanceScaled ? t.distanceScale : 1.0f);

    const bool viewCulling = t.viewCulling;
    const int32_t ordering = t.partitionValue;
    // Value 2 makes BSP nodes go near side first, which brings the viewer's cell up before the
    // others.
    t.partitionValue = 2;
    t.viewCulling = true;
    SnCellPass* outer = t.cellPass;
    t.cellPass = &pass;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            if (child->Traverse(t) == SnBspTree::kStop)
                break;
    // Must come before the active cells are traversed: with this pass still set they would collect
    // again instead of drawing.
    t.cellPass = outer;

    // Routes from activeCells receive the list every frame.
    activeCells.setDefault(false);
    activeCells.setFlags(SnField::changed);
    activeCells.OnTrigger();

    int result = 0;
    for (int i = 0; i < activeCells.getNum(); i++)
        if (SnNode* cell = activeCells.get1(i))
            result = cell->Traverse(t);
    t.viewCulling = viewCulling;
    t.partitionValue = ordering;
    return result;
}

SnCell::SnCell()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("content", content, SnFieldKindExposedField);
    r.field("portals", portals, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnCell::Do(GglRenderTraversal& t)
{
    if (SnCellPass* pass = t.cellPass) {
        if (!visited)
            pass->activeCells->add(this);
        visited = true;
        // Reached again through another opening: drawn against the whole view volume.
        viewPlanes = viewPlanes.empty() ? *pass->planes : *pass->full;
        t.viewCulling = true;
        // visited keeps duplicates out of the list but does not end the walk, so a ring of cells
        // is bounded by this limit. With a limit of 3, the cells at depth 1 and 2 follow their
        // portals and the cell at depth 3 is collected without following its own.
        if (++pass->depth < pass->depthLimit) {
            SnCell* outer = pass->collecting;
            pass->collecting = this;
            for (int i = 0; i < portals.getNum(); i++)
                if (SnNode* portal = portals.get1(i))
                    portal->Traverse(t);
            pass->collecting = outer;
        }
        pass->depth--;
        return SnBspTree::kStop;
    }

    const bool viewCulling = t.viewCulling;
    GMatrixStack* element = GMatrixStack::Current(t);
    int result;
    if (!element || viewPlanes.empty()) {
        // Never reached: nothing to cull its children by.
        t.viewCulling = false;
        t.level++;
        result = renderChildren(t);
        t.Unwind();
    } else {
        // Culling directly under the cell uses its planes; culling under nested transforms
        // derives its planes from the root list, which therefore holds them too.
        const Array<Plane3<float>> savedLocal = element->localPlanes;
        const uint32_t savedFlags = element->cacheFlags;
        const Array<Plane3<float>> savedRoot = t.planes;
        element->localPlanes = toArray(viewPlanes);
        // Marks the planes just written as current, so that they are used as they stand and not
        // derived afresh from the root list.
        element->cacheFlags |= GMatrixStack::PLANES_VALID;
        const Matrix& inverse = element->GetInverse();
        Array<Plane3<float>> root;
        root.Resize(int(viewPlanes.size()));
        // A plane goes from the cell's frame to the root's by multiplying with the inverse matrix.
        // With the group moved by 5 along x, inverse.m[3][0] is -5, and the local plane (1, 0, 0,
        // -2), at x = 2, becomes (1, 0, 0, -7), at x = 7.
        for (size_t k = 0; k < viewPlanes.size(); k++) {
            const Plane3<float>& l = viewPlanes[k];
            float w[4];
            for (int i = 0; i < 4; i++)
                w[i] = l.a * inverse.m[i][0] + l.b * inverse.m[i][1] + l.c * inverse.m[i][2] +
                    l.d * inverse.m[i][3];
            root[int(k)] = Plane3<float>(w[0], w[1], w[2], w[3]);
        }
        t.planes = root;
        t.viewCulling = true;
        t.level++;
        result = renderChildren(t);
        t.Unwind();
        element->localPlanes = savedLocal;
        // Puts back the one bit changed here; other bits may have been set during drawing for
        // values that still hold.
        element->cacheFlags = (element->cacheFlags & ~uint32_t(GMatrixStack::PLANES_VALID)) |
            (savedFlags & GMatrixStack::PLANES_VALID);
        t.planes = savedRoot;
    }
    t.viewCulling = viewCulling;
    return result;
}

SnPortal::SnPortal()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("ccw", ccw, SnFieldKindExposedField);
    r.field("coord", coord, SnFieldKindExposedField);
    r.field("cell", cell, SnFieldKindExposedField);
}

namespace {

SnCoordinate* coordinateOf(const SnSFNode& field)
{
    SnNode* node = field.getValue();
    node = node ? node->Eval(false) : nullptr;
    return node && node->IsA(&SnCoordinate::info) ? static_cast<SnCoordinate*>(node) : nullptr;
}

}  // namespace

// With compute false this just drops the stored plane, and the next Do that needs it works it out
// again.
void SnPortal::Update(bool compute)
{
    planeValid = false;
    SnCoordinate* c = coordinateOf(coord);
    if (!c || !compute)
        return;
    const int n = c->point.getNum();
    if (n < 3) {
        plane = Plane3<float>(0, 0, 1, 0);
        planeValid = true;
        return;
    }
    Point3<float> normal, sum;
    // Summing over the edges gives a normal even when some points are collinear. The unit square
    // (0,0,0), (1,0,0), (1,1,0), (0,1,0) sums to (0, 0, 2), so its normal is +z, or -z when ccw is
    // false.
    for (int i = 0; i < n; i++) {
        const Point3<float>& p = c->point[i];
        const Point3<float>& q = c->point[(i + 1) % n];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
        sum += p;
    }
    const float length = normal.Length();
    // A polygon without area keeps a zero normal. Its plane then evaluates to 0 everywhere, and Do
    // takes the opening as not visible.
    float f = length > 0 ? 1 / length : 1;
    if (!ccw.getValue())
        f = -f;
    normal *= f;
    const Point3<float> centroid = sum / float(n);
    plane = Plane3<float>(normal.x, normal.y, normal.z, -normal.Dot(centroid));
    planeValid = true;
}

int SnPortal::Do(GglRenderTraversal& t)
{
    SnCellPass* pass = t.cellPass;
    SnNode* target = cell.getValue();
    if (!pass || !enabled.getValue() || !target)
        return 0;
    SnCell* targetCell = target->IsA(&SnCell::info) ? static_cast<SnCell*>(target) : nullptr;
    if (targetCell && targetCell == pass->collecting) {
        // Following it would only widen the cell's own volume again, level after level.
        if (!warnedSelf)
            if (GReporter* reporter = t.getReporter())
                reporter->Warning("Portal: leads back into the cell that lists it; ignored");
        warnedSelf = true;
        return 0;
    }
    SnCoordinate* c = coordinateOf(coord);
    // Without a polygon there is nothing to narrow by, so the target is collected under the
    // current planes. The visited test keeps such portals from leading round in circles.
    if (!c) {
        if (targetCell && !targetCell->visited)
            return target->Traverse(t);
        return 0;
    }
    if (!planeValid)
        Update(true);
    // The normal has to point away from the viewer, into the next cell: the square with normal +z
    // at z = 0 can be looked through from z = -3, but not from z = 3.
    const Point3<float>& e = pass->viewer;
    if (plane.Evaluate(e) >= 0)
        return 0;  // seen from behind or edge-on
    const std::vector<Point3<float>> polygon(c->point.getValues(),
                                             c->point.getValues() + c->point.getNum());
    std::vector<Point3<float>> visible;
    // The count leaves out the last plane, so an opening is not cut by that one.
    const PlaneList& current = *pass->planes;
    if (current.size() < 2 ||
        !ClipToFrustum(int(current.size()) - 1, current.data(), polygon, visible))
        return 0;
    // The view volume through the opening: one plane through the viewer per edge, then the
    // group's near and far planes.
    const size_t k = visible.size();
    PlaneList narrowed;
    narrowed.reserve(k + 2);
    for (size_t i = 0; i < k; i++) {
        const Point3<float>& ci = visible[i];
        const Point3<float>& previous = visible[(i + k - 1) % k];
        // With the viewer at the origin, ci (1, -1, 1) and previous (-1, -1, 1) give (0, -2, -2),
        // which is negative towards the middle of the opening at (0, 0, 1). Coinciding points give
        // a zero plane, which evaluates to 0 everywhere.
        Point3<float> normal = (ci - e).Cross(previous - e);
        const float length = normal.Length();
        if (length > 0)
            normal /= length;
        narrowed.emplace_back(normal.x, normal.y, normal.z, -normal.Dot(e));
    }
    narrowed.push_back(pass->endPlanes[0]);
    narrowed.push_back(pass->endPlanes[1]);
    t.viewCulling = true;
    const PlaneList* outer = pass->planes;
    // narrowed lives on this stack frame, so the outer list has to be back in place before
    // returning.
    pass->planes = &narrowed;
    target->Traverse(t);
    pass->planes = outer;
    return 1;
}
