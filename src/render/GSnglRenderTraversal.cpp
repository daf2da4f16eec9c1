/*
 * Draws what the render walk put off, transparent shapes and layers, and hands camera, time and
 * viewport values to shader programs. Shapes are queued with their depth, clip planes and lights;
 * RenderTransparentElements later sets up blending, has them sorted far to near, optionally merges
 * overlapping ones into face trees, draws them and deletes them. Layers follow a similar path
 * through RenderLayerElements. Both draws start from InvalidateAppearanceCache, so nothing relies
 * on appearance state left by the walk.
 */
#include "render/GSnglRenderTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/GBspFaceTree.h"
#include "render/GBspFaceTreeCollector.h"
#include "render/GCamera.h"
#include "render/GLayerElement.h"
#include "render/GMatrixStack.h"
#include "render/GRenderStateScope.h"
#include "render/GShaderParameters.h"
#include "render/GTransparentElement.h"
#include "render/GglRenderState.h"
#include "render/SnElement.h"

RT_IMPLEMENT_TYPE(GSnglRenderTraversal, GglRenderTraversal)

namespace {

// Quality levels of the transparency grouping.
constexpr int kGroupEveryElement3 = 3, kGroupEveryElement4 = 4, kGroupMarkedOnly = 5;

// Normalised, or unchanged when of length 0.
Point3<float> Unit(const Point3<float>& v)
{
    const float length = v.Length();
    return length != 0 ? v / length : v;
}

// Farther first; a depth that is not a number sorts as nearest, so the order stays strict.
float SortDepth(float depth)
{
    return std::isnan(depth) ? -INFINITY : depth;
}

// Boxes overlap when, on every axis, their centres are at most the sum of their extents / 2.5
// apart: they must reach well into each other.
bool Overlap(const BBox3<float>& a, const BBox3<float>& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    for (int i = 0; i < 3; ++i) {
        const float ca = (a.min[i] + a.max[i]) * 0.5f, cb = (b.min[i] + b.max[i]) * 0.5f;
        // Two boxes 10 wide reach 4 + 4 = 8: with centres 9 apart they do not count as
        // overlapping, although they share a strip 1 wide.
        const float reach = (a.max[i] - a.min[i]) / 2.5f + (b.max[i] - b.min[i]) / 2.5f;
        if (std::fabs(ca - cb) > reach)
            return false;
    }
    return true;
}

}  // namespace

GSnglRenderTraversal::GSnglRenderTraversal() = default;

GSnglRenderTraversal::~GSnglRenderTraversal()
{
    DeleteTransparentElements(0);
    DeleteLayerElements(0);
    FreeLightStack();
}

// Turns texturing, the alpha test and shader programs off in the render state before the base
// class drops its cache, so the next appearance starts from a known state. The two switches are
// sent only when they are on.
void GSnglRenderTraversal::InvalidateAppearanceCache()
{
    if (GglRenderState* rs = renderState) {
        rs->SetMaxTexUnit(0);
        rs->ResetTextureStage();
        const unsigned unit = rs->CurrentUnit();
        if (rs->texturing[unit]) {
            rs->texturing[unit] = false;
            rs->SetTexturing();
        }
        if (rs->alphaTest) {
            rs->alphaTest = false;
            rs->SetAlphaTest();
        }
        rs->SetVertexShaderOff();
        rs->SetFragmentShaderOff();
    }
    GglRenderTraversal::InvalidateAppearanceCache();
}

void GSnglRenderTraversal::InitializeAttributes()
{
    // Without a player the three settings keep the values they had.
    if (player) {
        scopedLighting = player->ScopedLighting();
        transparencyQuality = player->TransparencyQuality();
        collectors = player->TransparencyCollectors();
    }
    if (scopedLighting) {
        SnglLightElement* light = SnglLightElement::NewElement();
        // The slot is the index of the last light defined, so -1 when there is none;
        // SetDefinedLights keeps it in step afterwards.
        light->slot = definedLights - 1;
        Set(light);
    }
    InitializeSnAttributes(*this, 0);
    GglRenderTraversal::InitializeAttributes();
}

void GSnglRenderTraversal::SetDefinedLights(int n)
{
    definedLights = n;
    auto* light = static_cast<SnLightElement*>(GetAttribute(SnLightElement::attrId));
    // The current light attribute may be of another kind, so its type is checked before the cast.
    if (light && light->IsA(SnglLightElement::info))
        static_cast<SnglLightElement*>(light)->slot = n - 1;
}

