// Raster state of the OpenGL render state: blending and alpha test, depth and bias, stencil,
// clip planes, culling, polygon offset, antialiasing, points, lines, hints and the colour mask.
// Values that may come from scene content are range-checked before they index a table.

#include <algorithm>

#include "base/GReporter.h"
#include "render/GRenderDevice.h"
#include "render/GglEnums.h"
#include "render/GglRenderState.h"

namespace {

// The share of the depth range one level of z bias takes off its far end: eight float steps of
// a depth near 1, so that the pull survives the rasteriser's rounding.
constexpr double kZBiasRange = 1.0 / double(1 << 21);

}  // namespace

GReporter* GglRenderState::Reporter() const
{
    GReporter* reporter = device ? device->GetReporter() : nullptr;
    return reporter ? reporter : GReporter::current;
}

int GglRenderState::RejectValue(const char* what, long value)
{
    if (GReporter* reporter = Reporter())
        reporter->Warning("Render state: %s %ld is not known; ignored\n", what, value);
    return 0;
}

int GglRenderState::RejectName(const char* what, const char* name)
{
    if (GReporter* reporter = Reporter())
        reporter->Warning("Render state: %s \"%s\" is not known; ignored\n", what,
                          name ? name : "");
    return 0;
}

// ---- Blending and alpha ----

int GglRenderState::SetBlendFunc(GBLEND source, GBLEND destination)
{
    if (!InBlendRange(source))
        return RejectValue("blend factor", source);
    if (!InBlendRange(destination))
        return RejectValue("blend factor", destination);
    if (source == srcBlend && destination == destBlend && !blendFactorsUnsent)
        return 1;
    srcBlend = source;
    destBlend = destination;
    glBlendFunc(GLBlendFactor(source), GLBlendFactor(destination));
    blendFactorsUnsent = false;
    return 1;
}

int GglRenderState::SetBlendFuncSeparate(GBLEND source, GBLEND destination, GBLEND alphaSource,
                                         GBLEND alphaDestination)
{
    for (GBLEND f : {source, destination, alphaSource, alphaDestination})
        if (!InBlendRange(f))
            return RejectValue("blend factor", f);
    srcBlend = source;
    destBlend = destination;
    srcBlendAlpha = alphaSource;
    destBlendAlpha = alphaDestination;
    blendFactorsUnsent = false;
    if (glBlendFuncSeparate) {
        glBlendFuncSeparate(GLBlendFactor(source), GLBlendFactor(destination),
                            GLBlendFactor(alphaSource), GLBlendFactor(alphaDestination));
        separateAlphaBlend = true;
    } else {
        glBlendFunc(GLBlendFactor(source), GLBlendFactor(destination));
    }
    return 1;
}

int GglRenderState::SetBlendOp(GBLENDOP op)
{
    if (!InBlendOpRange(op))
        return RejectValue("blend operation", op);
    blendOp = op;
    if (glBlendEquation)
        glBlendEquation(GLBlendOp(op));
    return 1;
}

int GglRenderState::SetBlendColor(const RGBAColor& color)
{
    blendColor = color;
    if (glBlendColor)
        glBlendColor(color.r, color.g, color.b, color.a);
    return 1;
}

int GglRenderState::SetAlphaFunc(GCMPFUNC func, float reference)
{
    if (!InCmpFuncRange(func))
        return RejectValue("compare function", func);
    if (func == alphaFunc && reference == alphaRef)
        return 1;
    alphaFunc = func;
    alphaRef = reference;
    glAlphaFunc(GLCompareFunc(func), reference);
    return 1;
}

// ---- Depth and bias ----

int GglRenderState::SetZBuffer()
{
    Enable(GL_DEPTH_TEST, depthTest);
    return 1;
}

int GglRenderState::SetZWrite()
{
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    return 1;
}

int GglRenderState::SetDepthFunc(GCMPFUNC func)
{
    if (!InCmpFuncRange(func))
        return RejectValue("compare function", func);
    depthFunc = func;
    glDepthFunc(GLCompareFunc(func));
    return 1;
}

