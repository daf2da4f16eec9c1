/*
 * Makes off-screen pictures on OpenGL framebuffer objects and redirects drawing into them, one at
 * a time or several at once. Create settles shape, size and depth format against what the device
 * offers, then lets Build make the GL objects, retrying with simpler choices while the framebuffer
 * is incomplete. Bind saves the current framebuffer and viewport, and Restore puts them back and
 * refreshes the mip-maps, so the two must be paired. The set borrows the textures of existing
 * targets for a framebuffer that lives from its Bind to its Restore. Both classes call GL through
 * one shared table of entry points, which Create fills.
 */
#include "render/GglRenderTarget.h"

#include "base/GReporter.h"
#include "media/image/ImageRecord.h"
#include "render/GglRenderState.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <type_traits>

namespace {

// The framebuffer entry points. The render state's table leaves its framebuffer group unbound,
// so they are looked up here through the table's own lookup, afresh for every creation.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLDRAWBUFFERSPROC drawBuffers = nullptr;
    PFNGLGENERATEMIPMAPPROC generateMipmap = nullptr;

    // Stops at the first name the lookup cannot find, so true means that the whole table is
    // filled. A false result makes Create give up before it touches any GL object.
    bool Load(const GOpenGLCalls& gl)
    {
        GLProcLookup lookup = gl.procLookup ? gl.procLookup : &GNSGLGetProcAddress;
        auto get = [lookup](auto& slot, const char* name) {
            // Since slot is a reference, decltype gives a reference type; the reference must be
            // stripped to leave the function pointer type that the cast needs.
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(lookup(name));
            return slot != nullptr;
        };
        return get(genFramebuffers, "glGenFramebuffers") &&
            get(deleteFramebuffers, "glDeleteFramebuffers") &&
            get(bindFramebuffer, "glBindFramebuffer") &&
            get(framebufferTexture2D, "glFramebufferTexture2D") &&
            get(genRenderbuffers, "glGenRenderbuffers") &&
            get(deleteRenderbuffers, "glDeleteRenderbuffers") &&
            get(bindRenderbuffer, "glBindRenderbuffer") &&
            get(renderbufferStorage, "glRenderbufferStorage") &&
            get(framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
            get(checkFramebufferStatus, "glCheckFramebufferStatus") &&
            get(drawBuffers, "glDrawBuffers") && get(generateMipmap, "glGenerateMipmap");
    }
};

// One table shared by every target and set. Only Create loads it; the other methods rely on that,
// since a target has a framebuffer only after a successful load.
FramebufferCalls& Calls()
{
    static FramebufferCalls calls;
    return calls;
}

bool HasStencil(GLenum depthFormat)
{
    return depthFormat == GL_DEPTH24_STENCIL8 || depthFormat == GL_DEPTH32F_STENCIL8;
}

// A format that packs depth and stencil together has to go to the combined attachment point;
// attached as depth alone, its stencil part would not be available to drawing.
GLenum AttachmentOf(GLenum depthFormat)
{
    return HasStencil(depthFormat) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// The binding query of a texture target, to put back what was bound there.
GLenum BindingOf(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_RECTANGLE_ARB:
        return GL_TEXTURE_BINDING_RECTANGLE_ARB;
    default:
        return GL_TEXTURE_BINDING_2D;
    }
}

// Bytes per texel for the memory estimate in BytesOf; nothing is allocated from these figures.
int64_t ColourTexelBytes(GLenum format)
{
    switch (format) {
    case GL_LUMINANCE8:
        return 1;
    case GL_LUMINANCE8_ALPHA8:
        return 2;
    default:
        return 4;  // RGB is stored with a fourth byte
    }
}

int64_t DepthTexelBytes(GLenum format)
{
    switch (format) {
    case GL_DEPTH_COMPONENT16:
        return 2;
    // A 32-bit float depth plus 8 stencil bits is padded to 64 bits per texel.
    case GL_DEPTH32F_STENCIL8:
        return 8;
    default:
        return 4;
    }
}

constexpr GLenum kDefaultDepth = GL_DEPTH24_STENCIL8;
constexpr GLenum kDefaultDepthTexture = GL_DEPTH_COMPONENT24;

}  // namespace

