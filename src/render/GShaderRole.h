#pragma once
// GShaderRole: the role in which an appearance drives a shader node, which lives in a library
// above the appearance's. Found with RoleOf (render/GNodeRoles.h).

class GglRenderTraversal;

class GShaderRole {
public:
    // Puts the shader in use for the geometry that follows. Answers above 0 when a program is
    // in use, 0 when the shader is not ready yet (still loading), -1 when it cannot be used
    // (failed for good, unknown language, no device support): the appearance then tries the
    // next shader of its list.
    virtual int ApplyShader(GglRenderTraversal& t) = 0;

protected:
    ~GShaderRole() = default;
};