int GglRenderState::SetZBias()
{
    // Each level pulls filled faces towards the eye by their slope and a step of the depth
    // buffer, and whatever is drawn by a share of the depth range well above a float's
    // precision: a rasteriser that computes depth in floats rounds a step of a 32-bit buffer
    // away, and a surface drawn again at less-or-equal would tie with the biased one.
    const float level = float(zBias);
    glPolygonOffset(-level, -level);
    // Direct3D's bias levels run from 0 to 16; a negative level pushes by the offset alone.
    glDepthRange(0.0, 1.0 - std::clamp(double(zBias), 0.0, 16.0) * kZBiasRange);
    Enable(GL_POLYGON_OFFSET_FILL, zBias != 0);
    return 1;
}

int GglRenderState::SetPolygonOffset(float factor, float units)
{
    glPolygonOffset(factor, units);
    return 1;
}

int GglRenderState::SetPolygonOffsetFill(bool on)
{
    Enable(GL_POLYGON_OFFSET_FILL, on);
    return 1;
}

int GglRenderState::SetPolygonOffsetLine(bool on)
{
    Enable(GL_POLYGON_OFFSET_LINE, on);
    return 1;
}

int GglRenderState::SetPolygonOffsetPoint(bool on)
{
    Enable(GL_POLYGON_OFFSET_POINT, on);
    return 1;
}

// ---- Stencil ----

int GglRenderState::SetStencilBuffer()
{
    Enable(GL_STENCIL_TEST, stencilTest);
    return 1;
}

int GglRenderState::SetStencilFunc(GCMPFUNC func, int reference, unsigned mask)
{
    if (!InCmpFuncRange(func))
        return RejectValue("compare function", func);
    stencilFunc = func;
    stencilRef = reference;
    stencilMask = mask;
    glStencilFunc(GLCompareFunc(func), reference, mask);
    return 1;
}

int GglRenderState::SetStencilOp(GSTENCILOP fail, GSTENCILOP depthFail, GSTENCILOP pass)
{
    for (GSTENCILOP op : {fail, depthFail, pass})
        if (!InStencilOpRange(op))
            return RejectValue("stencil operation", op);
    stencilFail = fail;
    stencilDepthFail = depthFail;
    stencilPass = pass;
    glStencilOp(GLStencilOp(fail), GLStencilOp(depthFail), GLStencilOp(pass));
    return 1;
}

int GglRenderState::SetStencilClear(unsigned value)
{
    stencilClear = value;
    glClearStencil(GLint(value));
    return 1;
}

int GglRenderState::SetStencilWriteMask(unsigned mask)
{
    stencilWriteMask = mask;
    glStencilMask(mask);
    return 1;
}

int GglRenderState::SetStencilBufferAll()
{
    SetStencilBuffer();
    glClearStencil(GLint(stencilClear));
    glStencilFunc(GLCompareFunc(stencilFunc), stencilRef, stencilMask);
    glStencilMask(stencilWriteMask);
    glStencilOp(GLStencilOp(stencilFail), GLStencilOp(stencilDepthFail), GLStencilOp(stencilPass));
    return 1;
}

// ---- Clip planes and culling ----

int GglRenderState::SetClipPlaneEnable(unsigned bits)
{
    int planes = std::clamp<int>(maxClipPlanes, 0, 32);
    for (int i = 0; i < planes; ++i)
        Enable(GL_CLIP_PLANE0 + i, (bits >> i) & 1u);
    return 1;
}

int GglRenderState::SetClipPlane(unsigned index, const float* plane)
{
    if (index >= unsigned(std::max(maxClipPlanes, 0)))
        return RejectValue("clip plane", long(index));
    if (!plane)
        return 0;
    const GLdouble equation[4] = {plane[0], plane[1], plane[2], plane[3]};
    glClipPlane(GL_CLIP_PLANE0 + index, equation);
    return 1;
}

