#include "nodes/targets/GTargetPass.h"

#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

#include <algorithm>
#include <iterator>

GTargetPass::GTargetPass(GglRenderTraversal& traversal) : t(traversal), rs(traversal.renderState)
{
    if (rs) {
        rs->GetViewport(viewport);
        saved.Save(*rs, {GRV_ZWRITE, GRV_ZENABLE, GRV_ZFUNC, GRV_BLEND, GRV_FOG, GRV_LIGHTING});
        clearColour = rs->backgroundColor;
        colourMask = rs->colorWriteMask;
        std::copy(std::begin(rs->colorFactors), std::end(rs->colorFactors), colourFactors);
        fog = rs->GetFogSettings();
    }
    facesFilled = t.facesFilled;
    camera = t.camera;
    physicalCamera = t.physicalCamera;
    drawBuffer = t.drawBuffer;
    lodViewer = t.lodViewer;
    shape = t.currentShape;
    appearance = t.currentAppearance;
}

void GTargetPass::Begin(int width, int height, bool identity, Into into)
{
    begun = true;
    t.facesFilled = true;
    if (rs && into == Into::target) {
        // A picture drawn in one stereo eye is shown in both.
        wholeColours = true;
        rs->SetColorWriteMask(15);
        std::fill(std::begin(rs->colorFactors), std::end(rs->colorFactors), RGBAColor(1, 1, 1, 1));
        t.InvalidateAppearanceCache();
    }
    if (rs) {
        rs->SetViewportAbs(0, 0, width, height);
        SetRenderValue(*rs, GRV_ZWRITE, true);
        SetRenderValue(*rs, GRV_ZENABLE, true);
        rs->SetDepthFunc(GCMP_LESS);
        SetRenderValue(*rs, GRV_BLEND, false);
    }
    t.level++;
    if (identity)
        GMatrixStack::PushIdentity(t);
    transparentStart = t.GetNumTransparentElements();
    layerStart = t.layerElements.getLength();
}

void GTargetPass::SetCamera(GCamera& c)
{
    c.OnChanged();
    if (rs)
        rs->SetCamera(&c, GDB_BACK);
    t.SetCamera(&c);
    t.SetPhysicalCamera(&c, GDB_BACK);
}

void GTargetPass::End()
{
    if (!begun)
        return;
    begun = false;
    t.RenderTransparentElements(transparentStart);
    t.RenderLayerElements(layerStart);
    // The camera first: setting it loads the view alone, and the frame's matrix goes on it. The
    // eye's buffer comes back with it: a stereo eye draws the rest of its pass from its side.
    if (physicalCamera) {
        t.SetCamera(camera);
        if (rs)
            rs->SetCamera(physicalCamera, drawBuffer);
        t.SetPhysicalCamera(physicalCamera, drawBuffer);
    }
    t.Unwind();
    GMatrixStack::Reload(t);
    t.facesFilled = facesFilled;
    t.lodViewer = lodViewer;
    t.currentShape = shape;
    t.currentAppearance = appearance;
    // Whatever the pass applied is no longer what the frame's next shape finds.
    t.InvalidateAppearanceCache();
    if (!rs)
        return;
    if (wholeColours) {
        wholeColours = false;
        rs->SetColorWriteMask(colourMask);
        std::copy(std::begin(colourFactors), std::end(colourFactors), rs->colorFactors);
    }
    rs->RestoreFogSettings(fog);
    saved.Restore(*rs);
    rs->SetBackgroundColor(clearColour);
    rs->SetViewportAbs(viewport.x, viewport.y, viewport.width, viewport.height);
}
