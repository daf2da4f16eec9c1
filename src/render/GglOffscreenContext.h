#pragma once
// GglOffscreenContext: a compatibility-profile OpenGL context on a Mesa pbuffer, created through
// EGL on the surfaceless platform, so drawing and reading back work without any display. Tests
// and the probe tool draw into it.

#include <EGL/egl.h>

class GReporter;

class GglOffscreenContext {
public:
    GglOffscreenContext() = default;
    GglOffscreenContext(const GglOffscreenContext&) = delete;
    GglOffscreenContext& operator=(const GglOffscreenContext&) = delete;
    ~GglOffscreenContext();

    // Creates the context with a width x height RGB8 buffer with at least the given depth,
    // stencil and alpha bits and makes it current on the calling thread. 1 on success; failures
    // go to the reporter.
    int Create(int width, int height, GReporter* reporter = nullptr, int depthBits = 24,
               int stencilBits = 8, int alphaBits = 8);
    // Whether a buffer with at least these bits can be made.
    static bool Supports(int depthBits, int stencilBits, int alphaBits);
    // Makes the context current again (after another context was used).
    int MakeCurrent();
    // Releases and destroys the context and its buffer.
    void Destroy();

    bool IsValid() const { return context != EGL_NO_CONTEXT; }
    EGLContext GetContext() const { return context; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int width = 0, height = 0;
};