Point3<float> GSnglRenderTraversal::ViewDirection() const
{
    // A zero direction gives shapes at finite positions the depth 0, and the stable sort then
    // keeps them in the order they were queued.
    if (!physicalCamera)
        return Point3<float>(0, 0, 0);
    return Unit(physicalCamera->target - physicalCamera->position);
}

// Takes ownership of e: it is deleted with the queue unless grouping hands it to a collector.
void GSnglRenderTraversal::AddTransparentElement(GTransparentElement* e)
{
    if (!e)
        return;
    // Distance along the view direction, without subtracting the camera position, which would
    // shift all depths alike. Looking along (0, 0, -1), a centre at z = -10 gets 10 and one at z =
    // -3 gets 3, so the first is drawn first.
    e->depth = ViewDirection().Dot(e->centre);
    if (renderState) {
        e->clipPlanes.resize(32);
        // Room for 32 planes is made before the call that fills them; a mask of 0 means no plane
        // applies, and the array is emptied again.
        e->clipMask = renderState->GetEyeClipPlanes(e->clipPlanes.data(), 32);
        if (!e->clipMask)
            e->clipPlanes.clear();
    }
    if (e->appearance) {
        // Goes from the innermost light outwards and stops at the first entry without a node or of
        // another kind.
        for (auto* light = static_cast<SnLightElement*>(GetAttribute(SnLightElement::attrId));
             light && light->node; light = static_cast<SnLightElement*>(light->previous)) {
            if (!light->IsA(SnglLightElement::info))
                break;
            auto* source = static_cast<SnglLightElement*>(light);
            const int serial = source->serial;
            if (serial < 0)
                continue;
            // The serial is the index into lightSnapshots: serial 4 grows an empty list to 5
            // entries, and the gaps stay null.
            if (int(lightSnapshots.size()) <= serial)
                lightSnapshots.resize(serial + 1, nullptr);
            // The first shape to meet a light copies its node, slot and transformation; later
            // shapes under the same serial share that copy and store only the number.
            if (!lightSnapshots[serial]) {
                SnglLightElement* copy = SnglLightElement::NewElement();
                copy->node = source->node;
                copy->slot = source->slot;
                copy->transformation = source->transformation;
                copy->serial = serial;
                lightSnapshots[serial] = copy;
            }
            e->lights.push_back(serial);
        }
    }
    transparent.push_back(e);
}

void GSnglRenderTraversal::AddTransparentElement(GLayerElement* e)
{
    if (e)
        layerElements.Append(e);
}

