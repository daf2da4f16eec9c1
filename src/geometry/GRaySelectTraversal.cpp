/*
 * Carries one world ray through the scene. Boxes are tested in the current node's frame, a hit is
 * measured back along the world ray, and AppendHit decides whether it is kept. With nearestOnly a
 * kept hit sets ray.tMax, and as LocalRay starts from ray at each call, the next box test already
 * uses the new range. Matrix, sensors and Inline come from the attribute elements of the walk, so
 * InitializeAttributes has to run first. Layers queued on the way are tested afterwards in sorted
 * order.
 */
#include "geometry/GRaySelectTraversal.h"

#include <algorithm>

#include "base/math/Culling.h"
#include "geometry/RayIntersect.h"
#include "render/GLayerElement.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/SnElement.h"
#include "scenegraph/SnSFVec.h"

RT_IMPLEMENT_TYPE(GRaySelectTraversal, GPathTraversal)

GRaySelectTraversal::GRaySelectTraversal() = default;

int GRaySelectTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : -1;
}

void GRaySelectTraversal::InitializeAttributes()
{
    GPathTraversal::InitializeAttributes();
    Set(SnWWWAnchorElement::NewElement());
    Set(SnWWWInlineElement::NewElement());
}

const Matrix& GRaySelectTraversal::CurrentMatrix()
{
    // Static because a reference is answered; without a matrix element the current frame is the
    // world.
    static const Matrix identity;
    const GMatrixStack* m = GMatrixStack::Current(*this);
    return m ? m->transformation : identity;
}

const Matrix& GRaySelectTraversal::CurrentMatrixInverse()
{
    static const Matrix identity;
    GMatrixStack* m = GMatrixStack::Current(*this);
    return m ? m->GetInverse() : identity;
}

Point3<float> GRaySelectTraversal::LocalEye()
{
    GMatrixStack* m = GMatrixStack::Current(*this);
    return m ? m->GetLocalEye(*this) : eye;
}

RayRange3<float> GRaySelectTraversal::LocalRay()
{
    RayRange3<float> local = ray;
    GMatrixStack* m = GMatrixStack::Current(*this);
    if (!m || m->transformation.kind == MK_IDENTITY)
        return local;
    const Matrix& inverse = m->GetInverse();
    local.origin = inverse * ray.origin;
    local.direction = RotateOnly(inverse, ray.direction);
    // Under a scale of 2 the inverse halves a unit direction: length is 0.5, and a tMax of 10
    // becomes 5 local units. A zero length is not divided by.
    const float length = local.direction.Length();
    if (length > 0) {
        local.direction /= length;
        local.tMin *= length;
        local.tMax *= length;
    }
    // The direction has turned, so the axis taken from it must be found again.
    local.SetDominantAxis();
    return local;
}

bool GRaySelectTraversal::CullCheck(const SnSFVec3f& center, const SnSFVec3f& size)
{
    const Point3<float>& s = size.getValue();
    // Written as a negation so that a NaN size also counts as no declared box.
    if (!(s.x > 0))
        return true;
    if (mode == PICK_UNCULLED)
        return true;
    // The size is a full extent: centre 1 and size 4 in x span -1 to 3.
    const Point3<float> half = s * 0.5f;
    return CullCheck(BBox3<float>(center.getValue() - half, center.getValue() + half));
}

bool GRaySelectTraversal::CullCheck(const BBox3<float>& box)
{
    if (box.IsEmpty())
        return true;
    // The collision modes move a volume instead of a ray; with no volume set, nothing is culled.
    if (mode > PICK_UNCULLED)
        return !collisionVolume || !BoxBoxOutside(*collisionVolume, CurrentMatrix(), box);
    const RayRange3<float> local = LocalRay();
    float tNear, tFar;
    // The entry point must lie within the range: once a hit at 5 is kept, a box entered at 7 is
    // culled.
    return IntersectRayBox(local.origin, local.direction, box.min, box.max, tNear, tFar, local.tMin,
                           local.tMax) &&
        tNear >= local.tMin && tNear <= local.tMax;
}

