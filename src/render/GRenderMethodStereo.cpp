#include "render/GRenderMethodStereo.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_TYPE(GRenderMethodStereo, GRenderMethod)

namespace {

// The write mask of an eye's filter colour: a channel is written where the colour has any.
uint32_t MaskOfColour(const float* colour)
{
    return (colour[0] > 0 ? 1u : 0u) | (colour[1] > 0 ? 2u : 0u) | (colour[2] > 0 ? 4u : 0u);
}

}  // namespace

GRenderMethodStereo::GRenderMethodStereo(int stereoMode) : mode(stereoMode) { }

int GRenderMethodStereo::GetNumPathes()
{
    switch (mode) {
    case 0:
    case 12:
    case 22:
    case 29:
        return 1;
    case 16:
    case 25:
        return 8;
    case 17:
    case 18:
    case 19:
    case 20:
    case 26:
        return 5;
    case 21:
        return 9;
    default:
        return 2;
    }
}

int GRenderMethodStereo::SetStereoMode(GRenderState&, int stereoMode)
{
    if (stereoMode != mode)
        masksNeedInit = true;
    mode = stereoMode;
    needsRedraw = true;
    return 1;
}

int GRenderMethodStereo::SetSize(int, int)
{
    needsRedraw = true;
    return 0;
}

float GRenderMethodStereo::SetViewResolution(float r)
{
    SetViewResolution(Point2d<float>(r, r));
    return r;
}

void GRenderMethodStereo::SetViewResolution(const Point2d<float>& r)
{
    viewResolution = r;
    needsRedraw = true;
}

int GRenderMethodStereo::Begin(GglRenderTraversal& t)
{
    if (GglRenderState* rs = t.renderState) {
        rs->GetViewport(windowRect);
        savedColorWriteMask = rs->colorWriteMask;
    }
    return 0;
}

int GRenderMethodStereo::BeginPath(GglRenderTraversal& t, int passIndex)
{
    pass = passIndex;
    eye = mode == 0 ? 0 : (passIndex == 0 ? 1 : 2);
    GglRenderState* rs = t.renderState;
    if (rs && mode == kRedBlue) {
        const float* colour = passIndex == 0 ? leftColor : rightColor;
        rs->SetColorWriteMask(colorFilter ? MaskOfColour(colour) : colorMasks[passIndex & 1]);
        // The second eye is drawn over the first: only the depth buffer starts again.
        if (passIndex > 0)
            rs->Clear(false, true, false, false);
    }
    return 0;
}

int GRenderMethodStereo::SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera)
{
    const GDrawBuffer eyeBuffer = GDrawBuffer(eye);
    t.SetPhysicalCamera(camera, eyeBuffer);
    if (t.renderState)
        t.renderState->SetCamera(camera, eyeBuffer);
    return 0;
}

int GRenderMethodStereo::End(GglRenderTraversal& t)
{
    if (GglRenderState* rs = t.renderState) {
        rs->SetViewport(windowRect);
        rs->SetColorWriteMask(savedColorWriteMask);
    }
    needsRedraw = false;
    return 0;
}
