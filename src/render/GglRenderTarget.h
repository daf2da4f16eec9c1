#pragma once
// GglRenderTarget: an off-screen picture on an OpenGL framebuffer object, a colour texture with a
// depth and stencil buffer. Drawing is redirected into it between Bind and Restore; afterwards
// the texture holds the picture and can be bound like any other. Creation never fails silently:
// oversized targets are clamped to the device maximum, zero or negative sizes are refused, and a
// target that cannot be made says so once and leaves the caller to draw without the effect.

#include <GL/gl.h>

#include <cstdint>

class GglRenderState;

class GglRenderTarget {
public:
    // Texels a target holds at most, whatever the device allows: a world asking for a larger
    // one gets one of this area in the same proportions (64 MB of colour and as much of depth).
    static constexpr int64_t kMaxTargetTexels = int64_t(4096) * 4096;

    GglRenderTarget() = default;
    GglRenderTarget(const GglRenderTarget&) = delete;
    GglRenderTarget& operator=(const GglRenderTarget&) = delete;

    // Makes (or remakes) the target at width x height with the given GL colour format; purpose
    // names the user of the target in messages. True when the target can be drawn into.
    bool Create(GglRenderState& rs, int width, int height, GLenum colourFormat,
                const char* purpose);
    // Redirects drawing into the target and sets the viewport to it, remembering the
    // framebuffer and viewport it replaces; false (and nothing changed) without a target.
    bool Bind(GglRenderState& rs);
    // Back to the framebuffer and viewport that Bind replaced.
    void Restore(GglRenderState& rs);
    // Deletes the GL objects.
    void Release(GglRenderState& rs);
    // After the device lost its context: the names died with it and are dropped undeleted; the
    // next Create builds the target again.
    void Forget();

    // The GL colour format for an image format code; RGBA for anything without its own.
    static GLenum ColourFormatOf(int32_t imageFormat);

    bool Ok() const { return framebuffer != 0; }
    bool Bound() const { return bound; }
    GLuint Texture() const { return colourTexture; }
    int Width() const { return width; }
    int Height() const { return height; }
    // True once a failure was reported; cleared by the next successful creation.
    bool FailureSaid() const { return failureSaid; }

private:
    bool Fail(const char* purpose, const char* why, int w, int h);

    GLuint framebuffer = 0, colourTexture = 0, depthBuffer = 0;
    int width = 0, height = 0;
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {};
    bool bound = false;
    bool failureSaid = false;
};
