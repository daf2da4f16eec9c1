/*
 * Smooths a frame by drawing it into a target enlarged by viewResolution and then adding up
 * shifted, weighted copies of that picture at window size. Begin renews the copy table and the
 * target when they are out of date, BeginPath binds and clears the target, EndPath restores the
 * previous one, and End draws the copies. With overFrame the copies are first summed in a second
 * target, which is then blended over the existing frame. Without a usable target the scene is
 * drawn at window size and End leaves everything to the base class.
 */
#include "render/GRenderMethodAntiAlias.h"

#include "base/GReporter.h"
#include "base/TextUtil.h"
#include "media/image/ImageRecord.h"
#include "render/GCamera.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

RT_IMPLEMENT_TYPE(GRenderMethodAntiAlias, GRenderMethodStereo)

namespace {

// Within a pixel pass (its attributes pushed): only the channels of mask are written.
void WriteMask(GglRenderState& rs, uint32_t mask)
{
    // Bits 0 to 3 stand for red, green, blue and alpha: 15 writes everything, 7 keeps the stored
    // alpha. The call goes straight to OpenGL, so rs.colorWriteMask keeps its value.
    rs.glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE,
                   mask & 4 ? GL_TRUE : GL_FALSE, mask & 8 ? GL_TRUE : GL_FALSE);
}

}  // namespace

GRenderMethodAntiAlias::GRenderMethodAntiAlias() : GRenderMethodStereo(kCustomMode)
{
    // Copy 0 counts in full and the others add no colour until other factors are set.
    blendFactors[0] = RGBAColor(1, 1, 1, 1);
    for (int i = 1; i < kMaxCopies; ++i)
        blendFactors[i] = RGBAColor(0, 0, 0, 1);
    masksNeedInit = true;
    // The method's own target stands for the view texture: the stereo views are not made.
    viewTexturesOn = false;
}

int GRenderMethodAntiAlias::SetOption(const char* name, const char* value)
{
    if (!name || !value)
        return 0;
    if (std::strcmp(name, "blendFactor") == 0) {
        int index = -1;
        float r, g, b, a;
        if (std::sscanf(value, "%d %f %f %f %f", &index, &r, &g, &b, &a) != 5 || index < 0 ||
            index >= kMaxCopies)
            return 0;
        // The factor holds until InitMaskTextures next runs, which gives the copies in use equal
        // weights.
        blendFactors[index] = RGBAColor(r, g, b, a);
        return 1;
    }
    if (std::strcmp(name, "flipx") == 0) {
        flipX = parseBool(value) ? 1 : 0;
        return 1;
    }
    if (std::strcmp(name, "flipy") == 0) {
        flipY = parseBool(value) ? 1 : 0;
        return 1;
    }
    if (std::strcmp(name, "format") == 0) {
        viewTextureFormat = LookupImageFormat(value);
        viewTextureDirty = true;
        return 1;
    }
    if (std::strcmp(name, "pathes") == 0) {
        int count = 0;
        if (std::sscanf(value, "%d", &count) != 1)
            return 0;
        // A count out of range is clamped, not refused: 0 gives 1.
        copyCount = std::clamp(count, 1, kMaxCopies);
        viewTextureDirty = true;
        return 1;
    }
    if (std::strcmp(name, "resolution") == 0) {
        float x = 0, y = 0;
        if (std::sscanf(value, "%f %f", &x, &y) != 2)
            return 0;
        SetViewResolution(Point2d<float>(x, y));
        // The copy table belongs to the resolution: a stale one would weigh the wrong texels.
        viewTextureDirty = masksNeedInit = true;
        return 1;
    }
    return 0;
}