void GglRenderTarget::SayOnce(uint8_t bit, const char* purpose, const char* text, ...)
{
    // The bit is marked only when a reporter exists, so a replacement that happens before there is
    // one can still be said later.
    if ((saidReplacements & bit) || !GReporter::current)
        return;
    saidReplacements |= bit;
    char line[400];
    va_list args;
    va_start(args, text);
    // Text longer than 399 characters is cut off here rather than written past the buffer.
    std::vsnprintf(line, sizeof line, text, args);
    va_end(args);
    GReporter::current->Warning("%s: %s", purpose ? purpose : "Render target", line);
}

// Returns false in every case so that Create can report and leave in one statement. Repeated
// failures stay quiet until a creation succeeds and clears failureSaid, which keeps a target
// retried each frame from flooding the log.
bool GglRenderTarget::Fail(const char* purpose, const char* why, int w, int h)
{
    if (!failureSaid && GReporter::current)
        GReporter::current->Warning("%s: no render target of %d x %d (%s); drawn without the "
                                    "effect",
                                    purpose ? purpose : "Render target", w, h, why);
    failureSaid = true;
    return false;
}

// Decides silently, so that PlannedSize can ask without producing messages; ShapeMade wraps it and
// reports the replacement. Whatever the device lacks becomes a plain 2D target.
GglRenderTarget::Shape GglRenderTarget::SupportedShape(const GglRenderState& rs, Shape wanted)
{
    switch (wanted) {
    case Shape::cube:
        return rs.hasCubeMap ? wanted : Shape::plain;
    case Shape::rectangle:
        // Any one of the three extensions is enough, because they share the same value for the
        // texture target.
        return rs.hasTextureRectangleARB || rs.hasTextureRectangleNV || rs.hasTextureRectangleEXT
            ? wanted
            : Shape::plain;
    case Shape::depth:
        return rs.hasDepthTexture ? wanted : Shape::plain;
    default:
        return Shape::plain;
    }
}

GglRenderTarget::Shape GglRenderTarget::ShapeMade(GglRenderState& rs, Shape wanted,
                                                  const char* purpose)
{
    const Shape made = SupportedShape(rs, wanted);
    if (made == wanted)
        return made;
    switch (wanted) {
    case Shape::cube:
        SayOnce(kSaidCube, purpose, "the device has no cube-map textures; a 2D target is made");
        break;
    case Shape::rectangle:
        SayOnce(kSaidRectangle, purpose,
                "the device has no rectangle textures; a 2D target is made");
        break;
    case Shape::depth:
        SayOnce(kSaidDepthTexture, purpose,
                "the device has no depth textures; a colour target is made");
        break;
    default:
        break;
    }
    return made;
}

int GglRenderTarget::MaxSide(GglRenderState& rs, Shape shape)
{
    GLint maxTexture = 0, maxRenderbuffer = 0;
    rs.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    rs.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // A colour target pairs its texture with a renderbuffer of equal size, so the smaller limit
    // counts. A renderbuffer limit of 0 means the query gave nothing and is ignored. With 16384
    // for textures and 8192 for renderbuffers the result is 8192.
    int maxSize = maxRenderbuffer > 0 ? std::min(maxTexture, maxRenderbuffer) : maxTexture;
    // Cube maps and rectangles may have a tighter limit of their own; it can only lower the
    // result, and 0 counts as unknown.
    if (shape == Shape::cube && rs.maxCubeMapTextureSize > 0)
        maxSize = std::min(maxSize, int(rs.maxCubeMapTextureSize));
    if (shape == Shape::rectangle && rs.maxRectangleTextureSize > 0)
        maxSize = std::min(maxSize, int(rs.maxRectangleTextureSize));
    return std::max(maxSize, 0);
}

