/*
 * Draws or picks a layer's sub-scene inside its rectangle by swapping the walk's viewport, cameras
 * and model matrix for the layer's own and putting them back afterwards. The walk's layerMode
 * decides whether renderLayer and pickLayer queue the layer or enter it at once. Both record
 * lastParent and lastRect and leave layerCamera set up, which ComputeWorldRay later uses for
 * drags. State changed on the way in has to be restored before returning, because the walk goes on
 * with the layer's siblings.
 */
#include "nodes/layers/SnLayerPasses.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/GRaySelectTraversal.h"
#include "render/GLayerElement.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GRenderStateScope.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnNode.h"
#include "view/SnBackgroundNode.h"
#include "view/SnFog.h"

namespace {

// One attribute level deeper, with the identity as the model matrix: transforms above a layer
// do not reach inside it.
void openIdentityLevel(GTraversal& t)
{
    t.level++;
    GMatrixStack::PushIdentity(t);
}

template <class Kind> Kind* evalAs(SnNode* node)
{
    // The type is tested on the node that Eval answers, not on the one stored, so a null or an
    // unsuitable result both give null.
    SnNode* n = node ? node->Eval(true) : nullptr;
    return n && n->IsA(Kind::info) ? static_cast<Kind*>(n) : nullptr;
}

}  // namespace

int SnLayerPasses::ClipRect(const GRectInt& p, GRectInt& r)
{
    // Rectangles that merely touch count as apart, and r is then left unchanged.
    if (r.x + r.width <= p.x || r.x >= p.x + p.width || r.y + r.height <= p.y ||
        r.y >= p.y + p.height)
        return GDO_CULLED;
    // The far edges are taken before r.x and r.y move. In a parent 0, 0, 100 by 100, a rectangle
    // at -20, 10 of 50 by 200 has edges 30 and 100 and becomes 0, 10, 30 by 90.
    const int right = std::min(r.x + r.width, p.x + p.width);
    const int top = std::min(r.y + r.height, p.y + p.height);
    r.x = std::max(r.x, p.x);
    r.y = std::max(r.y, p.y);
    r.width = right - r.x;
    r.height = top - r.y;
    return 0;
}

