// GRenderMethodStereo: the view targets the passes draw into, the masks through which the views
// reach the window, their combination, and the stencil pattern of alternating columns.

#include "render/GRenderMethodStereo.h"

#include "render/GglRenderState.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Slanted multi-view patterns: the view of a sub-pixel by its place in a repeating cycle.
constexpr int kNineViewCycle[9] = {8, 1, 3, 5, 7, 0, 2, 4, 6};
// Modes 17 and 18 index this with 3 * x + row + sub-pixel, modulo 5: at x = 0 the first three
// sub-pixels of row 0 belong to views 2, 3, 4 and those of row 1 to views 3, 4, 0.
constexpr int kFiveViewCycle[5] = {2, 3, 4, 0, 1};
constexpr int kFiveViewRowOffsets7[7] = {0, 1, 1, 2, 3, 3, 4};
constexpr int kInvertedFiveViewCycle[5] = {4, 3, 2, 1, 0};
// Entry r is -r modulo 5, so the slant runs the other way from modes 17 and 18: row 1 starts at
// cycle entry 4, which is view 0.
constexpr int kInvertedFiveViewRowOffsets[5] = {0, 4, 3, 2, 1};
// These offsets count whole pixels, so SlantedView multiplies them by 3. It reads the table from
// its end: row 0 takes entry 24, a 3.
constexpr int kRowOffsets25[25] = {0, 2, 2, 4, 4, 1, 3, 3, 0, 0, 2, 4, 4,
                                   1, 1, 3, 0, 0, 2, 2, 4, 1, 1, 3, 3};

// a mod b in 0 .. b-1 for any sign of a.
int Wrap(long long a, int b)
{
    // The remainder takes the sign of a, which goes negative with a negative window position: -1 %
    // 9 gives -1, which becomes 8.
    const long long r = a % b;
    return int(r < 0 ? r + b : r);
}

// Modes whose masks are of the window's size, covering it once.
bool WindowSizedMasks(int mode)
{
    return (mode >= 16 && mode <= 21) || mode == 25 || mode == 26;
}

}  // namespace

// Sets up drawing in window pixels with the origin at the lower left, one unit per pixel if the
// viewport covers the window. It pushes the attributes and three matrices, so each call needs a
// matching EndPixelPass.
void GRenderMethodStereo::BeginPixelPass(GglRenderState& rs, int width, int height)
{
    // Pushed before the texture unit changes, so that the pop also brings back the caller's active
    // unit.
    rs.glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (rs.glActiveTexture)
        rs.glActiveTexture(GL_TEXTURE0);
    for (GLenum matrixMode : {GLenum(GL_PROJECTION), GLenum(GL_TEXTURE), GLenum(GL_MODELVIEW)}) {
        rs.glMatrixMode(matrixMode);
        rs.glPushMatrix();
        rs.glLoadIdentity();
    }
    rs.glMatrixMode(GL_PROJECTION);
    rs.glOrtho(0, width, 0, height, -1, 1);
    rs.glMatrixMode(GL_MODELVIEW);
    for (GLenum cap :
         {GL_LIGHTING, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST, GL_TEXTURE_GEN_S,
          GL_TEXTURE_GEN_T, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
          GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        rs.glDisable(cap);
    rs.glDepthMask(GL_FALSE);
    rs.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    rs.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Attributes do not include the matrices, hence the separate pops. The texture matrix stack
// belongs to the active unit, so unit 0 must be current here, as BeginPixelPass left it; the
// attribute pop comes last and also restores the matrix mode.
void GRenderMethodStereo::EndPixelPass(GglRenderState& rs)
{
    for (GLenum matrixMode : {GLenum(GL_PROJECTION), GLenum(GL_TEXTURE), GLenum(GL_MODELVIEW)}) {
        rs.glMatrixMode(matrixMode);
        rs.glPopMatrix();
    }
    rs.glPopAttrib();
}

// Writes 0 into the stencil of even window columns and 1 into odd ones, counted from the window's
// left edge. Without stencil bits nothing happens.
void GRenderMethodStereo::DrawStencilPattern(GglRenderState& rs)
{
    const int width = windowRect.width, height = windowRect.height;
    if (width <= 0 || height <= 0 || rs.stencilBits <= 0)
        return;
    // Switched off through the stored state and before the attribute push; otherwise the pop would
    // turn the test on again behind the stored value.
    if (rs.stencilTest) {
        rs.stencilTest = false;
        rs.SetStencilBuffer();
    }
    GLint alignment = 4;
    rs.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    alignment = std::max(alignment, 1);
    // OpenGL expects each pixel row to start at a multiple of the unpack alignment: a width of
    // 1022 at alignment 4 needs rows of 1024 bytes.
    const size_t row = (size_t(width) + size_t(alignment) - 1) / size_t(alignment) * alignment;
    std::vector<uint8_t> pattern(row * size_t(height));
    for (size_t y = 0; y < size_t(height); ++y)
        for (size_t c = 0; c < row; ++c)
            pattern[y * row + c] = uint8_t(c % 2);
    rs.glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum matrixMode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW)}) {
        rs.glMatrixMode(matrixMode);
        rs.glPushMatrix();
        rs.glLoadIdentity();
    }
    // The scissor and the stencil write mask still apply to stencil pixels drawn this way, so
    // either could leave part of the old pattern standing.
    rs.glDisable(GL_SCISSOR_TEST);
    rs.glStencilMask(0xFF);
    rs.glRasterPos2f(-1, -1);
    rs.glPixelZoom(1, 1);
    rs.glDrawPixels(width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, pattern.data());
    for (GLenum matrixMode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW)}) {
        rs.glMatrixMode(matrixMode);
        rs.glPopMatrix();
    }
    rs.glPopAttrib();
}

