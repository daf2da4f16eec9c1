#pragma once
// SnShaderAppearance and SnMultiShaderAppearance: appearances whose look comes from GLSL shaders.
// A ShaderAppearance links its VertexShader and FragmentShader into one program (shared with
// every other appearance whose shaders are the same objects) and keeps the material and texture
// transform of a plain Appearance; without a ready fragment shader, or with shaders that did not
// compile or link, it draws as the plain Appearance. A MultiShaderAppearance applies the first
// appearance of its list, or itself as a plain Appearance when the list is empty.

#include "nodes/shape/SnAppearance.h"
#include "render/GShader.h"
#include "render/GglShaderProgram.h"
#include "scenegraph/SnSFBool.h"

class GReporter;

class SnShaderAppearance : public SnAppearance {
    SN_NODE_DECLARE(SnShaderAppearance);

public:
    SnShaderAppearance();

    using SnAppearance::Do;
    // Becomes the current appearance and visits every node-valued field.
    int Do(GTraversal& t) override;
    // A VertexShader or FragmentShader takes its field; anything else as for an Appearance.
    int addChild(SnNode* child) override;
    int Apply(GglRenderTraversal& t) override;

    GglShaderProgram* getProgram() const { return program.get(); }

    SnSFNode fragmentShader;
    SnSFNode vertexShader;
    SnSFBool transparent;

private:
    // Empties field and reports message once when node is not of class className.
    bool checkShaderKind(SnSFNode& field, SnNode*& node, const char* className, const char* message,
                         GReporter* reporter);

    GShaderHandle<GglShaderProgram> program;
};

class SnMultiShaderAppearance : public SnAppearance {
    SN_NODE_DECLARE(SnMultiShaderAppearance);

public:
    SnMultiShaderAppearance();

    using SnAppearance::Do;
    int Do(GTraversal& t) override;
    int Apply(GglRenderTraversal& t) override;

    SnMFNode shaderAppearance;
    SnMFNode shaderOp;
    SnSFBool transparent;

private:
    // Set while the inner appearance applies: an entry that leads back here draws plainly.
    bool busy = false;
};
