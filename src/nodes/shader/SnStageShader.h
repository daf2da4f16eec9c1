#pragma once
// SnVertexShader and SnFragmentShader: the nodes "VertexShader" and "FragmentShader", one GLSL
// shader each, made from their url and linked into one program by a ShaderAppearance. The twins
// share SnStageShader and differ in the kind of shader object and in their ready answer.

#include "nodes/shader/SnShaderNode.h"
#include "render/GShader.h"
#include "render/GglShader.h"

class SnStageShader : public SnShaderNode {
    RT_DECLARE_ABSTRACT_TYPE(SnStageShader);

public:
    // While the source is not made: the loading answer when 0 or less; -1 without an OpenGL
    // device; the ready answer (vertex 1, fragment 2) with a shader object, else 0.
    int Apply(GglRenderTraversal& t) override;
    int CreateShader(GglRenderTraversal& t, GShaderFormatType format, const char* source,
                     unsigned long length) override;
    int CreateShaderFromFile(GglRenderTraversal& t, const char* path, GFileFormat format) override;
    void Term() override;

    GglShader* getShader() const { return shader.get(); }
    // Interface fields set up for a texture parameter again on the next apply.
    int& texturesPending() { return compositeTexturesPending; }

protected:
    SnStageShader(bool vertex, int readyAnswer) : vertex(vertex), readyAnswer(readyAnswer) { }
    void registerFields(SnFieldRegistration& r);

private:
    const bool vertex;
    const int readyAnswer;
    GShaderHandle<GglShader> shader;
};

class SnVertexShader : public SnStageShader {
    SN_SHADER_NODE_DECLARE(SnVertexShader);

public:
    SnVertexShader();
};

class SnFragmentShader : public SnStageShader {
    SN_SHADER_NODE_DECLARE(SnFragmentShader);

public:
    SnFragmentShader();
};
