/*
 * Joins attached shader objects into one GLSL program and passes uniform values and textures to
 * it. Attach counts each shader, and the destructor gives those counts back. Link records type and
 * size for each active uniform that has a location, and SetParameterFArray reads that record to
 * choose its OpenGL call. The uniform setters answer 0 without calling OpenGL while `calls` or
 * `program` is unset, and 1 once the value is handed over. The glUniform calls act on the program
 * in use, so this program must be current before a setter runs.
 */
#include "render/GglShaderProgram.h"

#include "render/GOpenGLCalls.h"
#include "render/GglRenderState.h"

void GglShaderReportLinkLog(GOpenGLCalls& calls, GLhandleARB object, const std::string& name,
                            GReporter* reporter);

GglShaderProgram::~GglShaderProgram()
{
    // The attached objects were counted by this program.
    for (GglShader* shader : attached) {
        // The count falling from 1 to 0 releases the GL object. The C++ object is deleted only
        // when marked orphaned; otherwise it lives on for another owner.
        if (--shader->refCount <= 0) {
            shader->refCount = 0;
            shader->Release();
            if (shader->orphaned)
                delete shader;
        }
    }
}

void GglShaderProgram::Release(GOpenGLCalls& with)
{
    if (program != 0 && with.glDeleteObjectARB)
        with.glDeleteObjectARB(program);
    program = 0;
    // With calls and program cleared, Settable and GetParameter refuse, so handles that callers
    // still keep do nothing. The attached list and its counts stay until the destructor.
    calls = nullptr;
    inUse = false;
}

void GglShaderProgram::Attach(GglShader* shader)
{
    if (!shader)
        return;
    // One count per call: a shader attached twice is listed twice, and the destructor takes both
    // counts back.
    ++shader->refCount;
    attached.push_back(shader);
    // The GL attachment happens here or not at all, so calls, program and the shader's handle must
    // be set before Attach.
    if (calls && program && shader->handle)
        calls->glAttachObjectARB(program, shader->handle);
}

bool GglShaderProgram::Link(GOpenGLCalls& with, GReporter* reporter)
{
    // Linking may move uniforms to other locations, so the old record goes first; a failed link
    // leaves it empty.
    uniforms.clear();
    with.glLinkProgramARB(program);
    GLint status = 0;
    with.glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!status) {
        statusFlags |= failed;
        GglShaderReportLinkLog(with, program, name, reporter);
        return false;
    }
    statusFlags &= ~failed;
    GLint count = 0;
    with.glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    for (GLint i = 0; i < count; ++i) {
        char uniformName[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        with.glGetActiveUniformARB(program, GLuint(i), sizeof uniformName, &length, &size, &type,
                                   uniformName);
        if (length <= 0)
            continue;
        // An array is also found by its name with "[0]".
        std::string key(uniformName, size_t(length));
        // "lights[0]" has 9 characters and is cut to 6, giving "lights". The size test keeps a
        // bare "[0]" from becoming an empty name.
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0)
            key.resize(key.size() - 3);
        const GLint location = with.glGetUniformLocationARB(program, key.c_str());
        // Built-in uniforms such as gl_ModelViewMatrix can be listed as active yet have location
        // -1; they are left out, as no setter can reach them.
        if (location >= 0)
            uniforms[location] = Uniform {type, size};
    }
    return true;
}

bool GglShaderProgram::UniformType(unsigned long handle, GLenum& type, GLint& size) const
{
    auto found = uniforms.find(GLint(handle));
    // On false, type and size are left untouched; SetParameterFArray relies on this for its
    // GL_FLOAT default.
    if (handle == kNoParameter || found == uniforms.end())
        return false;
    type = found->second.type;
    size = found->second.size;
    return true;
}

bool GglShaderProgram::Settable(unsigned long handle) const
{
    return calls && program && handle != kNoParameter;
}

int GglShaderProgram::SetParameter(unsigned long handle, bool value)
{
    if (!Settable(handle))
        return 0;
    calls->glUniform1iARB(GLint(handle), value ? 1 : 0);
    return 1;
}

int GglShaderProgram::SetParameter(unsigned long handle, float value)
{
    if (!Settable(handle))
        return 0;
    calls->glUniform1fARB(GLint(handle), value);
    return 1;
}

