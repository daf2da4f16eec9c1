/*
 * Binds a device to the OpenGL context that is already current and answers questions about it
 * through one render state. The constructor creates that state before any context is looked for.
 * Init sets up the heap, asks the subclass for its context and only then marks the driver as
 * hardware. Descriptions and capability answers are read from the driver at each call, so they
 * need the context to be current.
 */
#include "render/GOpenglDevice.h"

#include "base/GReporter.h"
#include "render/GglRenderState.h"

#include <malloc.h>

#include <mutex>

GOpenglDevice::GOpenglDevice()
{
    deviceType = 2;
    renderState = new GglRenderState;
}

GOpenglDevice::~GOpenglDevice()
{
    // The offscreen device has already deleted the state and nulled the pointer by now; the delete
    // then does nothing.
    delete renderState;
}

void GOpenglDevice::KeepFrameHeap()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Large blocks come from the heap rather than fresh mappings, and the heap's free top is
        // only trimmed beyond what a frame of a large world uses.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

int GOpenglDevice::Init()
{
    KeepFrameHeap();
    context = CurrentContext();
    if (!context) {
        // The device's own reporter comes first, then the current global one; with neither, only
        // the 0 tells of the failure.
        GReporter* r = reporter ? reporter : GReporter::current;
        if (r)
            r->Error("No current OpenGL context to render with");
        return 0;
    }
    hardwareDriver = 1;
    return 1;
}

int GOpenglDevice::GetDeviceDescription(GStringT<char>& text)
{
    GglRenderState& gl = *renderState;
    auto str = [&gl](GLenum name) {
        const char* s = reinterpret_cast<const char*>(gl.glGetString(name));
        // glGetString answers null when it fails, for example without a current context; the text
        // then gets an empty part.
        return s ? s : "";
    };
    text.Assign(str(GL_VENDOR));
    text += (" - ");
    text += (str(GL_RENDERER));
    text += (" - ");
    text += (str(GL_VERSION));
    return 1;
}

GRenderState* GOpenglDevice::GetRenderState()
{
    if (!renderState)
        return renderState = new GglRenderState;
    // Until glLoadedForDevice is set, callers get null and must be ready for it.
    if (!renderState->glLoadedForDevice)
        return nullptr;
    renderState->device = this;
    return renderState;
}

int GOpenglDevice::ReleaseRenderState(GRenderState* state)
{
    // The device's own state survives a release and goes with the device; another state passed in
    // is deleted here.
    if (state && state != renderState)
        delete state;
    return 1;
}

int GOpenglDevice::GetZBits()
{
    GLint bits = 0;
    renderState->glGetIntegerv(GL_DEPTH_BITS, &bits);
    return bits;
}

int GOpenglDevice::GetCap(int cap)
{
    GglRenderState& gl = *renderState;
    auto query = [&gl](GLenum name) {
        GLint v = 0;
        gl.glGetIntegerv(name, &v);
        return int(v);
    };
    switch (cap) {
    case 2:
        return hardwareDriver;
    case 28:
        return 0;
    case 30:
        return query(GL_DEPTH_BITS);
    case 31:
        // Colour depth without alpha: 8 + 8 + 8 gives 24.
        return query(GL_RED_BITS) + query(GL_GREEN_BITS) + query(GL_BLUE_BITS);
    case 32:
        return query(GL_STENCIL_BITS);
    case 33:
        return query(GL_ALPHA_BITS);
    case 34:
        return gl.hasOcclusionQueries ? 1 : 0;
    case 36: {
        GLboolean stereo = GL_FALSE;
        gl.glGetBooleanv(GL_STEREO, &stereo);
        return stereo ? 1 : 0;
    }
    case 37:
        return gl.hasBlendEquation ? 1 : 0;
    default:
        // An unknown code gives -1, which stays distinct from the 0 of an unsupported feature.
        return -1;
    }
}
