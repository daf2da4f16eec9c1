#pragma once
// GOpenGLCalls: the table through which every OpenGL call goes. The OpenGL 1.1 core and the GLU
// functions are bound to the linked libraries; every newer entry point is looked up by name at
// run time, one group (a GL version or an extension) at a time, and flagged when it was found.

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdint>

using GLProcAddress = void (*)();
using GLProcLookup = GLProcAddress (*)(const char* name);

// The address of an OpenGL entry point for the current context (EGL or GLX), or null.
GLProcAddress GNSGLGetProcAddress(const char* name);

struct GOpenGLCalls {
    int32_t unused;

#define GL_CORE11(name) decltype(&::name) name;
#define GL_EXT_SLOT(name, type) type name;
#include "render/GOpenGLEntryPoints.inc"
#undef GL_CORE11
#undef GL_EXT_SLOT

    decltype(&::gluErrorString) gluErrorString;
    decltype(&::gluNewTess) gluNewTess;
    decltype(&::gluDeleteTess) gluDeleteTess;
    decltype(&::gluTessCallback) gluTessCallback;
    decltype(&::gluTessBeginContour) gluTessBeginContour;
    decltype(&::gluTessVertex) gluTessVertex;
    decltype(&::gluTessEndContour) gluTessEndContour;
    decltype(&::gluTessNormal) gluTessNormal;
    decltype(&::gluScaleImage) gluScaleImage;
    decltype(&::gluBuild2DMipmaps) gluBuild2DMipmaps;
    decltype(&::gluBeginPolygon) gluBeginPolygon;
    decltype(&::gluEndPolygon) gluEndPolygon;

    bool hasVersion12, hasVersion13, hasVersion14, hasVersion15;
    bool hasVertexArray, hasCompiledVertexArray, hasRescaleNormal, hasClipVolumeHint;
    bool hasGenerateMipmap, hasAnisotropicFilter, hasBlendFuncSeparate, hasBlendColor;
    bool hasBlendMinmax, hasBlendSubtract, hasCubeMap, hasDepthTexture, hasTexture3D;
    bool hasNonPowerOfTwo, hasMirroredRepeat, hasTextureCompression, hasS3tc, hasVtc;
    bool hasTextureRectangleARB, hasTextureRectangleEXT, hasTextureRectangleNV, hasMultisample;
    bool hasVertexBufferObject, hasVertexProgram, hasFragmentProgram, hasPointParametersARB;
    bool hasSecondaryColor, hasPointParametersEXT, hasFogCoord, hasShaderObjects;
    bool hasVertexShader, hasFragmentShader, hasShadingLanguage100, hasCgShader;
    bool hasFramebufferObject, hasDrawBuffers, hasColorBufferFloat;

    // How names are looked up; GNSGLGetProcAddress unless a test replaces it.
    GLProcLookup procLookup;

    // Zeroes the whole table, then restores the lookup function.
    void Clear();

    // Binds one known group; 1 when the group is known and every entry point was found.
    int glh_init_extension(const char* name);

    // The number of extension slots and their names, for tests and diagnostics.
    static int ExtensionSlotCount();
    static const char* ExtensionSlotName(int index);
    // The address of extension slot index, or null when index is out of range.
    GLProcAddress ExtensionSlot(int index) const;
    void SetExtensionSlot(int index, GLProcAddress address);
};