// Prepares one image store per view and returns 1, or 0 if the passes must draw straight into the
// window. Render targets are tried first and are kept only if every view gets one; otherwise copy
// textures take their place.
int GRenderMethodStereo::InitViewTextures(GglRenderState& rs, int count, int width, int height)
{
    viewCount = std::clamp(count, 0, kMaxViews);
    // Adding 0.5 rounds to the nearest pixel: 1025 at a resolution of 0.5 gives 513.
    const int w = int(float(width) * viewResolution.x + 0.5f);
    const int h = int(float(height) * viewResolution.y + 0.5f);
    viewsReady = renderToTexture;
    for (int i = 0; i < viewCount && viewsReady; ++i)
        // The first failure says why once; the views are then copied from the window.
        viewsReady = views[i].Create(rs, w, h, GL_RGBA8, "Stereo view");
    if (viewsReady)
        return 1;
    for (GglRenderTarget& target : views)
        target.Release(rs);

    // Copy textures of the window's size, of which a pass fills its view's part.
    GLint maxSize = 0;
    rs.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The driver's limit caps the copy textures. With a 4096 x 3072 window, a limit of 2048 and a
    // resolution of 0.5, the textures are 2048 x 2048 and the passes fill 2048 x 1536 of them.
    copyWidth = std::min(width, int(maxSize));
    copyHeight = std::min(height, int(maxSize));
    copySize = GRectInt(0, 0, std::min(w, copyWidth), std::min(h, copyHeight));
    if (copySize.width < 1 || copySize.height < 1)
        return 0;  // nothing to copy: the passes draw straight into the window
    GLint bound = 0;
    rs.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // This overwrites the stored names, so TermViewTextures has to run before views are set up
    // again.
    rs.glGenTextures(viewCount, copyTextures);
    for (int i = 0; i < viewCount; ++i) {
        rs.glBindTexture(GL_TEXTURE_2D, copyTextures[i]);
        rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        rs.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, copyWidth, copyHeight, 0, GL_RGB,
                        GL_UNSIGNED_BYTE, nullptr);
    }
    rs.glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    copyViews = true;
    return 1;
}