void GglRenderTarget::FitTexels(int& w, int& h)
{
    // The product is taken in 64 bits, because two large sides such as 65536 x 65536 would
    // overflow an int.
    if (int64_t(w) * h <= kMaxTargetTexels)
        return;
    // Both sides are multiplied by the scale, so the area shrinks by its square, hence the root.
    // For 16384 x 4096 the area is four times the limit, the scale is 0.5 and the result is 8192 x
    // 2048.
    const double scale = std::sqrt(double(kMaxTargetTexels) / (double(w) * double(h)));
    // Truncation rounds down, and the lower bound of 1 keeps a very thin target from losing a side
    // altogether.
    w = std::max(1, int(double(w) * scale));
    h = std::max(1, int(double(h) * scale));
}

// Follows the same steps in the same order as Create, so a change to the rules there must be
// repeated here or the plan and the real target drift apart. It builds nothing, so it does not
// foresee the replacements Create makes when a framebuffer turns out incomplete. Format and size
// may already be altered when it returns false.
bool GglRenderTarget::PlannedSize(GglRenderState& rs, Format& format, int& w, int& h)
{
    if (w <= 0 || h <= 0)
        return false;
    const Shape shape = SupportedShape(rs, format.shape);
    format.shape = shape;
    format.mipmaps = format.mipmaps && (shape == Shape::plain || shape == Shape::cube);
    if (shape == Shape::cube)
        w = h = std::max(w, h);
    const int maxSize = MaxSide(rs, shape);
    if (maxSize <= 0)
        return false;
    // Each side is cut on its own, so this step can change the proportions: with a limit of 16384,
    // 20000 x 1000 becomes 16384 x 1000. Only FitTexels keeps them.
    w = std::min(w, maxSize);
    h = std::min(h, maxSize);
    FitTexels(w, h);
    return true;
}

// Example: a 256 x 256 cube in GL_RGBA8 with mip-maps and default depth has 65536 texels, so
// 262144 bytes per face and 1572864 for six. Mip-maps add 524288 and the depth buffer 262144,
// giving 2359296.
int64_t GglRenderTarget::BytesOf(const Format& format, int w, int h)
{
    if (w <= 0 || h <= 0)
        return 0;
    const int64_t texels = int64_t(w) * h;
    const GLenum depth = format.depth  ? format.depth
        : format.shape == Shape::depth ? kDefaultDepthTexture
                                       : kDefaultDepth;
    // A depth target has no colour texture and no separate depth buffer, so its one texture is the
    // whole cost.
    if (format.shape == Shape::depth)
        return texels * DepthTexelBytes(depth);
    int64_t colour = texels * ColourTexelBytes(format.colour);
    if (format.shape == Shape::cube)
        colour *= kCubeFaces;
    // Each mip level has a quarter of the texels of the one before; 1/4 + 1/16 + ... comes to
    // about a third.
    if (format.mipmaps)
        colour += colour / 3;
    // Depth is added once even for a cube, because its six faces share a single depth buffer.
    return colour + texels * DepthTexelBytes(depth);
}

int64_t GglRenderTarget::Bytes() const
{
    if (!framebuffer)
        return 0;
    // Built from the formats and size as made, not as asked for, so replacements and clamping are
    // reflected in the figure.
    Format made;
    made.shape = shape;
    made.colour = madeColour;
    made.depth = madeDepth;
    made.mipmaps = mipmapped;
    return BytesOf(made, width, height);
}