// Fills the copy table from viewResolution alone; the arguments are not read and no texture is
// made.
int GRenderMethodAntiAlias::InitMaskTextures(GRenderState*, int, int, int)
{
    // Resolutions below one column or row still draw one copy.
    const int n = std::max(int(viewResolution.x + 0.5f), 1);
    // Rounds to the nearest whole number: 2.4 gives 2 rows, 2.5 gives 3.
    const int m = std::max(int(viewResolution.y + 0.5f), 1);
    // A resolution of 2 by 2 gives four copies of weight 0.25. A larger grid is cut off at
    // kMaxCopies, and the weight follows the reduced count, so the weights still add up to 1.
    copyCount = n * m >= 2 ? std::min(n * m, kMaxCopies) : 1;
    const float weight = 1.0f / float(copyCount);
    for (int k = 0; k < copyCount; ++k) {
        blendFactors[k] = RGBAColor(weight, weight, weight, weight);
        offsets[k][0] = offsets[k][1] = 0;
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            if (i * n + j < kMaxCopies) {
                // Offsets count texels of the enlarged target. Three columns get -1, 0 and 1; two
                // columns get -1 and 0, which RenderViewTexture moves to -0.5 and 0.5.
                offsets[i * n + j][0] = float(j - n / 2);
                offsets[i * n + j][1] = float(i - m / 2);
            }
    // RenderViewTexture uses these two only to tell even counts from odd ones.
    columns = n;
    rows = m;
    masksNeedInit = false;
    return 1;
}

int GRenderMethodAntiAlias::SetSize(int width, int height)
{
    masksNeedInit = true;
    return GRenderMethodStereo::SetSize(width, height);
}

int GRenderMethodAntiAlias::Term(GRenderState* rs)
{
    // The targets are released through an OpenGL render state; a null or other state skips this
    // step.
    if (auto* gl = dynamic_cast<GglRenderState*>(rs))
        ReleaseTarget(*gl);
    // Makes the next Begin build both the copy table and the target again.
    masksNeedInit = viewTextureDirty = true;
    return GRenderMethodStereo::Term(rs);
}

void GRenderMethodAntiAlias::ReleaseTarget(GglRenderState& rs)
{
    target.Release(rs);
    combined.Release(rs);
    // Zero no longer matches the size of a real window, so Begin creates the target again.
    targetWidth = targetHeight = 0;
}

int GRenderMethodAntiAlias::Begin(GglRenderTraversal& t)
{
    GRenderMethodStereo::Begin(t);
    GglRenderState* rs = t.renderState;
    if (!rs)
        return 0;
    if (masksNeedInit)
        InitMaskTextures(rs, 1, windowRect.width, windowRect.height);
    // Rounded as well: a window 801 wide at resolution 1.5 gives 1201.5 and so a target 1202 wide.
    const int width = int(float(windowRect.width) * viewResolution.x + 0.5f);
    const int height = int(float(windowRect.height) * viewResolution.y + 0.5f);
    if (viewTextureDirty || width != targetWidth || height != targetHeight) {
        viewTextureDirty = false;
        // The size tried is kept even on failure, so later frames of that size do not try again;
        // the target says once that the frame is drawn without smoothing.
        GglRenderTarget::Format format;
        format.colour = GglRenderTarget::ColourFormatOf(viewTextureFormat);
        format.depth = GglRenderTarget::DepthFormatOf(depthTextureFormat);
        // A depthTextureFormat of 0 passes without a message; only another value that matches no
        // depth format is reported.
        if (!format.depth && depthTextureFormat != 0)
            target.SayOnce(GglRenderTarget::kSaidUnknownDepth, "Anti-aliasing",
                           "%d names no depth format; the default one is used",
                           int(depthTextureFormat));
        target.Create(*rs, width, height, format, "Anti-aliasing");
        targetWidth = width;
        targetHeight = height;
    }
    return 0;
}

int GRenderMethodAntiAlias::BeginPath(GglRenderTraversal& t, int passIndex)
{
    pass = passIndex;
    eye = 0;  // one centred view
    GglRenderState* rs = t.renderState;
    // The pass's size: the enlarged target's, or the window's when drawn without one.
    viewRect = windowRect;
    if (!rs || !target.Bind(*rs))
        return 0;
    viewRect = GRectInt(0, 0, target.Width(), target.Height());
    // The target holds the whole picture, coverage included, also while a stereo eye's mask is
    // in force: the eye's channels are chosen when the picture comes back to the frame.
    eyeMask = rs->colorWriteMask;
    // Must come before Clear, because OpenGL clears only the channels that the colour mask lets
    // through.
    rs->SetColorWriteMask(15);
    if (overFrame) {
        // Clearing to transparent black leaves alpha 0 wherever the scene draws nothing, which is
        // how LayOver knows to keep the frame there. The real background colour is put back at
        // once.
        const RGBAColor clear = rs->backgroundColor;
        rs->SetBackgroundColor(RGBAColor(0, 0, 0, 0));
        rs->Clear(true, true, true, false);
        rs->SetBackgroundColor(clear);
    } else {
        rs->Clear(true, true, true, false);
    }
    return 0;
}

int GRenderMethodAntiAlias::EndPath(GglRenderTraversal& t)
{
    // When BeginPath could not bind the target it saved no eyeMask either, so there is nothing to
    // put back.
    if (t.renderState && target.Bound()) {
        target.Restore(*t.renderState);
        t.renderState->SetColorWriteMask(eyeMask);
    }
    return 0;
}

int GRenderMethodAntiAlias::SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera)
{
    GRenderMethodStereo::SetPhysicalCamera(t, camera);
    if (!camera || windowRect.width <= 0 || windowRect.height <= 0)
        return 0;
    // The shape comes from the window, not the target: 800 by 600 at resolution 2 by 1 is drawn on
    // 1600 by 600 but shown at 4 to 3.
    const double aspect = double(windowRect.width) / double(windowRect.height);
    // The corrected value stays in the camera, so later frames of the same shape skip the second
    // SetCamera.
    if (camera->aspect != aspect) {
        camera->aspect = aspect;
        if (t.renderState)
            t.renderState->SetCamera(camera, GDrawBuffer(0));
    }
    return 0;
}

