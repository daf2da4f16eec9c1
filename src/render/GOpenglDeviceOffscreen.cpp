/*
 * Lets a device make the context it adopts: the chosen format is stored, Init creates the context
 * from it and makes it current, and the base Init then adopts it through CurrentContext.
 */
#include "render/GOpenglDeviceOffscreen.h"

#include "render/GglRenderState.h"

GOpenglDeviceOffscreen::~GOpenglDeviceOffscreen()
{
    // The render state releases its OpenGL objects while its context still exists.
    if (offscreen.IsValid())
        offscreen.MakeCurrent();
    // The state goes here because the offscreen member is destroyed before the base destructor
    // runs; the null keeps the base from deleting it again.
    delete renderState;
    renderState = nullptr;
}

int GOpenglDeviceOffscreen::SetDefaultPixelFormat(bool, bool, bool stereo, int depth, int alpha,
                                                  int stencil, bool)
{
    // A refused format leaves the earlier bit counts in place.
    if (stereo || !GglOffscreenContext::Supports(depth, stencil, alpha))
        return 0;
    depthBits = depth;
    stencilBits = stencil;
    alphaBits = alpha;
    return 1;
}

int GOpenglDeviceOffscreen::Init()
{
    // While the context is valid a later Init reuses it, so a new format or size does not apply to
    // it.
    if (!offscreen.IsValid() &&
        !offscreen.Create(width, height, reporter, depthBits, stencilBits, alphaBits))
        return 0;
    if (!offscreen.MakeCurrent())
        return 0;
    return GOpenglDevice::Init();
}

int GOpenglDeviceOffscreen::GetBackBufferSize(int& w, int& h)
{
    if (!offscreen.IsValid())
        return -1;
    w = offscreen.GetWidth();
    h = offscreen.GetHeight();
    return 1;
}

void* GOpenglDeviceOffscreen::CurrentContext()
{
    EGLContext current = eglGetCurrentContext();
    // Another EGL context that happens to be current counts as none.
    return current != EGL_NO_CONTEXT && current == offscreen.GetContext() ? current : nullptr;
}