bool GglRenderTarget::Create(GglRenderState& rs, int w, int h, const Format& wanted,
                             const char* purpose)
{
    // Runs before any check, so a failed Create leaves the target empty instead of keeping the old
    // picture. It also ends a binding that is still active.
    Release(rs);
    if (w <= 0 || h <= 0)
        return Fail(purpose, "the size must be positive", w, h);
    FramebufferCalls& calls = Calls();
    if (!calls.Load(rs))
        return Fail(purpose, "the device has no framebuffer objects", w, h);

    // Works on a copy, because the mip-map wish in wanted is needed again if the shape falls back
    // to plain further down.
    Format format = wanted;
    format.shape = ShapeMade(rs, wanted.shape, purpose);
    // Rectangles and depth pictures are sampled without mip-maps.
    format.mipmaps =
        wanted.mipmaps && (format.shape == Shape::plain || format.shape == Shape::cube);
    if (format.shape == Shape::cube)
        w = h = std::max(w, h);  // the faces are square

    const int maxSize = MaxSide(rs, format.shape);
    if (maxSize <= 0)
        return Fail(purpose, "the device gives no size limit", w, h);
    // The device limit is applied before the texel limit; the second then sees sides that the
    // device accepts and can only reduce them.
    if (w > maxSize || h > maxSize) {
        if (GReporter::current)
            GReporter::current->Warning("%s: a render target of %d x %d is larger than the device "
                                        "allows; it is made %d x %d",
                                        purpose ? purpose : "Render target", w, h,
                                        std::min(w, maxSize), std::min(h, maxSize));
        w = std::min(w, maxSize);
        h = std::min(h, maxSize);
    }
    if (int64_t(w) * h > kMaxTargetTexels) {
        int cw = w, ch = h;
        FitTexels(cw, ch);
        if (GReporter::current)
            GReporter::current->Warning("%s: a render target of %d x %d holds more than %lld "
                                        "texels; it is made %d x %d",
                                        purpose ? purpose : "Render target", w, h,
                                        static_cast<long long>(kMaxTargetTexels), cw, ch);
        w = cw;
        h = ch;
    }

    // A depth texture defaults to a format without stencil, while a colour target's depth buffer
    // defaults to one with stencil.
    const GLenum fallbackDepth =
        format.shape == Shape::depth ? kDefaultDepthTexture : kDefaultDepth;
    GLenum depthFormat = format.depth ? format.depth : fallbackDepth;
    // At most three attempts follow: the depth format asked for, the default depth format in the
    // same shape, and last a plain 2D target. Each later attempt runs only if the earlier ones
    // were incomplete.
    bool complete = Build(rs, w, h, format, depthFormat);
    if (!complete && depthFormat != fallbackDepth) {
        SayOnce(kSaidDepthFormat, purpose,
                "the device cannot draw with depth format 0x%x; the default one is used",
                unsigned(depthFormat));
        depthFormat = fallbackDepth;
        complete = Build(rs, w, h, format, depthFormat);
    }
    if (!complete && format.shape != Shape::plain) {
        SayOnce(kSaidShapeIncomplete, purpose,
                "the device cannot draw into this kind of texture; a 2D target is made");
        format.shape = Shape::plain;
        // A plain target can have mip-maps even if the shape just given up could not, so the
        // caller's wish is read again. The depth format is reset too, since a depth texture's
        // default differs from that of a colour target.
        format.mipmaps = wanted.mipmaps;
        depthFormat = kDefaultDepth;
        complete = Build(rs, w, h, format, depthFormat);
    }
    if (!complete) {
        Release(rs);
        return Fail(purpose, "the framebuffer is incomplete", w, h);
    }
    // The size is recorded only on success; until then Release has left it at zero.
    width = w;
    height = h;
    failureSaid = false;
    return true;
}

