#pragma once
// SnPackagedShader and SnProgramShader: the X3D shader nodes that never yield a program here.
// A PackagedShader tries its url values (effect files and the like are no GLSL) and gives up; a
// ProgramShader keeps its ShaderProgram nodes and applies nothing. Both are read, written,
// routed and copied like every shader node.

#include "nodes/shader/SnX3DShaderNode.h"
#include "scenegraph/SnMFNode.h"

class SnPackagedShader : public SnX3DShaderNode {
    SN_SHADER_NODE_DECLARE(SnPackagedShader);

public:
    SnPackagedShader();

    // While loading: the loading answer (0, then -1 once every url failed); -1 afterwards.
    int Apply(GglRenderTraversal& t) override;
};

class SnProgramShader : public SnX3DShaderNode {
    SN_SHADER_NODE_DECLARE(SnProgramShader);

public:
    SnProgramShader();

    // Applies nothing and loads nothing: 0.
    int Apply(GglRenderTraversal& t) override { return 0; }

    SnMFNode programs;
};