bool SnLayerPasses::Contains(const GRectInt& r, int x, int y)
{
    // The far edges are excluded, so a pixel on the border of two adjoining rectangles belongs to
    // one of them.
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

int SnLayerPasses::renderLayer(GglRenderTraversal& t)
{
    if (!t.physicalCamera || !t.renderState)
        return 0;
    GRectInt parent;
    t.renderState->GetViewport(parent);
    const bool pixelMetric = t.physicalCamera->pixelViewport;
    // In mode 2 the rectangle is already in t.viewport, so it is neither computed nor clipped
    // again.
    if (t.layerMode == 2)
        return renderInside(t, parent, t.viewport);
    GRectInt r = layerRect(parent, pixelMetric);
    if (ClipRect(parent, r) < 0)
        return t.layerMode == 1 ? GDO_DEFERRED : GDO_CULLED;
    if (t.layerMode == 1) {
        // The current queue length goes in as the element's sequence number beside its key. Other
        // kinds of render walk queue nothing but still answer deferred.
        if (auto* queue = dynamic_cast<GSnglRenderTraversal*>(&t))
            queue->AddTransparentElement(
                new GLayerElement(layerSelf(), layerKey(), queue->GetNumLayerElements(), r));
        return GDO_DEFERRED;
    }
    return renderInside(t, parent, r);
}

int SnLayerPasses::renderInside(GglRenderTraversal& t, const GRectInt& parent, const GRectInt& r)
{
    GglRenderState* rs = t.renderState;
    const GRectInt savedViewport = t.viewport;
    GCamera* const savedCamera = t.camera;
    GCamera* const savedPhysical = t.physicalCamera;
    const GDrawBuffer buffer = t.drawBuffer;
    const bool pixelMetric = savedPhysical->pixelViewport;
    rs->SetViewport(r);
    t.viewport = r;
    lastParent = parent;
    lastRect = r;
    openIdentityLevel(t);

    setUpCamera(t, r, pixelMetric, true);
    layerCamera.UpdateViewProjectionMatrix();
    auto* background = evalAs<SnBackgroundNode>(layerBackground());
    // Kept because the background may replace the clear colour; it is put back at the end.
    const RGBAColor clearColor = rs->backgroundColor;
    if (background)
        background->Apply(t, true);
    const bool flat = flatLayer();
    // The first flag needs a background that does not fill the view itself, so a layer without one
    // leaves earlier pixels standing. The second is off for flat layers, which do not test depth.
    rs->Clear(background && !background->fillsView, !flat, false, false);
    t.SetCamera(&layerCamera);
    t.SetPhysicalCamera(&layerCamera, buffer);
    rs->SetCamera(&layerCamera, buffer);
    // The background is applied twice: before the clear, and here once the layer camera is in
    // force.
    if (background)
        background->Apply(t, false);

    GRenderStateScope restore(rs, {GRV_FOG});
    const int32_t fogBefore = t.currentFog;
    // The world's fog is sent only when it changes: the layer's colour and range go back too.
    const GglRenderState::FogSettings fogSettings = rs->GetFogSettings();
    if (auto* fog = evalAs<SnFog>(layerFog()); fog && !flat)
        fog->Apply(t);
    else
        restore.Set(GRV_FOG, false);
    if (flat) {
        restore.Save({GRV_ZFUNC});
        restore.Set(GRV_ZWRITE, false);
        restore.Set(GRV_ZENABLE, false);
    }

    const int32_t savedMode = t.layerMode;
    const int32_t deferral = t.transparencyDeferral;
    // These lengths mark where this layer's own entries begin, so the calls below start there and
    // leave alone what outer levels queued.
    const int layers = t.layerElements.getLength(), transparent = t.GetNumTransparentElements();
    // Layers among the children of a flat layer are drawn in place, keeping child order; otherwise
    // they queue until the children and their transparent parts are done.
    t.layerMode = flat ? 0 : 1;
    if (flat)
        t.transparencyDeferral = 0;
    t.layerNesting++;
    const int result = renderChildren(t);
    t.layerNesting--;
    t.transparencyDeferral = deferral;
    t.RenderTransparentElements(transparent);
    t.RenderLayerElements(layers);
    // The layer's own further layers are queued in a second round and drawn from ownLayers on, so
    // they land over those found among the children.
    t.layerMode = 1;
    const int ownLayers = t.layerElements.getLength();
    renderLayerChildren(t);
    t.layerMode = 0;
    t.RenderLayerElements(ownLayers);
    t.layerMode = savedMode;

    restore.Restore();
    rs->RestoreFogSettings(fogSettings);
    t.currentFog = fogBefore;
    if (background)
        rs->SetBackgroundColor(clearColor);
    // The two viewports are restored from different values: in mode 2 t.viewport came in as the
    // layer's rectangle while the render state still held the parent's.
    rs->SetViewport(parent);
    t.viewport = savedViewport;
    t.SetCamera(savedCamera);
    t.SetPhysicalCamera(savedPhysical, buffer);
    rs->SetCamera(savedPhysical, buffer);
    t.Unwind();
    return result;
}

void SnLayerPasses::rayThrough(const Point3<float>& pixel, const GRectInt& r, RayRange3<float>& ray)
{
    // Dividing by width - 1 puts the first pixel at 0 and the last at 1: with r.x 50 and width
    // 101, pixel 150 gives 100 / 100 = 1.
    const float u = (pixel.x - float(r.x)) / float(r.width - 1);
    const float v = (pixel.y - float(r.y)) / float(r.height - 1);
    layerCamera.UpdateViewProjectionMatrix();
    Point3<float> nearPoint, farPoint;
    layerCamera.ComputeWorldRay(u, v, nearPoint, farPoint, 0, 1);
    ray.Set(nearPoint, farPoint);
}

int SnLayerPasses::ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray)
{
    // Maps -1..1 onto the parent's pixels: with x 100 and width 400, 0.5 becomes 100 + 0.75 * 400
    // = 400.
    const Point3<float> pixel(float(lastParent.x) + (point.x + 1) / 2 * float(lastParent.width),
                              float(lastParent.y) + (point.y + 1) / 2 * float(lastParent.height),
                              0);
    rayThrough(pixel, lastRect, ray);
    return 1;
}