// Copies the lower left part of the window, where the pass has just drawn, into the view's copy
// texture. It must run before the next pass draws over that area; texels outside w x h keep their
// old contents.
void GRenderMethodStereo::UpdateViewTexture(GglRenderState& rs, int view, int width, int height)
{
    if (view < 0 || view >= viewCount || !copyTextures[view])
        return;
    const int w = std::min(width, copyWidth), h = std::min(height, copyHeight);
    if (w < 1 || h < 1)
        return;
    SelectBackBuffer(rs);
    GLint bound = 0;
    rs.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    rs.glBindTexture(GL_TEXTURE_2D, copyTextures[view]);
    rs.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, windowRect.x, windowRect.y, w, h);
    rs.glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

// Releases both kinds of store, whichever is in use. Zeroed names mark empty slots, so a second
// call deletes no texture twice.
void GRenderMethodStereo::TermViewTextures(GglRenderState& rs)
{
    for (GglRenderTarget& target : views)
        target.Release(rs);
    viewsReady = false;
    for (GLuint& name : copyTextures)
        if (name) {
            rs.glDeleteTextures(1, &name);
            name = 0;
        }
    copyViews = false;
}

// True if the first count views have a store of the kind in use. A count of 0 passes; a count
// above what InitViewTextures prepared fails.
bool GRenderMethodStereo::CheckViewTextures(int count) const
{
    if (count > kMaxViews || count > viewCount)
        return false;
    for (int i = 0; i < count; ++i)
        if (!(copyViews ? copyTextures[i] != 0 : views[i].Ok()))
            return false;
    return true;
}

void GRenderMethodStereo::MakeMask(GglRenderState& rs, int view, int width, int height,
                                   const uint8_t* rgb, bool repeat)
{
    Mask& mask = masks[view];
    GLint bound = 0;
    rs.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    rs.glGenTextures(1, &mask.name);
    rs.glBindTexture(GL_TEXTURE_2D, mask.name);
    // Nearest filtering keeps mask texels at their exact values. Blending neighbours would let one
    // view leak into the sub-pixels of another.
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Rows are 3 * width bytes without padding: a mask two texels wide has 6-byte rows, which
    // alignment 4 would read as 8.
    rs.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    rs.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    rs.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    rs.glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    mask.width = width;
    mask.height = height;
}

// Tells which view owns sub-pixel k (3 * column + channel) of mask row j, counted from the bottom.
// Adding the window position ties the pattern to the screen rather than to the window, so the
// masks must be rebuilt when the window moves.
int GRenderMethodStereo::SlantedView(int j, int k, int height, int n) const
{
    const long long x0 = windowPosition.x, y0 = windowPosition.y;
    // Turns the bottom-up row into one counted downwards: the top row, j = height - 1, gives y0.
    const long long r = height + y0 - 1 - j;
    switch (mode) {
    case 21:
        // With x0 = 0, row r = 0 starts with views 8, 1, 3; row 1 starts four entries later, at
        // view 7.
        return kNineViewCycle[Wrap(3 * x0 + 4 * r + k, 9)];
    case 17:
    case 18:
        return kFiveViewCycle[Wrap(3 * x0 + Wrap(r, 5) + k, 5)];
    case 19:
        return Wrap(3 * x0 + kFiveViewRowOffsets7[Wrap(r, 7)] + k, 5);
    case 20:
        return kInvertedFiveViewCycle[Wrap(3 * x0 + kInvertedFiveViewRowOffsets[Wrap(r, 5)] + k,
                                           5)];
    case 25:
        return Wrap(j - Wrap(3 * x0 + y0, 8) + k, 8);
    case 26:
        return Wrap(3 * (x0 + kRowOffsets25[24 - Wrap(r, 25)]) + k, std::max(n, 1));
    default:
        return 0;
    }
}

