/*
 * Compiles the source of a ShaderPart into a GLSL shader object chosen by its type, and gives
 * ShaderProgram the same fields without any compiling. Define is the driver: it calls Load until
 * the source is processed, and Load hands the source to CreateShader or CreateShaderFromFile,
 * which fill the shader handle. Term releases that handle before the base class cleans up.
 */
#include "nodes/shader/SnShaderPart.h"

#include <cstring>

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnShaderPartBase, SnShaderNode)
SN_NODE_IMPLEMENT(SnShaderPart, SnShaderPartBase)
SN_NODE_IMPLEMENT(SnShaderProgram, SnShaderPartBase)

SnShaderPartBase::SnShaderPartBase()
{
    // Set before the derived constructors register the field, so a node that gives no type is a
    // vertex shader.
    type.setValue("VERTEX");
}

void SnShaderPartBase::registerFields(SnFieldRegistration& r)
{
    addMetadataField(r);
    r.field("type", type, SnFieldKindExposedField);
    r.field("url", url, SnFieldKindExposedField);
}

SnShaderPart::SnShaderPart()
{
    {
        // The inner block ends the registration before TakeClassFields uses the class table.
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        registerFields(r);
    }
    TakeClassFields(fieldData);
}

SnShaderProgram::SnShaderProgram()
{
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        registerFields(r);
    }
    TakeClassFields(fieldData);
}

int SnShaderPart::Define(GglRenderTraversal& t)
{
    if (getLoadState() != kFileProcessed) {
        const int answer = Load(t);
        if (answer <= 0)
            return answer;
    }
    GglRenderState* rs = t.renderState;
    defined = rs && rs->GetDeviceType() == 2;
    return defined ? 1 : 0;
}

int SnShaderPart::kindOfType() const
{
    const char* kind = type.getValue().getString();
    if (std::strcmp(kind, "VERTEX") == 0)
        return 1;
    return std::strcmp(kind, "FRAGMENT") == 0 ? 0 : -1;
}

int SnShaderPart::CreateShader(GglRenderTraversal& t, GShaderFormatType format, const char* source,
                               unsigned long length)
{
    const int kind = kindOfType();
    // An unknown type fails here without compiling and leaves the shader handle as it was.
    return kind < 0 ? -1 : CompileInto(shader, t, kind == 1, format, source, length);
}

int SnShaderPart::CreateShaderFromFile(GglRenderTraversal& t, const char* path, GFileFormat format)
{
    const int kind = kindOfType();
    return kind < 0 ? -1 : CompileFileInto(shader, t, kind == 1, path, format);
}

void SnShaderPart::Term()
{
    shader.Release();
    SnShaderPartBase::Term();
}
