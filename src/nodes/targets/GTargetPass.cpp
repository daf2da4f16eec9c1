#include "nodes/targets/GTargetPass.h"

#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

GTargetPass::GTargetPass(GglRenderTraversal& traversal) : t(traversal), rs(traversal.renderState)
{
    if (rs) {
        rs->GetViewport(viewport);
        depthWrite = rs->depthWrite;
        depthTest = rs->depthTest;
        depthFunc = rs->depthFunc;
        blend = rs->blend;
        fogOn = rs->fogOn;
        lighting = rs->lighting;
        clearColour = rs->backgroundColor;
    } else {
        depthWrite = depthTest = blend = fogOn = lighting = false;
        depthFunc = GCMP_LESS;
    }
    facesFilled = t.facesFilled;
    camera = t.camera;
    physicalCamera = t.physicalCamera;
    lodViewer = t.lodViewer;
    shape = t.currentShape;
    appearance = t.currentAppearance;
}

void GTargetPass::Begin(int width, int height, bool identity)
{
    begun = true;
    t.facesFilled = true;
    if (rs) {
        rs->SetViewportAbs(0, 0, width, height);
        if (!rs->depthWrite) {
            rs->depthWrite = true;
            rs->SetZWrite();
        }
        if (!rs->depthTest) {
            rs->depthTest = true;
            rs->SetZBuffer();
        }
        rs->SetDepthFunc(GCMP_LESS);
        if (rs->blend) {
            rs->blend = false;
            rs->SetBlend();
        }
    }
    t.level++;
    if (identity)
        GMatrixStack::Push(t, Matrix());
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
    t.Unwind();
    t.facesFilled = facesFilled;
    t.lodViewer = lodViewer;
    if (physicalCamera) {
        t.SetCamera(camera);
        if (rs)
            rs->SetCamera(physicalCamera, t.drawBuffer);
        t.SetPhysicalCamera(physicalCamera, t.drawBuffer);
    }
    t.currentShape = shape;
    t.currentAppearance = appearance;
    // Whatever the pass applied is no longer what the frame's next shape finds.
    t.InvalidateAppearanceCache();
    if (!rs)
        return;
    if (rs->depthWrite != depthWrite) {
        rs->depthWrite = depthWrite;
        rs->SetZWrite();
    }
    if (rs->depthTest != depthTest) {
        rs->depthTest = depthTest;
        rs->SetZBuffer();
    }
    rs->SetDepthFunc(depthFunc);
    if (rs->blend != blend) {
        rs->blend = blend;
        rs->SetBlend();
    }
    if (rs->fogOn != fogOn) {
        rs->fogOn = fogOn;
        rs->SetFogEnable();
    }
    if (rs->lighting != lighting) {
        rs->lighting = lighting;
        rs->SetLighting();
    }
    rs->SetBackgroundColor(clearColour);
    rs->SetViewportAbs(viewport.x, viewport.y, viewport.width, viewport.height);
}