int GRenderMethodAntiAlias::End(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!target.Ok() || !rs)
        return GRenderMethodStereo::End(t);
    const int w = windowRect.width, h = windowRect.height;
    if (overFrame) {
        // Kept from frame to frame and made again only for a new window size or when it is not
        // usable.
        if (combined.Width() != w || combined.Height() != h || !combined.Ok())
            combined.Create(*rs, w, h, GL_RGBA8, "Anti-aliasing");
        if (combined.Bind(*rs)) {
            // Adding the copies and blending against the frame need different blend functions, so
            // the sum is finished in combined before the frame is touched.
            RenderViewTexture(*rs, 0, w, h, 0);
            combined.Restore(*rs);
            LayOver(*rs, combined.Texture(), w, h, rs->colorWriteMask);
            return GRenderMethodStereo::End(t);
        }
    }
    // Also the way out when combined cannot be bound.
    RenderViewTexture(*rs, 0, w, h, 1, rs->colorWriteMask);
    return GRenderMethodStereo::End(t);
}

// Draws the target once per copy over the given area, each time shifted by the copy's offset and
// scaled by its factor, so that every window pixel ends up as a weighted sum of target texels.
void GRenderMethodAntiAlias::RenderViewTexture(GglRenderState& rs, int, int width, int height,
                                               float clearAlpha, uint32_t mask)
{
    if (!target.Ok())
        return;
    BeginPixelPass(rs, width, height);
    WriteMask(rs, mask);

    // The copies add up on black.
    rs.glBlendFunc(GL_ONE, GL_ONE);
    rs.glClearColor(0, 0, 0, clearAlpha);
    rs.glClear(GL_COLOR_BUFFER_BIT);

    // Texture times the copy's factor, in colour and alpha.
    rs.glEnable(GL_TEXTURE_2D);
    rs.glBindTexture(GL_TEXTURE_2D, target.Texture());
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    // The constant is the copy's factor, which SetTextureFactor supplies in the loop below.
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);

    const float sx = 1, sy = 1;  // the target is a whole texture
    // The size of one texel in texture coordinates, which turns the offsets into shifts: 1/1600
    // for a target 1600 wide.
    const float tx = 1.0f / float(target.Width()), ty = 1.0f / float(target.Height());
    // Keeps the loop inside the offset and factor tables.
    const int copies = std::clamp(copyCount, 1, kMaxCopies);
    // OpenGL samples at pixel centres: the integer offsets of an even count straddle the window
    // pixel's centre and need half a texel more; those of an odd count are centred already.
    const float centreX = columns % 2 == 0 ? 0.5f : 0.0f;
    const float centreY = rows % 2 == 0 ? 0.5f : 0.0f;
    for (int k = 0; k < copies; ++k) {
        // At resolution 2 the centre of window pixel 0 lies at target position 1.0. Offsets -1 and
        // 0 plus 0.5 put the samples at 0.5 and 1.5, the centres of texels 0 and 1, so each copy
        // reads one texel unmixed.
        const float u = (offsets[k][0] + centreX) * tx, v = (offsets[k][1] + centreY) * ty;
        // A flip swaps the two ends of the range and leaves the copy's shift as it is.
        const float s0 = flipX ? u + sx : u, s1 = flipX ? u : u + sx;
        const float t0 = flipY ? v + sy : v, t1 = flipY ? v : v + sy;
        // Set before glBegin, since OpenGL does not allow texture environment changes between
        // glBegin and glEnd.
        rs.SetTextureFactor(blendFactors[k]);
        // Copy 0 overwrites the area with blending off, and from copy 1 on the results are added.
        // With four copies of weight 0.25 a white area grows through 0.25, 0.5 and 0.75 to 1.
        if (k == 1)
            rs.glEnable(GL_BLEND);
        else if (k == 0)
            rs.glDisable(GL_BLEND);
        rs.glColor4f(1, 1, 1, 1);
        rs.glBegin(GL_QUADS);
        rs.glTexCoord2f(s0, t0);
        rs.glVertex2f(0, 0);
        rs.glTexCoord2f(s1, t0);
        rs.glVertex2f(float(width), 0);
        rs.glTexCoord2f(s1, t1);
        rs.glVertex2f(float(width), float(height));
        rs.glTexCoord2f(s0, t1);
        rs.glVertex2f(0, float(height));
        rs.glEnd();
    }

    rs.glBindTexture(GL_TEXTURE_2D, 0);
    EndPixelPass(rs);
}

