#pragma once
// SnShaderPart and SnShaderProgram: the parts of the X3D programmable shaders. A ShaderPart
// (inside a ComposedShader) compiles its source into a GLSL shader object of its type, "VERTEX"
// or "FRAGMENT" (any other type makes none); a ShaderProgram (inside a ProgramShader) only keeps
// its type and url.

#include "nodes/shader/SnShaderNode.h"
#include "render/GShader.h"
#include "render/GglShader.h"
#include "scenegraph/SnSFString.h"

// What both part classes hold: metadata, type and url.
class SnShaderPartBase : public SnShaderNode {
    RT_DECLARE_ABSTRACT_TYPE(SnShaderPartBase);

public:
    SnShaderPartBase();

    SnSFString type;

protected:
    void registerFields(SnFieldRegistration& r);
};

class SnShaderPart : public SnShaderPartBase {
    SN_SHADER_NODE_DECLARE(SnShaderPart);

public:
    SnShaderPart();

    // While the source is not made: the loading answer when 0 or less. Then 0 without an
    // OpenGL device, else 1 (defined).
    int Define(GglRenderTraversal& t);
    bool isDefined() const { return defined; }
    GglShader* getShader() const { return shader.get(); }

    int CreateShader(GglRenderTraversal& t, GShaderFormatType format, const char* source,
                     unsigned long length) override;
    int CreateShaderFromFile(GglRenderTraversal& t, const char* path, GFileFormat format) override;
    void Term() override;

private:
    // 1 for "VERTEX", 0 for "FRAGMENT", -1 for any other type (exact, upper case).
    int kindOfType() const;

    GShaderHandle<GglShader> shader;
};

class SnShaderProgram : public SnShaderPartBase {
    SN_SHADER_NODE_DECLARE(SnShaderProgram);

public:
    SnShaderProgram();
};
