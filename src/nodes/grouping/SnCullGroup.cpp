/*
 * Draws, measures and picks a group by a box it keeps between walks. Drawing and picking first
 * make sure the box is valid and test it, and only then go down; drawing may replace the children
 * by one proxy chosen by distance. A changed field drops the box, and so does a walk during which
 * loads started or prototype instances expanded, because the children may then have a different
 * extent. The bounding box walk renews it as a by-product.
 */
#include "nodes/grouping/SnCullGroup.h"

#include <cstdint>

#include "geometry/GRaySelectTraversal.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GPathElement.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCullGroup, SnGroup)

SnCullGroup::SnCullGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("occlusion", occlusion, SnFieldKindExposedField);
    r.field("lod", lod, SnFieldKindExposedField);
    r.field("level", level, SnFieldKindExposedField);
    r.field("range", range, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    registerChildEvents(r);
    registerChildrenField(r);
    setStandardNode(false);
}

namespace {

// What a walk of the children started that may change their box later: loads (an Inline's
// world, a picture) and prototype instances expanded once their declaration arrived.
struct WalkGrowth {
    // Copies the traversal's running counters before the children are visited; grew then compares
    // them, so a single new request or instance is enough.
    explicit WalkGrowth(const GTraversal& t)
        : requests(t.requestsStarted), instances(t.instancesExpanded)
    {
    }
    bool grew(const GTraversal& t) const
    {
        return t.requestsStarted != requests || t.instancesExpanded != instances;
    }
    int32_t requests, instances;
};

}  // namespace

int SnCullGroup::OnChanged()
{
    cachedBoxValid = false;
    return SnGroup::OnChanged();
}

bool SnCullGroup::getBBox(BBox3<float>& box)
{
    // Billboards and other viewer-facing children are measured as the viewer sees them.
    GBBoxTraversal t;
    // A separate traversal starts at the children instead of at this node, so the result is in the
    // group's own coordinates and the matrices above it play no part.
    t.PrepareMeasure(getBrowser(), true);
    t.useDeclaredBoxes = true;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            child->Traverse(t);
    cachedBox = t.worldBox;
    cachedBoxValid = true;
    box = cachedBox;
    return !box.IsEmpty();
}

void SnCullGroup::ensureBox()
{
    if (cachedBoxValid)
        return;
    BBox3<float> measured;
    if (!getBBox(measured))
        cachedBox.SetEmpty();
    // An empty result counts as valid too; otherwise a group without geometry would be measured
    // again on each walk.
    cachedBoxValid = true;
}

// With range 10 50, distance 10 gives band 0, 30 gives 1 and 60 gives 2. An empty range gives 0,
// the children. The first match is taken, so the entries must ascend for each band to be
// reachable.
int SnCullGroup::band(const SnMFFloat& range, float d)
{
    const int n = range.getNum();
    for (int i = 0; i < n; i++)
        if (d <= range[i])
            return i;
    return n;
}

int SnCullGroup::renderProxy(GglRenderTraversal& t, SnNode* proxy)
{
    t.level++;
    const Point3<float> half = (cachedBox.max - cachedBox.min) * 0.5f;
    // Maps the cube -1 .. 1 onto the kept box. For a box from 2 to 6 along x, half is 2 and the
    // centre 4, so -1 lands on 2 and 1 on 6.
    Matrix fill = TranslationMatrix(cachedBox.min + half);
    fill.ScaleByLeft(half);
    GMatrixStack::Push(t, fill);
    const int result = proxy->Traverse(t);
    t.Unwind();
    return result;
}

int SnCullGroup::Do(GglRenderTraversal& t)
{
    ensureBox();
    // renderChildren reads the light and clip plane bits, so they must be up to date before it
    // runs.
    if (!(status & statusComputed))
        computeStatusFlags(t);
    // Saved before CullCheck, which may switch it off; both exits put it back, so that siblings
    // are still culled.
    const bool viewCulling = t.viewCulling;
    const bool hasBox = !cachedBox.IsEmpty();
    if (hasBox &&
        ((t.viewCulling && !t.CullCheck(cachedBox, true)) ||
         (occlusion.getValue() && t.occlusionTest && t.OcclusionTest(cachedBox, false)))) {
        t.viewCulling = viewCulling;
        return GDO_CULLED;
    }
    // Band 0 means the children themselves, and it stays when lod is off or when the box, the
    // ranges or the camera is missing.
    int k = 0;
    if (lod.getValue() && hasBox && range.getNum() > 0 && t.camera) {
        GMatrixStack* placed = GMatrixStack::Current(t);
        const Matrix inverse = placed ? placed->GetInverse() : Matrix();
        // The eye is brought into the group's coordinates because the kept box is in them; without
        // a matrix on the stack the identity serves.
        const Point3<float> eye = inverse * t.camera->position;
        float d = ((cachedBox.min + cachedBox.max) * 0.5f - eye).Length();
        if (t.distanceScaled)
            d = d * t.distanceScale * inverse.ScaleFactor();  // multiplied, where LOD divides
        k = band(range, d);
    }
    int result;
    if (k == 0) {
        const WalkGrowth growth(t);
        t.level++;
        result = renderChildren(t);
        t.Unwind();
        if (growth.grew(t))
            cachedBoxValid = false;  // something below may grow: measure next frame
    } else {
        // Band 0 has no proxy, so band k takes entry k - 1: band 1 draws the first entry of level.
        SnNode* proxy = level.get1(k - 1);
        result = proxy ? renderProxy(t, proxy) : GDO_CULLED;
    }
    t.viewCulling = viewCulling;
    return result;
}

int SnCullGroup::Do(GBBoxTraversal& t)
{
    BBox3<float> measured;
    collectChildrenBox(t, &measured);
    cachedBox = measured;
    cachedBoxValid = true;
    return 1;
}

int SnCullGroup::Do(GRaySelectTraversal& t)
{
    ensureBox();
    if (!t.CullCheck(cachedBox))
        return GDO_CULLED;
    const WalkGrowth growth(t);
    // The raised level bounds what the sensors push: Unwind removes it, so later siblings are not
    // picked with this group's sensors.
    t.level++;
    if (t.mode == GRaySelectTraversal::PICK_SENSORS)
        ApplyGeometrySensors(t);
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = TraverseChildren(static_cast<GPathTraversal&>(t));
    t.currentPath = here.next;
    t.Unwind();
    if (growth.grew(t))
        cachedBoxValid = false;
    return result;
}
