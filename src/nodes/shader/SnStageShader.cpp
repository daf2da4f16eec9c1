/*
 * Gives the vertex and the fragment shader node one implementation, told apart by two constructor
 * arguments: the kind of GLSL object to compile and the answer that reports it ready. Apply is the
 * driver: until the url is processed it calls Load, which comes back through CreateShader or
 * CreateShaderFromFile to fill the shader handle. Term empties that handle before the base class
 * cleans up.
 */
#include "nodes/shader/SnStageShader.h"

#include "nodes/shape/ShapeFieldFlags.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnStageShader, SnShaderNode)
SN_NODE_IMPLEMENT(SnVertexShader, SnStageShader)
SN_NODE_IMPLEMENT(SnFragmentShader, SnStageShader)

void SnStageShader::registerFields(SnFieldRegistration& r)
{
    r.field("url", url, SnFieldKindExposedField);
    r.field("mustEvaluate", mustEvaluate, SnFieldKindField);
    r.field("paramName", paramName, SnFieldKindExposedField);
    r.field("paramType", paramType, SnFieldKindExposedField);
    addMetadataField(r);
}

SnVertexShader::SnVertexShader() : SnStageShader(true, 1)
{
    {
        // The registration has to end before TakeClassFields uses the class table, hence the inner
        // block.
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        registerFields(r);
    }
    TakeClassFields(fieldData);
}

SnFragmentShader::SnFragmentShader() : SnStageShader(false, 2)
{
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        registerFields(r);
    }
    TakeClassFields(fieldData);
}

int SnStageShader::Apply(GglRenderTraversal& t)
{
    if (getLoadState() != kFileProcessed) {
        const int answer = Load(t);
        if (answer <= 0)
            return answer;
    }
    GglRenderState* rs = t.renderState;
    if (!rs || rs->GetDeviceType() != 2)
        return -1;
    // Holding a shader object is not enough: one that is not Ok answers 0, just like none.
    return shader && shader->Ok() ? readyAnswer : 0;
}

int SnStageShader::CreateShader(GglRenderTraversal& t, GShaderFormatType format, const char* source,
                                unsigned long length)
{
    return CompileInto(shader, t, vertex, format, source, length);
}

int SnStageShader::CreateShaderFromFile(GglRenderTraversal& t, const char* path, GFileFormat format)
{
    // The node decides the kind of shader; the file's extension only says GLSL.
    return CompileFileInto(shader, t, vertex, path, format);
}

void SnStageShader::Term()
{
    shader.Release();
    SnShaderNode::Term();
}
