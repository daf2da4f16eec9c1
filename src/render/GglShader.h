#pragma once
// GglShader: one GLSL shader object (vertex or fragment) made by the OpenGL render state and
// compiled from source text at once. A failed compile keeps the object, marked failed.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <string>

#include "render/GShader.h"

class GReporter;

class GglShader : public GShader {
public:
    // The longest source handed to the driver: its compiler may take minutes on a source of
    // megabytes, on the thread that draws.
    static constexpr size_t kMaxSourceBytes = 256 * 1024;

    using GShader::Release;
    bool Ok() const override { return handle != 0; }
    // Deletes the GL object.
    void Release(GOpenGLCalls& calls) override;

    // Loads and compiles the zero-terminated source; true on success. A failure marks the
    // object failed and warns "Error compiling GL shader '<name>':<log>" when the driver gives a
    // log and a reporter is given. A source longer than kMaxSourceBytes is not compiled: the
    // object is marked failed, with a warning naming the shader.
    bool SetSource(GOpenGLCalls& calls, const char* source, GReporter* reporter);

    GLhandleARB handle = 0;
    GLenum shaderType = GL_VERTEX_SHADER_ARB;
    std::string source;  // the text compiled, by which the render state shares the object
};
