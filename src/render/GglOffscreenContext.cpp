/*
 * Opens an EGL display, picks a pbuffer config and makes an OpenGL context that draws into that
 * pbuffer instead of a window. Create runs these steps in a fixed order, each using the handles of
 * those before it, and stores the display, surface and context in the object as it goes. A step
 * that fails reports through Fail and ends Create with 0; what was made by then stays in the
 * object for the next Destroy. Destroy runs at the start of Create and in the destructor, so an
 * object holds at most one context.
 */
#include "render/GglOffscreenContext.h"

#include <EGL/eglext.h>

#include <cstring>
#include <vector>

#include "base/GReporter.h"

namespace {

// Matches whole names in a space-separated list. A plain substring search would find
// "EGL_KHR_image" inside "EGL_KHR_image_base"; here the '_' after the match rejects it and the
// search goes on behind it.
bool HasToken(const char* list, const char* name)
{
    // eglQueryString answers null for EGL_NO_DISPLAY when the EGL library has no client
    // extensions, which counts as "not found".
    if (!list)
        return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// The surfaceless platform needs no display server; other platforms are the fallback.
EGLDisplay OpenDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasToken(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        // Extension functions are fetched by name at run time; a null pointer or EGL_NO_DISPLAY
        // from this path falls through to the default display below.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY)
                return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// EGL sorts deeper colour first, so a request for "at least 8 bits" is answered with a 10-bit
// buffer when alpha is not asked for; reading that back converts every pixel. The first config
// with 8-bit channels is taken, any matching one only when there is none.
bool ChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig& chosen)
{
    // Asked twice: with no array EGL only gives the number of matches, then the second call fills
    // an array of that size.
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count < 1)
        return false;
    std::vector<EGLConfig> configs(size_t(count), nullptr);
    if (!eglChooseConfig(display, attributes, configs.data(), count, &count) || count < 1)
        return false;
    // The second call may return fewer configs than the first announced, so the unfilled tail is
    // cut off before the loop.
    configs.resize(size_t(count));
    chosen = configs.front();
    for (EGLConfig config : configs) {
        // Zero start values mean that a failed attribute query cannot pass for an 8-bit channel.
        EGLint red = 0, green = 0, blue = 0;
        eglGetConfigAttrib(display, config, EGL_RED_SIZE, &red);
        eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &blue);
        if (red == 8 && green == 8 && blue == 8) {
            chosen = config;
            break;
        }
    }
    return true;
}

// Returns 0 so that Create can report and leave in one statement. Without a reporter from the
// caller the current one is used, and without either the failure is silent.
int Fail(GReporter* reporter, const char* what)
{
    GReporter* r = reporter ? reporter : GReporter::current;
    if (r)
        r->Error("Offscreen OpenGL context: %s failed (EGL error 0x%x)", what, eglGetError());
    return 0;
}

}  // namespace

GglOffscreenContext::~GglOffscreenContext()
{
    Destroy();
}

// Only looks for a matching config; no surface or context is made. The bit counts are minimums, so
// asking for 16 depth bits is also met by a 24-bit buffer. Initialising a display that is already
// initialised has no further effect in EGL.
bool GglOffscreenContext::Supports(int depthBits, int stencilBits, int alphaBits)
{
    EGLDisplay d = OpenDisplay();
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr))
        return false;
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,   EGL_DEPTH_SIZE,  depthBits,
                                 EGL_STENCIL_SIZE, stencilBits,     EGL_ALPHA_SIZE,
                                 alphaBits,        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    return eglChooseConfig(d, attributes, &config, 1, &count) && count > 0;
}

int GglOffscreenContext::Create(int w, int h, GReporter* reporter, int depthBits, int stencilBits,
                                int alphaBits)
{
    Destroy();
    // Accepts 1 to 16384 a side. The previous context is already gone at this point, so a refused
    // size leaves the object empty.
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return Fail(reporter, "size check");

    display = OpenDisplay();
    if (display == EGL_NO_DISPLAY)
        return Fail(reporter, "eglGetDisplay");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return Fail(reporter, "eglInitialize");

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       alphaBits,
                                       EGL_DEPTH_SIZE,
                                       depthBits,
                                       EGL_STENCIL_SIZE,
                                       stencilBits,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    if (!ChooseConfig(display, configAttributes, config))
        return Fail(reporter, "eglChooseConfig");

    const EGLint surfaceAttributes[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
        return Fail(reporter, "eglCreatePbufferSurface");

    // The bound API is per-thread state and starts as OpenGL ES, so it must be set before
    // eglCreateContext for a desktop OpenGL context to result.
    if (!eglBindAPI(EGL_OPENGL_API))
        return Fail(reporter, "eglBindAPI");
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // An EGL that refuses the profile attribute may still make a context without it, so a second
    // attempt passes no attributes.
    if (context == EGL_NO_CONTEXT) {
        const EGLint plain[] = {EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, plain);
    }
    if (context == EGL_NO_CONTEXT)
        return Fail(reporter, "eglCreateContext");

    width = w;
    height = h;
    if (!MakeCurrent())
        return Fail(reporter, "eglMakeCurrent");
    return 1;
}

// The one pbuffer serves for both drawing and reading, so a read-back sees what was drawn. Answers
// 0 when no context exists.
int GglOffscreenContext::MakeCurrent()
{
    if (context == EGL_NO_CONTEXT)
        return 0;
    return eglMakeCurrent(display, surface, surface, context) ? 1 : 0;
}

void GglOffscreenContext::Destroy()
{
    if (display == EGL_NO_DISPLAY)
        return;
    // A context that is still current is only marked for deletion by EGL, so it is released from
    // this thread first.
    if (eglGetCurrentContext() == context && context != EGL_NO_CONTEXT)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    // The display is shared by every context of the process and stays initialised.
    context = EGL_NO_CONTEXT;
    // With the handles reset, a second Destroy returns at its first check and Create can start
    // afresh.
    surface = EGL_NO_SURFACE;
    display = EGL_NO_DISPLAY;
    width = height = 0;
}
