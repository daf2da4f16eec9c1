#pragma once
// SnComposedShader: the node "ComposedShader": links the GLSL shader objects of its ShaderPart
// nodes into one program and passes its interface fields to the program's uniforms. It waits
// until every part has its source; a program that fails to link is reported and not used, so
// the appearance falls back to the next shader or to fixed-function drawing. Nodes whose parts
// compile to the same shader objects share one program.

#include "nodes/shader/SnX3DShaderNode.h"
#include "render/GShader.h"
#include "render/GglShaderProgram.h"
#include "scenegraph/SnMFNode.h"

class SnComposedShader : public SnX3DShaderNode {
    SN_SHADER_NODE_DECLARE(SnComposedShader);

public:
    SnComposedShader();

    // A ShaderPart joins parts; metadata goes to metadata.
    int addChild(SnNode* child) override;
    // 0 without an OpenGL device, -1 when the language cannot be used (reported by name), 1 with
    // the program made and mapped.
    int Define(GglRenderTraversal& t);
    // 8 with the program in use and its parameters set; a part's answer (0 loading, -1 given up)
    // while one is not ready; -1 when the language cannot be used or the program did not link.
    int Apply(GglRenderTraversal& t) override;
    // Drops the program: the next Apply defines and links anew.
    void set_activate(SnField* value) override;
    // New parts make the next Apply define and link anew.
    int OnFieldChanged(SnField* field) override;
    void Term() override;

    GglShaderProgram* getProgram() const { return program.get(); }

    SnMFNode parts;

private:
    GShaderHandle<GglShaderProgram> program;
    GString refusedLanguage;  // the language last refused, reported once
};