int GSnglRenderTraversal::RenderTransparentElements(int first)
{
    if (transparent.empty())
        return -1;
    GglRenderState* rs = renderState;
    if (!rs) {
        const int answer = DoTransparentElements(first);
        DeleteTransparentElements(first);
        return answer;
    }
    // These two are noted without being set here, so that whatever the elements do to them is
    // undone as well.
    GRenderStateScope restore(rs, {GRV_GLOBALALPHA, GRV_MAXLIGHT});
    restore.Set(GRV_BLENDFUNC, GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
    restore.Set(GRV_BLEND, true);
    // With depth writes off, a transparent shape does not hide another one drawn after it.
    restore.Set(GRV_ZWRITE, false);
    const int answer = DoTransparentElements(first);
    restore.Restore();
    DeleteTransparentElements(first);
    return answer;
}

void GSnglRenderTraversal::DeleteTransparentElements(int first)
{
    // A negative first means the whole queue; one past the end deletes nothing.
    first = std::max(first, 0);
    for (std::size_t i = std::size_t(first); i < transparent.size(); ++i)
        delete transparent[i];
    if (std::size_t(first) < transparent.size())
        transparent.resize(std::size_t(first));
}

void GSnglRenderTraversal::FreeLightStack()
{
    for (SnglLightElement* e : lightSnapshots)
        if (e)
            e->FreeInstance();
    lightSnapshots.clear();
}

void GSnglRenderTraversal::DrawTransparentElement(GTransparentElement* e, int& answer)
{
    answer = e->Do(*this);
}

// Moves shapes that overlap out of `transparent` into collectors, one collector per group, and
// answers whether there was any group. Shapes left over keep their sorted order and are drawn one
// by one.
bool GSnglRenderTraversal::GroupTransparentElements(int first)
{
    const int quality = transparencyQuality;
    const bool everyElement = quality == kGroupEveryElement3 || quality == kGroupEveryElement4 ||
        quality == kGroupMarkedOnly;
    auto takesPart = [quality](GTransparentElement* e) {
        GFaceRole* g = e->GroupableGeometry();
        // Face trees draw without clip planes: clipped shapes are drawn one by one.
        return g && e->clipMask == 0 &&
            (quality != kGroupMarkedOnly || g->getTransparentQuality() >= 1);
    };
    int g = 0;
    bool grouped = false;
    // The collector of group g. Collectors already in the list are used again, and a new one is
    // added only when the list is too short.
    auto collector = [&]() {
        if (int(collectors->items.size()) <= g)
            collectors->items.push_back(new GBspFaceTreeCollector);
        return collectors->items[std::size_t(g)];
    };
    const Point3<float> direction = ViewDirection();

    std::size_t i = std::size_t(first);
    while (i < transparent.size()) {
        GTransparentElement* a = transparent[i];
        if (!takesPart(a)) {
            ++i;
            continue;
        }
        bool inCollector = false;
        // At these levels even a shape that overlaps nothing becomes a group; at other levels a
        // shape needs a partner.
        if (everyElement) {
            collector()->Add(a);
            inCollector = true;
        }
        for (std::size_t j = i + 1; j < transparent.size();) {
            GTransparentElement* b = transparent[j];
            if (Overlap(a->worldBox, b->worldBox) && takesPart(b)) {
                // The box of a grows with each partner, so later shapes are tested against the
                // whole group so far. Shapes passed over earlier are not tested again in this
                // round.
                a->worldBox.Extend(b->worldBox.min);
                a->worldBox.Extend(b->worldBox.max);
                a->centre = a->worldBox.min + (a->worldBox.max - a->worldBox.min) * 0.5f;
                // j stays put, because the next shape slides into the freed place.
                transparent.erase(transparent.begin() + std::ptrdiff_t(j));
                // Last: a duplicate of a shape gathered already is deleted here.
                GBspFaceTreeCollector* c = collector();
                c->Add(a);
                c->Add(b);
                inCollector = true;
            } else {
                ++j;
            }
        }
        if (inCollector) {
            // Index i still names a, since only shapes behind it were erased. It does not advance
            // either: the next shape now stands there.
            transparent.erase(transparent.begin() + std::ptrdiff_t(i));
            collector()->CompareArrays(*this, direction);
            // Moves collector() on to the next group, so it has to follow the last use of this
            // one.
            ++g;
            grouped = true;
        } else {
            ++i;
        }
    }
    // DoTransparentElements goes through the whole list, so collectors beyond the g filled now
    // must not stay in it.
    collectors->Truncate(g);
    return grouped;
}

int GSnglRenderTraversal::DoTransparentElements(int first)
{
    InvalidateAppearanceCache();
    first = std::max(first, 0);
    if (std::size_t(first) >= transparent.size())
        return 0;
    const int32_t savedDeferral = transparencyDeferral;
    transparencyDeferral = 0;

    // Depths 3, 10, 7 are drawn as 10, 7, 3. Sorting comes before grouping, which only erases and
    // so keeps the order.
    std::stable_sort(transparent.begin() + first, transparent.end(),
                     [](const GTransparentElement* a, const GTransparentElement* b) {
                         return SortDepth(a->depth) > SortDepth(b->depth);
                     });

    bool grouped = false;
    if (transparencyQuality > 0 && collectors)
        grouped = GroupTransparentElements(first);

    // Ends as the answer of the last shape drawn on its own; face trees do not change it, so it
    // stays 0 when every shape was grouped.
    int answer = 0;
    std::size_t k = std::size_t(first);
    if (grouped) {
        // A copy of the pointers is sorted; the collectors stay owned by, and in the order of, the
        // original list.
        std::vector<GBspFaceTreeCollector*> order = collectors->items;
        std::stable_sort(order.begin(), order.end(),
                         [](const GBspFaceTreeCollector* a, const GBspFaceTreeCollector* b) {
                             return SortDepth(a->depth) > SortDepth(b->depth);
                         });
        const Point3<float> eyePoint = physicalCamera ? physicalCamera->position : eye;
        for (GBspFaceTreeCollector* c : order) {
            // Merges two lists sorted far to near: shapes at 10 and 4 with a group at 7 are drawn
            // as 10, group, 4. At equal depth the group goes first.
            while (k < transparent.size() && transparent[k]->depth > c->depth)
                DrawTransparentElement(transparent[k++], answer);
            if (c->tree) {
                // Raises the level for the tree's drawing; Unwind is its counterpart and must
                // follow.
                level++;
                c->tree->Draw(*this, &eyePoint, true);
                Unwind();
            }
        }
    }
    // Draws the shapes not farther than the last group, or all of them when nothing was grouped.
    while (k < transparent.size())
        DrawTransparentElement(transparent[k++], answer);

    transparencyDeferral = savedDeferral;
    return answer;
}

int GSnglRenderTraversal::RenderLayerElements(int first)
{
    if (layerElements.getLength() == 0)
        return -1;
    const int answer = DoLayerElements(first);
    DeleteLayerElements(first);
    return answer;
}

int GSnglRenderTraversal::DoLayerElements(int first)
{
    first = SortLayerElements(first);
    const int32_t savedMode = layerMode;
    const GRectInt savedViewport = viewport;
    InvalidateAppearanceCache();
    int answer = 0;
    // A layer drawn here is one level deeper than the walk that queued it: layers queued inside
    // themselves end at the depth limit like any other nesting.
    for (int i = first; i < layerElements.getLength() && nodeDepth < nodeDepthLimit; ++i) {
        GLayerElement* e = layerElements[i];
        // Set anew for each layer, because drawing the one before may have changed mode or
        // viewport; the walk's own values return after the loop.
        layerMode = 2;
        viewport = e->viewport;
        ++nodeDepth;
        answer = e->Do(*this);
        --nodeDepth;
    }
    viewport = savedViewport;
    layerMode = savedMode;
    return answer;
}

// Hands the value named by code to the target and passes on the target's answer. Without a camera,
// a player or a render state, the values that depend on it are handed over as zeros.
int GSnglRenderTraversal::SetStateParameter(GShaderStateParameter code, unsigned long handle,
                                            GShaderParameters* target)
{
    if (code < 0 || code > GSSP_RENDER_PATH_COUNT)
        return int(code) - GSSP_CAMERA_POSITION;
    if (!target || code <= GSSP_MATRIX_LAST)
        return 0;  // no state matrices in this render state: nothing is handed over
    const GCamera* c = physicalCamera;
    const Point3<float> position = c ? c->position : Point3<float>(),
                        target3 = c ? c->target : Point3<float>(), up = c ? c->up : Point3<float>();
    switch (code) {
    case GSSP_CAMERA_POSITION:
        return target->SetParameter(handle, position);
    case GSSP_CAMERA_TARGET:
        return target->SetParameter(handle, target3);
    case GSSP_CAMERA_UP:
        return target->SetParameter(handle, up);
    case GSSP_VIEW_DIRECTION:
        // Unit leaves the direction zero when target and position coincide, instead of dividing by
        // 0.
        return target->SetParameter(handle, Unit(target3 - position));
    case GSSP_CAMERA_RIGHT:
        // Up crossed with the backward direction: up (0, 1, 0) and a camera looking along (0, 0,
        // -1) give backward (0, 0, 1) and right (1, 0, 0).
        return target->SetParameter(handle, Unit(up.Cross(Unit(position - target3))));
    case GSSP_FIELD_OF_VIEW:
        return target->SetParameter(handle, c ? float(c->GetFovY()) : 0.0f);
    case GSSP_NEAR_FAR:
        // Near goes in x and far in y; z is unused and stays 0.
        return target->SetParameter(
            handle, Point3<float>(c ? float(c->zNear) : 0.0f, c ? float(c->zFar) : 0.0f, 0.0f));
    case GSSP_LOCAL_EYE: {
        GMatrixStack* m = GMatrixStack::Current(*this);
        return target->SetParameter(handle, m ? m->GetLocalEye(*this) : eye);
    }
    case GSSP_VIEWPORT_SIZE: {
        // The size comes from the render state's viewport, not from the traversal's own field.
        const GRectInt r = renderState ? renderState->viewport : GRectInt();
        return target->SetParameter(handle, Point2d<float>(float(r.width), float(r.height)));
    }
    case GSSP_WORLD_TIME:
        return target->SetParameter(handle, player ? float(player->getTime()) : 0.0f);
    case GSSP_FRAME_DURATION:
        return target->SetParameter(handle, frameDuration);
    case GSSP_RANDOM:
        // Scales by 2 to the power -31, so a rand() of 1073741824 gives 0.5.
        return target->SetParameter(handle, float(std::rand() * (1.0 / 2147483648.0)));
    case GSSP_RENDER_PATH:
        return target->SetParameter(handle, int(renderPathIndex));
    case GSSP_RENDER_PATH_COUNT:
        return target->SetParameter(handle, int(renderPathCount));
    default:
        return 0;
    }
}
