#include "render/GglRenderTarget.h"

#include "base/GReporter.h"
#include "media/image/ImageRecord.h"
#include "render/GglRenderState.h"

#include <algorithm>
#include <cmath>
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

    bool Load(const GOpenGLCalls& gl)
    {
        GLProcLookup lookup = gl.procLookup ? gl.procLookup : &GNSGLGetProcAddress;
        auto get = [lookup](auto& slot, const char* name) {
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
            get(checkFramebufferStatus, "glCheckFramebufferStatus");
    }
};

FramebufferCalls& Calls()
{
    static FramebufferCalls calls;
    return calls;
}

}  // namespace

bool GglRenderTarget::Fail(const char* purpose, const char* why, int w, int h)
{
    if (!failureSaid && GReporter::current)
        GReporter::current->Warning("%s: no render target of %d x %d (%s); drawn without the "
                                    "effect",
                                    purpose ? purpose : "Render target", w, h, why);
    failureSaid = true;
    return false;
}

bool GglRenderTarget::Create(GglRenderState& rs, int w, int h, GLenum colourFormat,
                             const char* purpose)
{
    Release(rs);
    if (w <= 0 || h <= 0)
        return Fail(purpose, "the size must be positive", w, h);
    FramebufferCalls& calls = Calls();
    if (!calls.Load(rs))
        return Fail(purpose, "the device has no framebuffer objects", w, h);

    GLint maxTexture = 0, maxRenderbuffer = 0;
    rs.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    rs.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    const int maxSize = maxRenderbuffer > 0 ? std::min(maxTexture, maxRenderbuffer) : maxTexture;
    if (maxSize <= 0)
        return Fail(purpose, "the device gives no size limit", w, h);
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
        const double scale = std::sqrt(double(kMaxTargetTexels) / (double(w) * double(h)));
        const int cw = std::max(1, int(double(w) * scale)),
                  ch = std::max(1, int(double(h) * scale));
        if (GReporter::current)
            GReporter::current->Warning("%s: a render target of %d x %d holds more than %lld "
                                        "texels; it is made %d x %d",
                                        purpose ? purpose : "Render target", w, h,
                                        static_cast<long long>(kMaxTargetTexels), cw, ch);
        w = cw;
        h = ch;
    }

    GLint boundTexture = 0;
    rs.glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    rs.glGenTextures(1, &colourTexture);
    rs.glBindTexture(GL_TEXTURE_2D, colourTexture);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    rs.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    rs.glTexImage2D(GL_TEXTURE_2D, 0, GLint(colourFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    nullptr);
    rs.glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));

    calls.genRenderbuffers(1, &depthBuffer);
    calls.bindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    calls.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    calls.bindRenderbuffer(GL_RENDERBUFFER, 0);

    GLint previous = 0;
    rs.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    calls.genFramebuffers(1, &framebuffer);
    calls.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    calls.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture,
                               0);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer);
    const bool complete = calls.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    calls.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (!complete) {
        Release(rs);
        return Fail(purpose, "the framebuffer is incomplete", w, h);
    }
    width = w;
    height = h;
    failureSaid = false;
    return true;
}

bool GglRenderTarget::Bind(GglRenderState& rs)
{
    if (!framebuffer || bound)
        return false;
    rs.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    rs.GetViewport(previousViewport[0], previousViewport[1], previousViewport[2],
                   previousViewport[3]);
    Calls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    rs.SetViewportAbs(0, 0, width, height);
    bound = true;
    return true;
}

void GglRenderTarget::Restore(GglRenderState& rs)
{
    if (!bound)
        return;
    bound = false;
    if (Calls().bindFramebuffer)
        Calls().bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    rs.SetViewportAbs(previousViewport[0], previousViewport[1], previousViewport[2],
                      previousViewport[3]);
}

void GglRenderTarget::Release(GglRenderState& rs)
{
    Restore(rs);
    const FramebufferCalls& calls = Calls();
    if (framebuffer && calls.deleteFramebuffers)
        calls.deleteFramebuffers(1, &framebuffer);
    if (depthBuffer && calls.deleteRenderbuffers)
        calls.deleteRenderbuffers(1, &depthBuffer);
    if (colourTexture)
        rs.glDeleteTextures(1, &colourTexture);
    Forget();
}

void GglRenderTarget::Forget()
{
    framebuffer = colourTexture = depthBuffer = 0;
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
        return GL_RGB8;
    default:
        return GL_RGBA8;
    }
}