uint32_t GglRenderState::GetEyeClipPlanes(std::array<double, 4>* equations, int count)
{
    uint32_t mask = 0;
    const int planes = std::min(std::clamp<int>(maxClipPlanes, 0, 32), count);
    for (int i = 0; i < planes; ++i)
        if (glIsEnabled(GLenum(GL_CLIP_PLANE0 + i))) {
            mask |= 1u << i;
            glGetClipPlane(GLenum(GL_CLIP_PLANE0 + i), equations[i].data());  // stored in eye space
        }
    return mask;
}

void GglRenderState::SetEyeClipPlanes(uint32_t mask, const std::array<double, 4>* equations,
                                      int count)
{
    const int planes = std::min(std::clamp<int>(maxClipPlanes, 0, 32), count);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();  // the equations are taken in the frame of the modelview matrix
    for (int i = 0; i < planes; ++i)
        if (mask & (1u << i))
            glClipPlane(GLenum(GL_CLIP_PLANE0 + i), equations[i].data());
    glPopMatrix();
    SetClipPlaneEnable(mask);
}

int GglRenderState::SetBackfaceCulling(bool cull)
{
    if (cull == backfaceCulling)
        return 1;
    backfaceCulling = cull;
    Enable(GL_CULL_FACE, cull);
    return 1;
}

void GglRenderState::SendFrontFace(bool always)
{
    const bool clockwise = frontClockwise != worldMirrored;
    if (always || clockwise != sentFrontClockwise) {
        sentFrontClockwise = clockwise;
        glFrontFace(clockwise ? GL_CW : GL_CCW);
    }
}

int GglRenderState::SetCulling(bool cull, bool clockwise)
{
    SetBackfaceCulling(cull);
    frontClockwise = clockwise;
    SendFrontFace();
    // Faces seen from behind must still be lit when nothing culls them.
    if (twoSidedLighting != !cull) {
        twoSidedLighting = !cull;
        SetTwoSidedLighting();
    }
    return 1;
}

// ---- Antialiasing and hints ----

int GglRenderState::SetPointAntialiasing(bool on)
{
    if (on != pointAntialiasing) {
        pointAntialiasing = on;
        Enable(GL_POINT_SMOOTH, on);
    }
    if (pointAntialiasing) {
        // Smooth points need blending; the stored blend state is left for the caller's own use.
        Enable(GL_BLEND, true);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        blendFactorsUnsent = true;
        glPointSize(pointSize + 0.5f);
    }
    return 1;
}

int GglRenderState::SetClipping()
{
    if (hasClipVolumeHint)
        glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, clippingNeeded ? GL_DONT_CARE : GL_FASTEST);
    return 1;
}

int GglRenderState::SetPerspectiveCorrectionHint(int hint)
{
    perspectiveHint = GLenum(hint);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, perspectiveHint);
    return 1;
}

// ---- Points, lines and colour mask ----

int GglRenderState::SetPointSize(float size)
{
    pointSize = size;
    glPointSize(size);
    return 1;
}

int GglRenderState::SetLineWidth(float width)
{
    lineWidth = width;
    glLineWidth(width);
    return 1;
}

int GglRenderState::SetLineStyle(int style, float width)
{
    if (width != lineWidth)
        SetLineWidth(width);
    if (style == lineStyle)
        return 1;
    lineStyle = style;
    lineStipplePattern = LineStipplePattern(style, lineStipple);
    if (lineStipple) {
        glLineStipple(lineStippleFactor, lineStipplePattern);
        Enable(GL_LINE_STIPPLE, true);
    } else {
        Enable(GL_LINE_STIPPLE, false);
    }
    return 1;
}

int GglRenderState::SetColorWriteMask(unsigned mask)
{
    colorWriteMask = mask & 15u;
    glColorMask(mask & 1u, (mask >> 1) & 1u, (mask >> 2) & 1u, (mask >> 3) & 1u);
    return 1;
}

int GglRenderState::SetColorWriteMask(bool red, bool green, bool blue, bool alpha)
{
    colorWriteMask = (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u);
    glColorMask(red, green, blue, alpha);
    return 1;
}
