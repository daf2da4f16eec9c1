#pragma once
// GglShaderProgram: one GLSL program object linked from shader objects, and the parameter
// interface through which nodes hand it uniform values and textures. It holds the shader objects
// attached to it, so that the render state can share a program among nodes whose shaders are the
// same objects. Parameter handles are uniform locations; every setter goes to the uniform in the
// way its declared type asks.

#include <map>
#include <vector>

#include "render/GShader.h"
#include "render/GShaderParameters.h"
#include "render/GglShader.h"

class GReporter;

class GglShaderProgram : public GShader, public GShaderParameters {
public:
    ~GglShaderProgram() override;

    using GShader::Release;
    bool Ok() const override { return program != 0; }
    // Deletes the GL object and forgets the call table.
    void Release(GOpenGLCalls& calls) override;

    // Attaches a shader object (held by the program until it goes).
    void Attach(GglShader* shader);
    // Links; true on success. A failure marks the program failed and warns "Error linking GL
    // shader '<name>':<log>". Reads the active uniforms' types for the setters.
    bool Link(GOpenGLCalls& calls, GReporter* reporter);
    // The attached shader objects, in attachment order.
    const std::vector<GglShader*>& Shaders() const { return attached; }

    // The declared type (GL_FLOAT_VEC3, GL_SAMPLER_2D, ...) and array size of the uniform at a
    // location; false for a location the program does not use.
    bool UniformType(unsigned long handle, GLenum& type, GLint& size) const;

    // GShaderParameters, on the program in use.
    int SetParameter(unsigned long handle, bool value) override;
    int SetParameter(unsigned long handle, float value) override;
    int SetParameter(unsigned long handle, const Point2d<float>& value) override;
    int SetParameter(unsigned long handle, const Point3<float>& value) override;
    int SetParameter(unsigned long handle, const Matrix& value) override;
    int SetParameter(unsigned long handle, int value) override;
    int SetParameterFArray(unsigned long handle, const float* values, unsigned long count) override;
    int SetParameter4FArray(unsigned long handle, const float* values,
                            unsigned long count) override;
    int SetTexture(GRenderState& rs, unsigned long unit, GTextureHandle& texture) override;
    // Sets the wrap modes of the texture bound on texture unit `unit` (the sampler's unit).
    int SetTextureOptions(GRenderState& rs, unsigned long unit, bool repeatS,
                          bool repeatT) override;
    bool GetParameter(const char* name, unsigned long& handle) override;

    GLhandleARB program = 0;
    bool inUse = false;
    GOpenGLCalls* calls = nullptr;

private:
    struct Uniform {
        GLenum type;
        GLint size;
    };
    // False when there is nothing to set: no call table or no such parameter.
    bool Settable(unsigned long handle) const;

    std::vector<GglShader*> attached;
    std::map<GLint, Uniform> uniforms;
};