// Builds the masks for the current mode: window-sized ones from SlantedView, otherwise tiny
// patterns that repeat over the window. The rebuild flag is cleared even when 0 is returned, so a
// failure is not retried by itself.
int GRenderMethodStereo::InitMaskTextures(GRenderState* state, int count, int width, int height)
{
    auto* rs = dynamic_cast<GglRenderState*>(state);
    masksNeedInit = false;
    if (!rs)
        return 0;
    // kSharp3D uses two masks per view, v and v + 2, hence four for two views.
    const int n = std::clamp(mode == kSharp3D ? 4 : count, 0, kMaxViews);
    const uint8_t on = 255, off = 0;
    auto colour = [](const float* c) {
        return std::vector<uint8_t> {uint8_t(std::clamp(c[0], 0.0f, 1.0f) * 255 + 0.5f),
                                     uint8_t(std::clamp(c[1], 0.0f, 1.0f) * 255 + 0.5f),
                                     uint8_t(std::clamp(c[2], 0.0f, 1.0f) * 255 + 0.5f)};
    };
    if (mode != 16 && WindowSizedMasks(mode)) {
        if (width <= 0 || height <= 0)
            return 0;
        std::vector<uint8_t> texels(size_t(width) * size_t(height) * 3);
        for (int v = 0; v < n; ++v) {
            for (int j = 0; j < height; ++j)
                for (int k = 0; k < 3 * width; ++k)
                    texels[size_t(j) * size_t(width) * 3 + size_t(k)] =
                        SlantedView(j, k, height, n) == v ? on : off;
            MakeMask(*rs, v, width, height, texels.data(), false);
        }
        return 1;
    }
    for (int v = 0; v < n; ++v) {
        std::vector<uint8_t> texels;
        int w = 1, h = 1;
        const bool first = v == 0;
        switch (mode) {
        case kRedBlue:
        case kRedBlueTextures:
            texels =
                first ? std::vector<uint8_t> {on, off, off} : std::vector<uint8_t> {off, on, on};
            break;
        case kAnaglyph:
            texels = colour(first ? leftColor : rightColor);
            break;
        case 9:
        case 11:
            w = 2;
            texels = first ? std::vector<uint8_t> {on, on, on, off, off, off}
                           : std::vector<uint8_t> {off, off, off, on, on, on};
            break;
        case 10:
            h = 2;
            texels = first ? std::vector<uint8_t> {on, on, on, off, off, off}
                           : std::vector<uint8_t> {off, off, off, on, on, on};
            break;
        // View 0 gets red and blue of even columns and green of odd ones; view 1 gets the rest.
        // Together the four masks light every sub-pixel exactly once.
        case kSharp3D: {
            w = 2;
            static const uint8_t kSharp[4][6] = {{on, off, on, off, off, off},
                                                 {off, off, off, on, off, on},
                                                 {off, off, off, off, on, off},
                                                 {off, on, off, off, off, off}};
            texels.assign(kSharp[v], kSharp[v] + 6);
            break;
        }
        // A checkerboard: the second row swaps the two texels of the first.
        case 27: {
            w = h = 2;
            const uint8_t a = first ? on : off, b = first ? off : on;
            texels = {a, a, a, b, b, b, b, b, b, a, a, a};
            break;
        }
        default:
            texels = {on, on, on};
            break;
        }
        MakeMask(*rs, v, w, h, texels.data(), true);
    }
    return 1;
}

void GRenderMethodStereo::TermMaskTextures(GglRenderState& rs)
{
    for (Mask& mask : masks) {
        if (mask.name)
            rs.glDeleteTextures(1, &mask.name);
        mask = Mask();
    }
}