int GRaySelectTraversal::CheckForHitByBox(GNode* node, const BBox3<float>& box, GHitInfo& hit,
                                          RayRange3<float>& local)
{
    // Set even when the box is missed, whereas hit is only written on a hit.
    local = LocalRay();
    float tNear, tFar;
    if (!IntersectRayBox(local.origin, local.direction, box.min, box.max, tNear, tFar, local.tMin,
                         local.tMax) ||
        tNear < local.tMin || tNear > local.tMax)
        return 0;
    hit.node = node;
    hit.bbox = box;
    hit.matrix = CurrentMatrix();
    hit.localPoint = local.At(tNear);
    hit.worldPoint = hit.matrix * hit.localPoint;
    // Measured on the world ray rather than as tNear, so that hits from frames of different scale
    // can be compared.
    hit.distance = ray.ParameterOf(hit.worldPoint);
    return 1;
}

int GRaySelectTraversal::CheckForHitByBox(GNode* node, const BBox3<float>& box)
{
    GHitInfo hit;
    RayRange3<float> local;
    if (CheckForHitByBox(node, box, hit, local) <= 0)
        return 0;
    return AppendHit(hit, true, false);
}

int GRaySelectTraversal::AppendHit(GHitInfo& hit, bool fill, bool orEqual)
{
    // With nearestOnly the list holds at most one record; otherwise it grows with each hit and the
    // ray keeps its range.
    if (hits.empty() || !nearestOnly) {
        if (fill)
            FillHitInfo(hit);
        if (nearestOnly)
            ray.tMax = hit.distance;
        hits.push_back(hit);
        return 1;
    }
    // With 5 kept, another hit at 5 is refused, but replaces it when orEqual or lastHitWins is
    // set.
    GHitInfo& kept = hits.front();
    // Of equally near hits the first one found stays, unless the last one wins.
    if (!lastHitWins && (orEqual ? kept.distance < hit.distance : kept.distance <= hit.distance))
        return 0;
    // Has to happen during the walk, while the path and the attribute elements still describe the
    // node that was hit.
    if (fill)
        FillHitInfo(hit);
    // Follows the hit now kept, which under lastHitWins may be farther than the one before.
    ray.tMax = hit.distance;
    kept = hit;
    return 1;
}

void GRaySelectTraversal::FillHitInfo(GHitInfo& hit)
{
    if (recordPath)
        hit.path.SetByList(currentPath);
    if (auto* anchor = static_cast<SnWWWAnchorElement*>(GetAttribute(SnWWWAnchorElement::attrId));
        anchor && anchor->level > 0) {
        // Only the elements the innermost group pushed: outer groups' sensors are hidden.
        hit.sensors.clear();
        // The newest element gives the level, and the loop stops at the first other one: levels 2,
        // 2, 1 from the newest back yield two sensors.
        const int32_t innermost = anchor->level;
        for (auto* e = anchor; e && e->level == innermost;
             e = static_cast<SnWWWAnchorElement*>(e->previous))
            if (e->node)
                hit.sensors.push_back(e->node);
    }
    if (hitDetails)
        if (SnWWWInlineElement* inlined = SnWWWInlineElement::Current(*this);
            inlined && inlined->node)
            hit.inlineNode = inlined->node;
}

GHitInfo* GRaySelectTraversal::GetHit()
{
    GHitInfo* nearest = nullptr;
    for (GHitInfo& hit : hits)
        if (!nearest || hit.distance < nearest->distance)
            nearest = &hit;
    return nearest;
}

void GRaySelectTraversal::AddLayerElement(GLayerElement* e)
{
    if (e)
        layerElements.Append(e);
}

int GRaySelectTraversal::RaySelectLayerElements(int first)
{
    if (layerElements.getLength() == 0)
        return -1;
    const int answer = DoLayerElements(first);
    // Comes after the tests, which still read the elements.
    DeleteLayerElements(first);
    return answer;
}

int GRaySelectTraversal::DoLayerElements(int first)
{
    first = SortLayerElements(first);
    // Each element overwrites the mode and the viewport, so the caller's values are put back after
    // the loop.
    const int32_t savedMode = layerMode;
    const GRectInt savedViewport = viewport;
    int answer = 0;
    for (int i = first; i < layerElements.getLength(); ++i) {
        GLayerElement* e = layerElements[i];
        layerMode = 2;
        viewport = e->viewport;
        answer = e->Do(*this);
    }
    viewport = savedViewport;
    layerMode = savedMode;
    return answer;
}