int GglShaderProgram::SetParameter(unsigned long handle, const Point2d<float>& value)
{
    if (!Settable(handle))
        return 0;
    const float v[2] = {value.x, value.y};
    calls->glUniform2fvARB(GLint(handle), 1, v);
    return 1;
}

int GglShaderProgram::SetParameter(unsigned long handle, const Point3<float>& value)
{
    if (!Settable(handle))
        return 0;
    const float v[3] = {value.x, value.y, value.z};
    calls->glUniform3fvARB(GLint(handle), 1, v);
    return 1;
}

int GglShaderProgram::SetParameter(unsigned long handle, const Matrix& value)
{
    if (!Settable(handle))
        return 0;
    // Row vectors on the left: the rows in memory are OpenGL's columns.
    calls->glUniformMatrix4fvARB(GLint(handle), 1, GL_FALSE, &value.m[0][0]);
    return 1;
}

int GglShaderProgram::SetParameter(unsigned long handle, int value)
{
    if (!Settable(handle))
        return 0;
    calls->glUniform1iARB(GLint(handle), value);
    return 1;
}

int GglShaderProgram::SetParameterFArray(unsigned long handle, const float* values,
                                         unsigned long count)
{
    // Here count is the number of floats, not of vectors. A uniform without a record keeps type
    // GL_FLOAT and takes the default branch.
    if (!Settable(handle) || !values || count == 0)
        return 0;
    // Flat values go to the uniform in its own vector size, so that three floats per value
    // reach a vec3 array as well as a float array.
    GLenum type = GL_FLOAT;
    GLint size = 0;
    UniformType(handle, type, size);
    const GLsizei n = GLsizei(count);
    switch (type) {
    case GL_FLOAT_VEC2_ARB:
        calls->glUniform2fvARB(GLint(handle), n / 2, values);
        break;
    case GL_FLOAT_VEC3_ARB:
        // Whole vectors only: 12 floats make 4 vec3 values, while 10 make 3 and the last float is
        // dropped.
        calls->glUniform3fvARB(GLint(handle), n / 3, values);
        break;
    case GL_FLOAT_VEC4_ARB:
        calls->glUniform4fvARB(GLint(handle), n / 4, values);
        break;
    default:
        calls->glUniform1fvARB(GLint(handle), n, values);
        break;
    }
    return 1;
}

int GglShaderProgram::SetParameter4FArray(unsigned long handle, const float* values,
                                          unsigned long count)
{
    if (!Settable(handle) || !values || count == 0)
        return 0;
    // Here count is the number of four-float vectors, so values must hold 4 * count floats.
    calls->glUniform4fvARB(GLint(handle), GLsizei(count), values);
    return 1;
}

int GglShaderProgram::SetTexture(GRenderState& rs, unsigned long unit, GTextureHandle& texture)
{
    // Texture binding needs the OpenGL render state; with any other kind the answer is 0 and
    // nothing is bound.
    auto* gl = dynamic_cast<GglRenderState*>(&rs);
    if (!gl)
        return 0;
    gl->BindProgramTexture(unsigned(unit), texture);
    return 1;
}

int GglShaderProgram::SetTextureOptions(GRenderState& rs, unsigned long unit, bool repeatS,
                                        bool repeatT)
{
    // The wrap modes belong to the texture bound on the sampler's unit.
    auto* gl = dynamic_cast<GglRenderState*>(&rs);
    if (!gl || !gl->SetTexUnit(unsigned(unit)))
        return 0;
    // SetTextureWrap takes no unit, so the unit has to be selected by SetTexUnit before it.
    gl->SetTextureWrap(repeatS, repeatT);
    return 1;
}

bool GglShaderProgram::GetParameter(const char* name, unsigned long& handle)
{
    // The handle is reset first, so a caller that ignores the result holds kNoParameter, which the
    // uniform setters refuse.
    handle = kNoParameter;
    if (!calls || !program || !name)
        return false;
    const GLint location = calls->glGetUniformLocationARB(program, name);
    if (location == -1)
        return false;
    handle = (unsigned long)(location);
    return true;
}
