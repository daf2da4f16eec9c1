#pragma once
// GPixelStoreScope: sets the pixel row alignments for one upload or read-back and gives the
// caller's values back when it ends, so no upload depends on what an earlier one left behind.

#include "render/GOpenGLCalls.h"

class GPixelStoreScope {
public:
    explicit GPixelStoreScope(GOpenGLCalls& calls) : gl(calls)
    {
        gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedUnpack);
        gl.glGetIntegerv(GL_PACK_ALIGNMENT, &savedPack);
    }
    ~GPixelStoreScope()
    {
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, savedUnpack);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, savedPack);
    }
    GPixelStoreScope(const GPixelStoreScope&) = delete;
    GPixelStoreScope& operator=(const GPixelStoreScope&) = delete;

    void SetUnpackAlignment(GLint bytes) { gl.glPixelStorei(GL_UNPACK_ALIGNMENT, bytes); }
    void SetPackAlignment(GLint bytes) { gl.glPixelStorei(GL_PACK_ALIGNMENT, bytes); }

private:
    GOpenGLCalls& gl;
    GLint savedUnpack = 4, savedPack = 4;
};