int SnLayerPasses::pickLayer(GRaySelectTraversal& t)
{
    if (t.mode != GRaySelectTraversal::PICK_SENSORS)
        return 0;
    const GRectInt parent = t.viewport;
    const bool pixelMetric = t.physicalCamera && t.physicalCamera->pixelViewport;
    const int px = int(t.pickPoint.x), py = int(t.pickPoint.y);
    GRectInt r;
    if (t.layerMode == 1) {
        r = layerRect(parent, pixelMetric);
        if (ClipRect(parent, r) == 0)
            t.AddLayerElement(
                new GLayerElement(layerSelf(), layerKey(), t.layerElements.getLength(), r));
        return GDO_DEFERRED;
    }
    if (t.layerMode == 2) {
        r = t.viewport;
    } else {
        r = layerRect(parent, pixelMetric);
        GRectInt clipped = r;
        if (ClipRect(parent, clipped) < 0)
            return 0;
    }
    if (!Contains(r, px, py))
        return GDO_CULLED;

    // The path element lives on this stack frame, so currentPath must be set back before the
    // method returns.
    GPathElement here(layerSelf(), t.currentPath);
    t.currentPath = &here;
    openIdentityLevel(t);
    const RayRange3<float> savedRay = t.ray;
    GCamera* const savedCamera = t.camera;
    GCamera* const savedPhysical = t.physicalCamera;
    const bool savedLastHitWins = t.lastHitWins;
    t.viewport = r;
    lastParent = parent;
    lastRect = r;
    int result = 0;
    // rayThrough divides by width - 1 and height - 1, so a thinner rectangle is not picked and
    // existing hits stay.
    if (r.width >= 2 && r.height >= 2) {
        setUpCamera(t, r, pixelMetric, false);
        layerCamera.UpdateViewProjectionMatrix();
        t.SetCamera(&layerCamera);
        t.SetPhysicalCamera(&layerCamera, t.drawBuffer);
        t.lastHitWins = layerCamera.orthographic;
        rayThrough(t.pickPoint, r, t.ray);

        // A layer with a background hides what lies behind it; without one, the hits behind
        // stand unless something inside is hit.
        std::vector<GHitInfo> behind;
        if (layerBackground())
            t.FlushHits();
        else
            behind.swap(t.hits);
        result = pickChildren(t);
        // With a background, behind is empty and the swap brings nothing back.
        if (t.hits.empty()) {
            t.hits.swap(behind);
        } else {
            for (GHitInfo& hit : t.hits)
                if (!hit.layer) {
                    hit.layer = layerSelf();
                    hit.viewport[0] = r.x;
                    hit.viewport[1] = r.y;
                    hit.viewport[2] = r.width;
                    hit.viewport[3] = r.height;
                }
        }
        // This runs after the stamping, so hits added here are not marked with this layer, and its
        // answer does not change the result.
        pickLayerChildren(t);
        t.SetCamera(savedCamera);
        if (savedPhysical)
            t.SetPhysicalCamera(savedPhysical, t.drawBuffer);
        t.lastHitWins = savedLastHitWins;
    }
    t.viewport = parent;
    t.ray = savedRay;
    t.Unwind();
    t.currentPath = here.next;
    return result;
}