// Makes one attempt and leaves the caller's texture and framebuffer bindings as they were. On
// failure the objects are deleted again, so Create can call it once more with other choices.
bool GglRenderTarget::Build(GglRenderState& rs, int w, int h, const Format& format,
                            GLenum depthFormat)
{
    DeleteObjects(rs);
    FramebufferCalls& calls = Calls();
    // These must be set before TextureTarget is asked, since it answers from shape. Bytes later
    // reads the same four fields.
    shape = format.shape;
    mipmapped = format.mipmaps;
    madeColour = format.colour;
    madeDepth = depthFormat;
    const GLenum target = TextureTarget();

    // The texture already bound to this target is remembered and put back below, so that creating
    // a target in the middle of drawing does not disturb the caller.
    GLint boundTexture = 0;
    rs.glGetIntegerv(BindingOf(target), &boundTexture);
    rs.glGenTextures(1, &texture);
    rs.glBindTexture(target, texture);
    // GL's default minifying filter expects mip-maps; a texture without them would be incomplete
    // and not sample properly, so the filter is set explicitly.
    rs.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                       mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    rs.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    rs.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    rs.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (shape == Shape::depth) {
        // Sampled as the depth values themselves, not as a comparison.
        rs.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        const bool stencil = HasStencil(depthFormat);
        // The pixel type has to match the internal format even though no data is passed: packed
        // depth and stencil formats accept only packed types, and GL rejects other combinations.
        const GLenum type = !stencil              ? GL_UNSIGNED_INT
            : depthFormat == GL_DEPTH32F_STENCIL8 ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV
                                                  : GL_UNSIGNED_INT_24_8;
        rs.glTexImage2D(target, 0, GLint(depthFormat), w, h, 0,
                        stencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT, type, nullptr);
    } else if (shape == Shape::cube) {
        rs.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        // The six faces get the same size and format, which a cube map needs to be complete.
        for (int face = 0; face < kCubeFaces; ++face)
            rs.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(format.colour),
                            w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        rs.glTexImage2D(target, 0, GLint(format.colour), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        nullptr);
    }
    // Creates the smaller levels at once, so that the texture is already complete before the first
    // Restore fills them from a real picture.
    if (mipmapped)
        calls.generateMipmap(target);
    rs.glBindTexture(target, GLuint(boundTexture));

    depthAttachment = AttachmentOf(depthFormat);
    // A depth target skips this, because its texture serves as the depth attachment; depthBuffer
    // then stays 0.
    if (shape != Shape::depth) {
        calls.genRenderbuffers(1, &depthBuffer);
        calls.bindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        calls.renderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
        calls.bindRenderbuffer(GL_RENDERBUFFER, 0);
    }

    // Another target may be bound at this moment, so the current framebuffer is saved rather than
    // assuming the window's own.
    GLint previous = 0;
    rs.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    calls.genFramebuffers(1, &framebuffer);
    calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (shape == Shape::depth) {
        calls.framebufferTexture2D(GL_FRAMEBUFFER, depthAttachment, GL_TEXTURE_2D, texture, 0);
        // No colour: the framebuffer's own draw and read buffers say so.
        rs.glDrawBuffer(GL_NONE);
        rs.glReadBuffer(GL_NONE);
    } else {
        // A cube starts with its first face attached, enough for the completeness check;
        // SelectFace swaps the attachment later.
        calls.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                   shape == Shape::cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target,
                                   texture, 0);
        calls.framebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER,
                                      depthBuffer);
    }
    const bool complete = calls.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    calls.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) {
        // Happens after the previous framebuffer is bound again, so the one being deleted is no
        // longer in use.
        DeleteObjects(rs);
        // A format the driver refused left its error behind; the next caller starts clean.
        while (rs.glGetError() != GL_NO_ERROR) {
        }
    }
    return complete;
}

// Rectangles use the ARB name whichever extension provides them. Plain and depth shapes are both
// ordinary 2D textures.
GLenum GglRenderTarget::TextureTarget() const
{
    switch (shape) {
    case Shape::rectangle:
        return GL_TEXTURE_RECTANGLE_ARB;
    case Shape::cube:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return GL_TEXTURE_2D;
    }
}

bool GglRenderTarget::Bind(GglRenderState& rs, int face)
{
    // A second Bind without a Restore is refused, since it would overwrite the saved framebuffer
    // with this target's own and the way back would be lost.
    if (!framebuffer || bound)
        return false;
    rs.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    rs.GetViewport(previousViewport[0], previousViewport[1], previousViewport[2],
                   previousViewport[3]);
    Calls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Has to be set before SelectFace, which refuses to work on an unbound target.
    bound = true;
    // The framebuffer keeps the face attached last time, so the wanted one is selected at each
    // Bind. A face outside 0 to 5 changes nothing.
    if (shape == Shape::cube)
        SelectFace(rs, face);
    rs.SetViewportAbs(0, 0, width, height);
    return true;
}

bool GglRenderTarget::SelectFace(GglRenderState&, int face)
{
    if (!bound || shape != Shape::cube || face < 0 || face >= kCubeFaces)
        return false;
    // Only the colour attachment changes. The depth buffer is shared by the faces, so depth drawn
    // for one face is still there for the next unless the caller clears it.
    Calls().framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                 GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), texture, 0);
    return true;
}

