#pragma once
// glTextureParameters: the OpenGL render state's texture limits, filtering and wrapping
// defaults. It begins with the image reader's options, so the render state hands it to the
// image reader and the texture nodes as their read options.

#include <GL/gl.h>

#include "media/image/GImage.h"
#include "render/GRenderState.h"

struct glTextureParameters : GImageReadOptions {
    // Formats uploaded without conversion: GRAY, RGB, RGBA, GRAYA and A8.
    static constexpr int32_t kUploadableFormats = 0x10002504;

    glTextureParameters();

    // Device maximum: each side becomes the power of two of the truncated base-2 logarithm;
    // the current maximum follows.
    void SetMaxSize(int w, int h);
    // Current maximum, reduced to a power of two the same way and never above the device's.
    void SetCurrentMaxSize(int w, int h);

    bool repeatS[GRenderState::kMaxTextureUnits];
    bool repeatT[GRenderState::kMaxTextureUnits];
    bool forceMipmap = false;
    bool noMipmap = false;
    float anisotropy = 1.0f;
    GLenum minFilter = GL_NEAREST, magFilter = GL_NEAREST;
    GLenum clampMode = GL_CLAMP_TO_EDGE;
    float borderColor[4] = {0, 0, 0, 1};
    GLenum texEnvModes[3] = {GL_DECAL, GL_MODULATE, GL_DECAL};
};

// The power of two of the truncated base-2 logarithm of a positive size.
int TruncatedPowerOfTwo(int size);
