/*
 * Gives the defaults that a device's render state inherits where it does not override them. Render
 * operations and scissor calls do nothing and report 0, while the convenience overloads unpack a
 * rectangle or add the stored winding and forward to the virtual calls a device implements. Global
 * alpha and the window size are stored here, and one name table serves both render mode lookups.
 */
#include "render/GRenderState.h"

#include <cstring>

namespace {

struct ModeName {
    int mode;
    const char* name;
};

// Capitalised names first, then the lower-case spellings; ended by a pair without a name.
const ModeName GL_RenderModesS[] = {
    {GRM_INVALID, "<Invalid>"},
    {GRM_VERTICES, "Vertices"},
    {GRM_BOUNDINGBOXES, "BoundingBoxes"},
    {GRM_WIREFRAME, "Wireframe"},
    {GRM_SOLID, "Solid"},
    {GRM_NONLIGHTED, "NonLighted"},
    {GRM_FLAT, "Flat"},
    {GRM_GOURAUD, "Gouraud"},
    {GRM_TRANSPARENT, "Transparent"},
    {GRM_HIDDENLINE, "HiddenLine"},
    {GRM_SILHOUETTE, "Silhouette"},
    {GRM_VERTICES, "vertices"},
    {GRM_BOUNDINGBOXES, "boundingboxes"},
    {GRM_WIREFRAME, "wireframe"},
    {GRM_SOLID, "solid"},
    {GRM_NONLIGHTED, "nonlighted"},
    {GRM_FLAT, "flat"},
    {GRM_GOURAUD, "gouraud"},
    {GRM_TRANSPARENT, "transparent"},
    {GRM_HIDDENLINE, "hiddenline"},
    {GRM_SILHOUETTE, "silhouette"},
    {0, nullptr},
};

}  // namespace

GRenderState::~GRenderState() = default;

int GRenderState::SetRenderOp(GRenderOp, int)
{
    return 0;
}
int GRenderState::GetRenderOp(GRenderOp, int&)
{
    return 0;
}
int GRenderState::SetRenderOp(GRenderOp, const float*)
{
    return 0;
}
int GRenderState::GetRenderOp(GRenderOp, float*)
{
    return 0;
}
int GRenderState::GetAvailableTextureMemory()
{
    return -1;
}

int GRenderState::SetBackfaceCulling(bool cull)
{
    return SetCulling(cull, frontClockwise);
}

int GRenderState::SetViewport(const GRectInt& r)
{
    return SetViewport(r.x, r.y, r.width, r.height);
}
int GRenderState::GetViewport(GRectInt& r)
{
    return GetViewport(r.x, r.y, r.width, r.height);
}
int GRenderState::SetScissorEnable()
{
    return 0;
}
int GRenderState::SetScissor(const GRectInt&)
{
    return 0;
}

// Stores the factor without sending anything to a device. The result is 1 if alpha differs from
// 1.0, otherwise 0.
int GRenderState::SetGlobalAlpha(float alpha)
{
    globalAlpha = alpha;
    globalAlphaInUse = alpha != 1.0f;
    return globalAlphaInUse;
}

float GRenderState::GetGlobalAlpha() const
{
    return globalAlpha;
}

int GRenderState::BeginOcclusionQuery(bool)
{
    return 0;
}
// Leaves pixels untouched, so the caller's initial value stands.
int GRenderState::EndOcclusionQuery(unsigned long&, bool)
{
    return 1;
}

// The first match wins, so a mode yields its capitalised name; an unlisted mode yields null.
const char* GRenderState::GRenderModeLookup(int mode)
{
    for (const ModeName* e = GL_RenderModesS; e->name; ++e)
        if (e->mode == mode)
            return e->name;
    return nullptr;
}

// Matches case exactly: "Solid" and "solid" are found, "SOLID" gives -1.
int GRenderState::GRenderModeLookup(const char* name)
{
    if (!name)
        return -1;
    // "<Invalid>" names no mode that can be set.
    for (const ModeName* e = GL_RenderModesS; e->name; ++e)
        if (e->mode != GRM_INVALID && std::strcmp(e->name, name) == 0)
            return e->mode;
    return -1;
}

void GRenderState::SetSize(int width, int height)
{
    windowWidth = width;
    windowHeight = height;
    // Integer halves round down in buffer mode 2: a width of 1025 renders at 512.
    if (bufferMode == 2)
        SetRenderSize(width / 2, height / 2);
    else
        SetRenderSize(width, height);
}