void GglRenderTarget::Restore(GglRenderState& rs)
{
    // Doing nothing when unbound lets Release call this unconditionally.
    if (!bound)
        return;
    bound = false;
    if (Calls().bindFramebuffer)
        Calls().bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    rs.SetViewportAbs(previousViewport[0], previousViewport[1], previousViewport[2],
                      previousViewport[3]);
    // Comes after the framebuffer switch, so the texture is read for its mip-maps only once it is
    // no longer being drawn into.
    MakeMipmaps(rs);
}

// Level 0 is the source and the other levels are overwritten; for a cube this covers the six
// faces, whichever were drawn. The caller's texture binding is kept.
void GglRenderTarget::MakeMipmaps(GglRenderState& rs)
{
    if (!mipmapped || !texture || !Calls().generateMipmap)
        return;
    const GLenum target = TextureTarget();
    GLint boundTexture = 0;
    rs.glGetIntegerv(BindingOf(target), &boundTexture);
    rs.glBindTexture(target, texture);
    Calls().generateMipmap(target);
    rs.glBindTexture(target, GLuint(boundTexture));
}

void GglRenderTarget::DeleteObjects(GglRenderState& rs)
{
    const FramebufferCalls& calls = Calls();
    if (framebuffer && calls.deleteFramebuffers)
        calls.deleteFramebuffers(1, &framebuffer);
    if (depthBuffer && calls.deleteRenderbuffers)
        calls.deleteRenderbuffers(1, &depthBuffer);
    if (texture)
        rs.glDeleteTextures(1, &texture);
    // Zeroed names make a second call harmless and turn Ok false.
    framebuffer = texture = depthBuffer = 0;
}

// The order matters: deleting a framebuffer that is still bound would make GL fall back to
// framebuffer 0, not to the one Bind replaced. Forget then clears the size.
void GglRenderTarget::Release(GglRenderState& rs)
{
    Restore(rs);
    DeleteObjects(rs);
    Forget();
}

// Makes no GL call, which is why it suits a lost context. The record of messages already said is
// kept, so rebuilding does not repeat them.
void GglRenderTarget::Forget()
{
    framebuffer = texture = depthBuffer = 0;
    width = height = 0;
    bound = false;
}

GLenum GglRenderTarget::ColourFormatOf(int32_t format)
{
    switch (format) {
    case kFmtGray:
        return GL_LUMINANCE8;
    case kFmtGrayA:
        return GL_LUMINANCE8_ALPHA8;
    case kFmtRGB:
    case kFmtBGR:
    case kFmtR8G8B8:
    case kFmtX8R8G8B8:
    case kFmtX8B8G8R8:
    case kFmtBGRX:
        // GL_RGB8 stores no alpha, so such a picture samples as fully opaque.
        return GL_RGB8;
    default:
        return GL_RGBA8;
    }
}

GLenum GglRenderTarget::DepthFormatOf(int32_t format)
{
    switch (format) {
    case kFmtD16:
    case kFmtD16Lockable:
        return GL_DEPTH_COMPONENT16;
    case kFmtD32:
        return GL_DEPTH_COMPONENT32;
    case kFmtD32FLockable:
        return GL_DEPTH_COMPONENT32F;
    case kFmtD24FS8:
        return GL_DEPTH32F_STENCIL8;
    case kFmtD15S1:
    case kFmtD24S8:
    case kFmtD24X8:
    case kFmtD24X4S4:
        return GL_DEPTH24_STENCIL8;
    default:
        // Passed on as Format::depth, 0 makes Create choose its default depth format.
        return 0;
    }
}