// Draws one view over the window, multiplied by its mask: unit 0 holds the mask, unit 1 the view.
// It relies on the projection and blend function that CombineViewTextures has set.
void GRenderMethodStereo::RenderViewTexture(GglRenderState& rs, int view, int width, int height)
{
    if (view < 0 || view >= kMaxViews || !rs.glActiveTexture || !rs.glMultiTexCoord2f)
        return;
    // A view target is a whole texture; a pass fills only its part of a copy texture.
    const bool copied = CopiesViews();
    const GLuint texture = copied ? copyTextures[view] : views[view].Texture();
    const int textureWidth = copied ? copyWidth : views[view].Width();
    if (!texture || textureWidth < 1 || (copied && copyHeight < 1))
        return;
    // Just the filled part of a copy texture is shown: 800 of 1600 texels gives 0.5.
    const float sx = copied ? float(copySize.width) / float(copyWidth) : 1.0f;
    const float sy = copied ? float(copySize.height) / float(copyHeight) : 1.0f;
    float mx = 1, my = 1, o = 0;
    const Mask& mask = masks[view];

    rs.glActiveTexture(GL_TEXTURE1);
    rs.glEnable(GL_TEXTURE_2D);
    rs.glBindTexture(GL_TEXTURE_2D, texture);
    rs.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    rs.glActiveTexture(GL_TEXTURE0);
    if (mask.name) {
        if (!WindowSizedMasks(mode)) {
            // The small mask repeats once per window pixel and keeps to the screen's columns.
            mx = float(width) / float(mask.width);
            my = float(height) / float(mask.height);
            // At an odd window x the mask shifts by one texel, -0.5 for a two-texel mask, so the
            // window's first column takes the second texel. One-texel masks shift by a full repeat
            // and look the same.
            if (windowPosition.x % 2 != 0)
                o = -1.0f / float(mask.width);
        }
        rs.glEnable(GL_TEXTURE_2D);
        rs.glBindTexture(GL_TEXTURE_2D, mask.name);
        rs.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        rs.glDisable(GL_TEXTURE_2D);
    }
    auto quad = [&](float shift) {
        rs.glColor4f(1, 1, 1, 1);
        rs.glBegin(GL_QUADS);
        rs.glMultiTexCoord2f(GL_TEXTURE0, o, 0);
        rs.glMultiTexCoord2f(GL_TEXTURE1, -shift, 0);
        rs.glVertex2f(0, 0);
        rs.glMultiTexCoord2f(GL_TEXTURE0, o + mx, 0);
        rs.glMultiTexCoord2f(GL_TEXTURE1, sx - shift, 0);
        rs.glVertex2f(float(width), 0);
        rs.glMultiTexCoord2f(GL_TEXTURE0, o + mx, my);
        rs.glMultiTexCoord2f(GL_TEXTURE1, sx - shift, sy);
        rs.glVertex2f(float(width), float(height));
        rs.glMultiTexCoord2f(GL_TEXTURE0, o, my);
        rs.glMultiTexCoord2f(GL_TEXTURE1, -shift, sy);
        rs.glVertex2f(0, float(height));
        rs.glEnd();
    };
    quad(0);
    // Each view's second mask takes its sub-pixels from the view shifted by one pixel.
    if (mode == kSharp3D && view + 2 < kMaxViews && masks[view + 2].name) {
        rs.glBindTexture(GL_TEXTURE_2D, masks[view + 2].name);
        // Blending is still off for view 0, whose second quad would otherwise overwrite the first
        // instead of adding to it.
        rs.glEnable(GL_BLEND);
        quad(1.0f / float(textureWidth));
    }
    rs.glActiveTexture(GL_TEXTURE1);
    rs.glBindTexture(GL_TEXTURE_2D, 0);
    rs.glDisable(GL_TEXTURE_2D);
    // Unit 0 must be current on return, because EndPixelPass pops that unit's texture matrix.
    rs.glActiveTexture(GL_TEXTURE0);
    rs.glBindTexture(GL_TEXTURE_2D, 0);
    rs.glDisable(GL_TEXTURE_2D);
}

// Adds the masked views into a cleared window. Shaders go off first because the mask
// multiplication relies on fixed-function texture environments.
void GRenderMethodStereo::CombineViewTextures(GglRenderState& rs, int width, int height)
{
    rs.SetShaderOff();
    BeginPixelPass(rs, width, height);
    rs.glClearColor(0, 0, 0, 1);
    rs.glClear(GL_COLOR_BUFFER_BIT);
    rs.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    rs.glBlendFunc(GL_ONE, GL_ONE);
    rs.glDisable(GL_BLEND);
    // The masked views add up.
    const int n = std::min(GetNumPathes(), viewCount);
    for (int i = 0; i < n; ++i) {
        // The first view replaces the black background and later ones add to it. If view 0 is
        // disabled, adding to black gives the same result.
        if (i == 1)
            rs.glEnable(GL_BLEND);
        // The bound keeps the shift within 32 bits; a view whose bit is clear leaves its
        // sub-pixels black.
        if (i < 32 && (enabledPathes >> i) & 1u)
            RenderViewTexture(rs, i, width, height);
    }
    EndPixelPass(rs);
}