void GRenderMethodAntiAlias::LayOver(GglRenderState& rs, GLuint texture, int width, int height,
                                     uint32_t mask)
{
    BeginPixelPass(rs, width, height);
    WriteMask(rs, mask);
    // The copies summed premultiplied colour and coverage: what the group left uncovered keeps
    // the frame.
    rs.glEnable(GL_BLEND);
    // The colour is already multiplied by its coverage and is added unscaled; at coverage 0.25 the
    // frame keeps 0.75 of its own colour.
    rs.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    rs.glEnable(GL_TEXTURE_2D);
    rs.glBindTexture(GL_TEXTURE_2D, texture);
    // End makes this texture exactly window size, so each pixel has one texel and nothing needs to
    // be filtered.
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Colour and alpha come from the texture alone, so the alpha that drives the blending is the
    // summed coverage.
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    rs.glColor4f(1, 1, 1, 1);
    rs.glBegin(GL_QUADS);
    rs.glTexCoord2f(0, 0);
    rs.glVertex2f(0, 0);
    rs.glTexCoord2f(1, 0);
    rs.glVertex2f(float(width), 0);
    rs.glTexCoord2f(1, 1);
    rs.glVertex2f(float(width), float(height));
    rs.glTexCoord2f(0, 1);
    rs.glVertex2f(0, float(height));
    rs.glEnd();
    rs.glBindTexture(GL_TEXTURE_2D, 0);
    EndPixelPass(rs);
}