bool GglRenderTargetSet::Bind(GglRenderState& rs, GglRenderTarget* const* colours, int n,
                              GglRenderTarget* depth)
{
    // The first target must be usable and not bound by itself: it supplies the viewport and the
    // fallback, and the fallback needs to call its own Bind.
    if (bound || n <= 0 || !colours || !colours[0] || !colours[0]->Ok() || colours[0]->Bound())
        return false;
    FramebufferCalls& calls = Calls();
    // The device's figure is held between 1 and 8, the size of the member array. With a limit of
    // 4, a request for 6 targets uses the first 4.
    const int limit = std::clamp(int(rs.renderTargetLimit), 1, kMaxTargets);
    if (n > limit) {
        if (!saidLimit && GReporter::current)
            GReporter::current->Warning("Render target: %d colour targets asked at once; the "
                                        "device draws into %d",
                                        n, limit);
        saidLimit = true;
        n = limit;
    }
    if (depth && (!depth->Ok() || depth->MadeShape() != GglRenderTarget::Shape::depth)) {
        if (!saidDepth && GReporter::current)
            GReporter::current->Warning("Render target: the depth target is no depth texture "
                                        "(parameter \"type=depth\"); the pass keeps its own "
                                        "depth buffer");
        saidDepth = true;
        depth = nullptr;
    }
    GglRenderTarget& first = *colours[0];
    rs.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    rs.GetViewport(previousViewport[0], previousViewport[1], previousViewport[2],
                   previousViewport[3]);
    // A fresh framebuffer is made for each Bind and deleted in Restore; the targets' own
    // framebuffers stay untouched.
    calls.genFramebuffers(1, &framebuffer);
    calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum buffers[kMaxTargets] = {};
    count = 0;
    for (int i = 0; i < n; ++i) {
        GglRenderTarget* c = colours[i];
        // Plain pointers without ownership: the targets have to outlive the binding, because
        // Restore uses them again.
        members[i] = c;
        // An unusable entry keeps its place with GL_NONE instead of closing the gap. For targets
        // A, null, C the list is attachment 0, none, attachment 2, so shader output 2 still
        // reaches C.
        buffers[i] = GL_NONE;
        count = i + 1;
        if (!c || !c->Ok() || c->MadeShape() == GglRenderTarget::Shape::depth)
            continue;
        const GLenum target = c->TextureTarget();
        calls.framebufferTexture2D(
            GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i),
            target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : target,
            c->Texture(), 0);
        buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
    }
    // Without a depth texture the first target's own depth buffer is attached, so depth drawn
    // earlier into that target alone carries over into this pass.
    if (depth)
        calls.framebufferTexture2D(GL_FRAMEBUFFER, depth->DepthAttachment(), GL_TEXTURE_2D,
                                   depth->Texture(), 0);
    else if (first.DepthBuffer())
        calls.framebufferRenderbuffer(GL_FRAMEBUFFER, first.DepthAttachment(), GL_RENDERBUFFER,
                                      first.DepthBuffer());
    // The list is state of the bound framebuffer; a new one would otherwise draw into attachment 0
    // only.
    calls.drawBuffers(count, buffers);
    if (calls.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The earlier framebuffer goes back first, so that the first target's own Bind saves that
        // one and not the framebuffer about to be deleted.
        calls.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
        calls.deleteFramebuffers(1, &framebuffer);
        // Zero together with bound marks the fallback, and Restore chooses its path by it.
        framebuffer = 0;
        if (!saidIncomplete && GReporter::current)
            GReporter::current->Warning("Render target: the device cannot draw into these "
                                        "targets at once; only the first is drawn into");
        saidIncomplete = true;
        // The first target alone, as the device has it.
        if (!first.Bind(rs))
            return false;
        members[0] = &first;
        count = 1;
        bound = true;
        return true;
    }
    rs.SetViewportAbs(0, 0, first.Width(), first.Height());
    bound = true;
    return true;
}

void GglRenderTargetSet::Restore(GglRenderState& rs)
{
    if (!bound)
        return;
    bound = false;
    // In the fallback the first target did the binding itself, so its Restore brings back
    // framebuffer, viewport and mip-maps.
    if (!framebuffer) {
        members[0]->Restore(rs);
        return;
    }
    FramebufferCalls& calls = Calls();
    calls.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    // Deleting the framebuffer only detaches the textures; they still belong to their targets.
    calls.deleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    rs.SetViewportAbs(previousViewport[0], previousViewport[1], previousViewport[2],
                      previousViewport[3]);
    // Null entries were stored at Bind and are skipped; MakeMipmaps itself returns early for a
    // target made without mip-maps.
    for (int i = 0; i < count; ++i)
        if (members[i])
            members[i]->MakeMipmaps(rs);
}
