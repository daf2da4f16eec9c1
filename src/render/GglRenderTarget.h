#pragma once
// GglRenderTarget: an off-screen picture on an OpenGL framebuffer object. Its shape is a colour
// texture (2D or rectangle), a cube map whose faces are drawn one at a time, or a depth texture
// without colour; colour shapes draw with a depth (and stencil) buffer of the chosen format.
// Drawing is redirected into it between Bind and Restore; afterwards the texture holds the
// picture and can be bound like any other. Creation never fails silently: oversized targets are
// clamped to the device maximum, zero or negative sizes are refused, a shape or depth format the
// device lacks is replaced by what it has, and each is said once per target.
// GglRenderTargetSet: several colour targets and one depth target drawn into at once.

#include <GL/gl.h>

#include <cstdint>

class GglRenderState;

class GglRenderTarget {
public:
    // Texels a target holds at most, whatever the device allows: a world asking for a larger
    // one gets one of this area in the same proportions (64 MB of colour and as much of depth).
    static constexpr int64_t kMaxTargetTexels = int64_t(4096) * 4096;
    static constexpr int kCubeFaces = 6;

    enum class Shape : uint8_t { plain, rectangle, depth, cube };
    struct Format {
        Shape shape = Shape::plain;
        GLenum colour = GL_RGBA8;
        GLenum depth = 0;  // 0: the default depth and stencil buffer
        bool mipmaps = false;
    };

    GglRenderTarget() = default;
    GglRenderTarget(const GglRenderTarget&) = delete;
    GglRenderTarget& operator=(const GglRenderTarget&) = delete;

    // Makes (or remakes) the target at width x height; purpose names the user of the target in
    // messages. True when the target can be drawn into.
    bool Create(GglRenderState& rs, int width, int height, const Format& format,
                const char* purpose);
    bool Create(GglRenderState& rs, int width, int height, GLenum colourFormat, const char* purpose)
    {
        Format format;
        format.colour = colourFormat;
        return Create(rs, width, height, format, purpose);
    }
    // Redirects drawing into the target (face `face` of a cube) and sets the viewport to it,
    // remembering the framebuffer and viewport it replaces; false (and nothing changed) without
    // a target.
    bool Bind(GglRenderState& rs, int face = 0);
    // While bound: drawing goes to another face of a cube.
    bool SelectFace(GglRenderState& rs, int face);
    // Back to the framebuffer and viewport that Bind replaced; mip-maps are made again.
    void Restore(GglRenderState& rs);
    // Deletes the GL objects.
    void Release(GglRenderState& rs);
    // After the device lost its context: the names died with it and are dropped undeleted; the
    // next Create builds the target again.
    void Forget();
    // Rebuilds the mip-maps of the texture from its picture.
    void MakeMipmaps(GglRenderState& rs);

    // The size a target of width x height would be made at on this device (a cube's faces
    // square, the device's and kMaxTargetTexels' limits applied) and, in format, the shape it
    // would have, saying nothing; false when none would be made.
    static bool PlannedSize(GglRenderState& rs, Format& format, int& width, int& height);
    // The memory a target of this shape, formats and size takes: its texture (every face and
    // mip-map) and its depth buffer.
    static int64_t BytesOf(const Format& format, int width, int height);
    // What this target holds now; 0 when it holds nothing.
    int64_t Bytes() const;

    // The GL colour format for an image format code; RGBA for anything without its own.
    static GLenum ColourFormatOf(int32_t imageFormat);
    // The GL depth format for a depth format code; 0 for a code that names none.
    static GLenum DepthFormatOf(int32_t imageFormat);

    bool Ok() const { return framebuffer != 0; }
    bool Bound() const { return bound; }
    // The texture that holds the picture: the colour texture, or the depth texture.
    GLuint Texture() const { return texture; }
    // The texture's target: 2D, rectangle or cube map.
    GLenum TextureTarget() const;
    Shape MadeShape() const { return shape; }
    bool Mipmapped() const { return mipmapped; }
    // The depth buffer of a colour target (0 for a depth target, whose texture is its depth).
    GLuint DepthBuffer() const { return depthBuffer; }
    GLenum DepthAttachment() const { return depthAttachment; }
    int Width() const { return width; }
    int Height() const { return height; }
    // True once a failure was reported; cleared by the next successful creation.
    bool FailureSaid() const { return failureSaid; }

    // Says a replacement once per kind (a bit of kSaid...) over the target's life.
    void SayOnce(uint8_t bit, const char* purpose, const char* text, ...);
    static constexpr uint8_t kSaidCube = 1, kSaidRectangle = 2, kSaidDepthTexture = 4,
                             kSaidDepthFormat = 8, kSaidShapeIncomplete = 16,
                             kSaidUnknownDepth = 32;

private:
    bool Fail(const char* purpose, const char* why, int w, int h);
    // The shape the device can make of the one asked for.
    Shape ShapeMade(GglRenderState& rs, Shape wanted, const char* purpose);
    static Shape SupportedShape(const GglRenderState& rs, Shape wanted);
    // The longest side the device draws into for a shape; 0 when it gives no limit.
    static int MaxSide(GglRenderState& rs, Shape shape);
    // Scales width x height down, in proportion, to at most kMaxTargetTexels.
    static void FitTexels(int& width, int& height);
    // Builds the texture and depth buffer and checks the framebuffer; false when incomplete.
    bool Build(GglRenderState& rs, int w, int h, const Format& format, GLenum depthFormat);
    void DeleteObjects(GglRenderState& rs);

    GLuint framebuffer = 0, texture = 0, depthBuffer = 0;
    GLenum depthAttachment = 0;
    GLenum madeColour = 0, madeDepth = 0;  // the formats as made
    Shape shape = Shape::plain;
    bool mipmapped = false;
    int width = 0, height = 0;
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {};
    bool bound = false;
    bool failureSaid = false;
    uint8_t saidReplacements = 0;
};

class GglRenderTargetSet {
public:
    GglRenderTargetSet() = default;
    GglRenderTargetSet(const GglRenderTargetSet&) = delete;
    GglRenderTargetSet& operator=(const GglRenderTargetSet&) = delete;

    // Draws into the colour pictures of count targets (the first face of a cube) and the depth
    // texture of depth, all at once, with the first target's size as viewport; count is
    // bounded by the device's limit. A depth that is no depth texture leaves the first target's
    // own depth buffer in use. Said once each; false (nothing changed) without a usable first
    // target.
    bool Bind(GglRenderState& rs, GglRenderTarget* const* colours, int count,
              GglRenderTarget* depth);
    // Back to the framebuffer and viewport that Bind replaced.
    void Restore(GglRenderState& rs);
    bool Bound() const { return bound; }
    // The first colour target of the binding.
    const GglRenderTarget* First() const { return bound ? members[0] : nullptr; }
    int Count() const { return count; }

    static constexpr int kMaxTargets = 8;

private:
    GLuint framebuffer = 0;
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {};
    GglRenderTarget* members[kMaxTargets] = {};
    int count = 0;
    bool bound = false;
    bool saidLimit = false, saidDepth = false, saidIncomplete = false;
};
