/*
 * Holds what shader nodes share: fields declared per node, loading of the source, compiling of
 * GLSL and passing of field values to a program. Load tries the url entries through UrlLoad, which
 * compiles an inline source at once or fetches a file and compiles it when it has arrived;
 * progress is kept in fileRef and urlIndex between walks. After a program is linked,
 * MapShaderParams looks up a handle for each declared field, and SetShaderParams later sends the
 * values through those handles. Mapping therefore has to come before setting, and again after each
 * change of program.
 */
#include "nodes/shader/SnShaderNode.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/GReporter.h"
#include "base/ReadableFile.h"
#include "io/GioTraversal.h"
#include "nodes/texture/SnTexture.h"
#include "nodes/texture/SnTextureTransformNode.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/GglShader.h"
#include "render/GglShaderProgram.h"
#include "render/IBrowserContext.h"
#include "resources/GResourceManager.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"
#include "scenegraph/SnTextParser.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnShaderNode, SnAttribute)

namespace {

// The language prefixes of inline sources, in the order they are tried.
struct ShaderProtocol {
    // The colon is part of the prefix, so skipping the prefix length leaves the bare source.
    const char* prefix;
    GShaderFormatType format;
};
const ShaderProtocol kShaderProtocols[] = {
    {"hlsl:", kShaderHLSL}, {"glsl:", kShaderGLSL},         {"cg:", kShaderCg},
    {"fx:", kShaderEffect}, {"vs:", kShaderVertexAssembly}, {"ps:", kShaderPixelAssembly},
};

constexpr float kShaderPriority = 0;

// Load requests of a walk: the Inline one and the one of image textures and shaders; a request
// of 2 or more loads.
constexpr int kInlineLoads = 0;
constexpr int kShaderLoads = 1;
constexpr int kLoadsRequested = 2;

}  // namespace

SnShaderNode::SnShaderNode() = default;

SnShaderNode::~SnShaderNode()
{
    // Drops the file request, then the field objects made for this node's own declarations, which
    // are no members and would not go away by themselves.
    fileRef.Release(true);
    interfaceFields.DeleteFields();
}

GShaderFormatType SnShaderNode::FormatOfPrefix(const char* value, int& prefixLength)
{
    // "glsl:void main" gives kShaderGLSL and the length 5; a text without a known prefix gives
    // kShaderUnknown and 0, which StartUrl takes as a URL. The comparison is case-sensitive.
    prefixLength = 0;
    if (!value)
        return kShaderUnknown;
    for (const ShaderProtocol& p : kShaderProtocols) {
        const size_t n = std::strlen(p.prefix);
        if (std::strncmp(value, p.prefix, n) == 0) {
            prefixLength = int(n);
            return p.format;
        }
    }
    return kShaderUnknown;
}

GShaderFormatType SnShaderNode::FormatOfFile(GFileFormat format)
{
    // Only 90 gives kShaderGLSL, the one format CompileFileInto accepts; the other results serve
    // to tell why a file was refused.
    switch (int(format)) {
    case 83:
        return kShaderPixelObject;
    case 84:
        return kShaderPixelAssembly;
    case 85:
        return kShaderPixelHLSL;
    case 86:
        return kShaderVertexObject;
    case 87:
        return kShaderVertexAssembly;
    case 88:
    case 7:
        return kShaderVertexHLSL;
    case 89:
        return kShaderCg;
    case 90:
        return kShaderGLSL;
    case 91:
        return kShaderEffect;
    default:
        return kShaderUnknown;
    }
}

// ---- Fields ----

void SnShaderNode::TakeClassFields(const SnFieldData* classTable)
{
    // Each node has its own table: first the class's fields, then those declared on the node.
    // classFieldCount is the border between them. With 10 class fields and 2 declared ones,
    // indexes 0 to 9 are members of the object and 10 and 11 belong to interfaceFields. It has to
    // be called once the class's registration is complete.
    instanceFieldData.set(*classTable);
    classFieldCount = instanceFieldData.getNumFields();
}

SnFieldData* SnShaderNode::getFieldData() const
{
    // Hands out the node's own table instead of the class's, so that declared fields are found as
    // well.
    return const_cast<SnFieldData*>(&instanceFieldData);
}

SnField* SnShaderNode::adopt(int index) const
{
    return interfaceFields.adopt(const_cast<SnFieldData&>(instanceFieldData),
                                 const_cast<SnShaderNode*>(this), index);
}

SnField* SnShaderNode::getField(int index) const
{
    if (index < 0 || index >= instanceFieldData.getNumFields())
        return nullptr;
    if (index < classFieldCount)
        return instanceFieldData.getField(this, short(index));
    return adopt(index);
}

SnField* SnShaderNode::getField(const char* name) const
{
    // Goes through the index form, whose bounds check covers whatever index the lookup gives.
    return getField(instanceFieldData.getFieldIndex(name));
}

bool SnShaderNode::readInstance(SnTextParser* parser)
{
    const bool ok = instanceFieldData.readScriptInterface(parser, this);
    // Runs even after a failed read, so the fields declared before the error have their objects
    // too.
    Init();
    if (!ok) {
        SnReadError::post(parser, SnReadErrorSyntax, "Bad interface declaration for Shader %s",
                          getName().getString());
        return false;
    }
    return true;
}

void SnShaderNode::Init()
{
    for (int i = classFieldCount; i < instanceFieldData.getNumFields(); i++)
        adopt(i);
}

SnNode* SnShaderNode::newInstance() const
{
    // The new node's constructor has already put the class fields into its table, so only the
    // declarations from classFieldCount on are copied. Init then makes the field objects for them.
    auto* copy = static_cast<SnShaderNode*>(SnAttribute::newInstance());
    if (!copy)
        return nullptr;
    copy->instanceFieldData.copyDeclarations(instanceFieldData, classFieldCount);
    copy->Init();
    return copy;
}

const char* SnShaderNode::GetSemantic(const char* name) const
{
    if (!name)
        return nullptr;
    // paramName and paramType are parallel lists that may differ in length: with three names and
    // two types, the third name gives null instead of a read past the end.
    for (int i = 0; i < paramName.getNum(); ++i)
        if (std::strcmp(paramName[i].getString(), name) == 0)
            return i < paramType.getNum() ? paramType[i].getString() : nullptr;
    return nullptr;
}

bool SnShaderNode::IsParameterSpecified(const char* name) const
{
    if (!name)
        return false;
    // Starts at classFieldCount, so a field of the class itself, such as url, does not count as a
    // parameter.
    for (int i = classFieldCount; i < instanceFieldData.getNumFields(); i++)
        if (std::strcmp(instanceFieldData.getEntry(i)->name.getString(), name) == 0)
            return true;
    return false;
}

int SnShaderNode::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &url) {
        // A new url starts over at the first entry, and the state kFileSetUp makes the next
        // rendering walk call Load.
        fileRef.Release(true);
        urlIndex = 0;
        fileRef.state = kFileSetUp;
        // A program built from the old source is built again (ComposedShader).
        defined = false;
    } else if (field && field->getFieldType() == SnSFNodeClass) {
        // Any nonzero value makes the next SetShaderParams look through the node fields for
        // composite textures again.
        compositeTexturesPending = -1;
    }
    return 1;
}

GString SnShaderNode::MessageName() const
{
    // A node without a name is called by its type; a known location follows in brackets, as in
    // "Name (location)".
    GString text(getName().getString()[0] ? getName().getString() : GetType());
    if (!url.getLocation().isEmpty()) {
        text += " (";
        text += url.getLocation().getString();
        text += ")";
    }
    return text;
}

// ---- Walks ----

int SnShaderNode::Do(GglRenderTraversal& t)
{
    return fileRef.state != kFileProcessed ? Load(t) : 0;
}

int SnShaderNode::Do(GTraversal& t)
{
    // A load walk knows the Inline (or world) the node belongs to; the source may be asked for
    // later from where that is no longer known (a transparent shape drawn after the scene), so
    // relative file names keep this home.
    if (t.player && fileRef.baseUrl.isEmpty() &&
        (t.loadModes[kInlineLoads] >= kLoadsRequested ||
         t.loadModes[kShaderLoads] >= kLoadsRequested))
        if (const char* home = t.GetHomeUrl())
            fileRef.baseUrl = home;
    // Generic walks that look into node fields reach the textures used as parameters (a load
    // walk starts their loads).
    int answer = 0;
    // Counts from 0, so node fields of the class are visited along with the declared ones. The
    // answer is that of the last node visited, or 0 when there is none.
    for (int i = 0; i < instanceFieldData.getNumFields(); ++i) {
        SnField* field = getField(i);
        if (auto* single = dynamic_cast<SnSFNode*>(field)) {
            if (SnNode* node = single->getValue())
                answer = node->Traverse(t);
        } else if (auto* list = dynamic_cast<SnMFNode*>(field)) {
            for (int k = 0; k < list->getNum(); ++k)
                if (SnNode* node = list->get1(k))
                    answer = node->Traverse(t);
        }
    }
    return answer;
}

int SnShaderNode::Do(ISceneWriter& writer)
{
    // classFieldCount tells the writer where the node's own declarations begin.
    return GioTraversal::Of(writer).DoScript(this, classFieldCount);
}

void SnShaderNode::Term()
{
    defined = false;
    SnAttribute::Term();
}

// ---- Loading the source ----

GString SnShaderNode::WhyNotMade(GglRenderTraversal& t, GShaderFormatType format,
                                 const GFileFormat* fileFormat)
{
    // The reasons are tested from the source outwards: first the language, then the device, and
    // what is left is a failure to make the shader. fileFormat is null for an inline source, which
    // has no file format to name.
    if (format != kShaderGLSL) {
        if (!fileFormat)
            return "not GLSL source (only glsl: sources are compiled)";
        const std::string text = "not GLSL source (file format " +
            std::to_string(int(*fileFormat)) + "; GLSL files end in .glsl, .vert or .frag)";
        return text.c_str();
    }
    if (!t.renderState || t.renderState->GetDeviceType() != 2)
        return "the render device compiles no GLSL";
    return "no shader was made from its GLSL source";
}

int SnShaderNode::StartUrl(GglRenderTraversal& t, GString& why)
{
    // Answers 1 only for an inline source that was compiled at once. With 0 the outcome is in
    // fileRef.state, which may be a failure or a load still on its way. urlIndex has to be a valid
    // index here.
    const GString& entry = url[urlIndex];
    int prefix = 0;
    const GShaderFormatType format = FormatOfPrefix(entry.getString(), prefix);
    if (format != kShaderUnknown) {
        // The prefix is cut off and the length shortened by it: "glsl:abc" has 8 characters, of
        // which the last 3 are passed on.
        if (CreateShader(t, format, entry.getString() + prefix,
                         (unsigned long)(entry.getLength() - prefix)) > 0) {
            fileRef.Release(true);
            // Set after Release, so that kFileProcessed is the state that remains.
            fileRef.state = kFileProcessed;
            return 1;
        }
        why = WhyNotMade(t, format, nullptr);
        fileRef.state = kFileFailed;
        return 0;
    }
    if (fileRef.baseUrl.isEmpty())
        if (const char* home = t.GetHomeUrl())
            fileRef.baseUrl = home;
    // The walk's player goes first, then the node's own browser. With neither of them the load
    // runs in the foreground, as background is then false.
    IBrowserContext* player = t.player ? t.player : getBrowser();
    const bool background = player && player->LoadsInBackground();
    GString resolved;
    int state = t.SetupLoader(fileRef, entry, "Shader", resolved, kFileReportErrors,
                              Poco::Timestamp(0), background);
    // A state from kFileNothing to kFileLocal is taken as SetupLoader's final word. Any other one
    // means the file still has to be fetched, either queued with the resource manager or loaded
    // right here.
    if (state < kFileNothing || state > kFileLocal) {
        if (background)
            state = player->GetResourceManager()->Add(&fileRef, kShaderPriority);
        else
            state = fileRef.Load(fileRef.baseUrl.getString(), entry.getString(), "", "Shader",
                                 kFileReportErrors, player, urlIndex, Poco::Timestamp(0),
                                 t.getReporter(), nullptr);
    }
    fileRef.state = state == kFileSetUp ? kFileFailed : state;
    return 0;
}

// The shader's road: an entry is a source with a language prefix or the URL of a source file.
class SnShaderNode::UrlLoad final : public GUrlLoad {
public:
    // Works on the node's own fileRef and urlIndex, so what one run achieves is still there for
    // the next, although the UrlLoad itself lasts for a single Load call.
    UrlLoad(SnShaderNode& node, GglRenderTraversal& t)
        : GUrlLoad(node.fileRef, node.urlIndex, node.url.getNum(), t.requestsStarted,
                   t.getReporter()),
          node(node), t(t), label(Label(node))
    {
        kind = label.getString();
        // A request still waiting for a worker is no running load.
        countedWaits = kCountLoading | kCountPending;
    }

private:
    static GString Label(const SnShaderNode& node)
    {
        // A node named Glow is labelled "Shader Glow", one without a name just "Shader".
        const std::string name = node.getName().getString();
        return ("Shader" + (name.empty() ? name : " " + name)).c_str();
    }
    int SetUp() override
    {
        GString why;
        if (node.StartUrl(t, why) == 1) {
            Finish(1);
            return kFileProcessed;
        }
        // why is only filled in for an inline source that gave no shader; for a URL the state
        // alone tells how things stand.
        if (!why.isEmpty())
            Why(why, ("url entry " + std::to_string(index)).c_str());
        return ref.state;
    }
    int UseFile() override
    {
        // Path and format are taken from ref first, because ref is released further down.
        const std::string path = ref.GetLocalFile().getString();
        const GFileFormat format = ref.GetLocalFileFmt();
        if (IBrowserContext* player = t.player ? t.player : node.getBrowser())
            player->CountShaderLoad();
        // Ends the old definition before the new source is compiled. The call is virtual, so a
        // derived node can let go of its own objects as well.
        node.Term();
        const int made = node.CreateShaderFromFile(t, path.c_str(), format);
        if (made < 1)
            Why(node.WhyNotMade(t, FormatOfFile(format), &format), GString(),
                FormatOfFile(format) != kShaderGLSL);
        // Comes after CreateShaderFromFile, which needs the local file for reading.
        ref.Release(true);
        return made < 1 ? kFileUnusable : kFileProcessed;
    }
    void GaveUp(bool everyEntryFailed, int) override
    {
        if (everyEntryFailed && reporter)
            reporter->Warning("Shader %s: Can't load any URL in %s", node.getName().getString(),
                              node.url.getLocation().getString());
    }
    // Lets a caller tell the two idle cases apart: -1 when all hope of a source is gone, 0 while
    // one may still come.
    int Idle(int state) override { return state == kFileGivenUp ? -1 : 0; }

    SnShaderNode& node;
    GglRenderTraversal& t;
    GString label;
};

int SnShaderNode::Load(GglRenderTraversal& t)
{
    // A positive answer means the source is processed; callers such as SnPackagedShader::Apply
    // pass on 0 and -1 as their own answers.
    return UrlLoad(*this, t).Run();
}

namespace {

// A new or shared shader object compiled from text, or null when the device cannot make one.
GglShader* CompileGLSL(GglRenderTraversal& t, bool vertex, const char* source, const char* name)
{
    GglRenderState* rs = t.renderState;
    if (!rs || rs->GetDeviceType() != 2)
        return nullptr;
    GReporter* reporter = t.getReporter();
    return vertex ? rs->CreateVertexShader(kShaderGLSL, source, 0, name, reporter)
                  : rs->CreateFragmentShader(kShaderGLSL, source, 0, name, reporter);
}

}  // namespace

int SnShaderNode::CompileInto(GShaderHandle<GglShader>& into, GglRenderTraversal& t, bool vertex,
                              GShaderFormatType format, const char* source, unsigned long length)
{
    if (format != kShaderGLSL)
        return -1;
    // Copies exactly length characters, as CompileGLSL expects text ending in a zero byte; a null
    // source becomes an empty text.
    const std::string text(source ? source : "", source ? length : 0);
    GglShader* made = CompileGLSL(t, vertex, text.c_str(), MessageName().getString());
    if (!made)
        return -1;
    // Reached only with a new object, so a failed attempt leaves the handle as it was. The answer
    // 1 says that an object was made, not that it compiled; those who link it ask Failed() first.
    into.Take(made);
    return 1;
}

int SnShaderNode::CompileFileInto(GShaderHandle<GglShader>& into, GglRenderTraversal& t,
                                  bool vertex, const char* path, GFileFormat format)
{
    GglRenderState* rs = t.renderState;
    // Checked before the file is opened, so a file that cannot be compiled anyway is not read.
    if (!rs || rs->GetDeviceType() != 2 || FormatOfFile(format) != kShaderGLSL)
        return -1;
    std::string text;
    if (!ReadWholeFile(path, text)) {
        if (GReporter* reporter = t.getReporter())
            reporter->Error("Failed to read shader : '%s' (0x%X) ", path, 0x80004005u);
        return -1;
    }
    // The source ends at its first zero byte.
    text.resize(std::strlen(text.c_str()));
    GglShader* made = CompileGLSL(t, vertex, text.c_str(), path);
    if (!made)
        return -1;
    into.Take(made);
    return 1;
}

// ---- Parameters ----

namespace {

bool IsSampler(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D_ARB:
    case GL_SAMPLER_2D_ARB:
    case GL_SAMPLER_3D_ARB:
    case GL_SAMPLER_CUBE_ARB:
    case GL_SAMPLER_1D_SHADOW_ARB:
    case GL_SAMPLER_2D_SHADOW_ARB:
    case GL_SAMPLER_2D_RECT_ARB:
    case GL_SAMPLER_2D_RECT_SHADOW_ARB:
        return true;
    default:
        return false;
    }
}

// Whether a field of this class can be handed to a uniform of this declared type; fields of a
// class that is never passed fit everything (they are skipped without a word).
bool FieldFitsUniform(int fieldClass, GLenum type)
{
    switch (fieldClass) {
    case SnSFBoolClass:
        return type == GL_BOOL_ARB || type == GL_INT;
    case SnSFInt32Class:
        // A sampler uniform is set with an integer in OpenGL, the number of its texture unit, so
        // an integer field may choose the unit itself.
        return type == GL_INT || type == GL_BOOL_ARB || IsSampler(type);
    case SnSFFloatClass:
    case SnSFTimeClass:
    case SnSFDoubleClass:
    case SnMFFloatClass:
        // OpenGL reports an array uniform by its element type, so float w[4] is GL_FLOAT and takes
        // a multi-value float field.
        return type == GL_FLOAT;
    case SnSFVec2fClass:
        return type == GL_FLOAT_VEC2_ARB;
    case SnSFColorClass:
    case SnSFVec3fClass:
        return type == GL_FLOAT_VEC3_ARB;
    case SnSFRotationClass:
    case SnSFVec4fClass:
    case SnSFColorRGBAClass:
    case SnMFRotationClass:
    case SnMFVec4fClass:
    case SnMFColorRGBAClass:
        return type == GL_FLOAT_VEC4_ARB;
    case SnSFMatrixClass:
        return type == GL_FLOAT_MAT4_ARB;
    case SnMFVec2fClass:
        // These values are sent as a plain run of floats, so they can fill a float array as well
        // as an array of vectors. The four-component lists above go out in groups of four and fit
        // vec4 only.
        return type == GL_FLOAT || type == GL_FLOAT_VEC2_ARB;
    case SnMFVec3fClass:
    case SnMFColorClass:
        return type == GL_FLOAT || type == GL_FLOAT_VEC3_ARB;
    case SnSFNodeClass:
        // A texture goes to a sampler, a texture transform or another node with a matrix to a
        // mat4. Which node the field holds is not looked at here but in SetShaderParam.
        return IsSampler(type) || type == GL_FLOAT_MAT4_ARB;
    default:
        return true;
    }
}

const char* UniformTypeName(GLenum type)
{
    switch (type) {
    case GL_FLOAT:
        return "float";
    case GL_FLOAT_VEC2_ARB:
        return "vec2";
    case GL_FLOAT_VEC3_ARB:
        return "vec3";
    case GL_FLOAT_VEC4_ARB:
        return "vec4";
    case GL_INT:
        return "int";
    case GL_BOOL_ARB:
        return "bool";
    case GL_FLOAT_MAT4_ARB:
        return "mat4";
    default:
        return IsSampler(type) ? "sampler" : "another type";
    }
}

}  // namespace

int SnShaderNode::MapShaderParams(GglRenderTraversal& t, GglShaderProgram* program)
{
    const int count = instanceFieldData.getNumFields();
    // One slot per field, class fields included, so a field's index is also its handle's index.
    // All are cleared first: handles of an earlier program mean nothing to this one, and without a
    // program nothing will be passed.
    parameterHandles.assign(size_t(count), kNoParameter);
    if (!program)
        return 1;
    GReporter* reporter = t.getReporter();
    for (int i = classFieldCount; i < count; ++i) {
        SnField* field = getField(i);
        const SnFieldEntry* entry = instanceFieldData.getEntry(i);
        unsigned long handle = kNoParameter;
        const bool found = field && program->GetParameter(entry->name.getString(), handle);
        if (!found) {
            // A field without a uniform is only mentioned in verbose mode, since a GLSL linker may
            // drop a uniform that the source declares but does not use.
            if (reporter && reporter->verbose)
                reporter->Warning(
                    "Shader %s: parameter field '%s' not found in shader : %s (%s) in %s\n",
                    getName().getString(), entry->name.getString(), fileRef.GetUrl().getString(),
                    fileRef.GetLocalFile().getString(), url.getLocation().getString());
            continue;
        }
        GLenum type = 0;
        GLint size = 0;
        // When the program cannot tell the uniform's type, the field is accepted untested.
        if (program->UniformType(handle, type, size) &&
            !FieldFitsUniform(field->getFieldType(), type)) {
            if (reporter)
                reporter->Warning("Shader %s: field '%s' (%s) does not fit uniform '%s' (%s); "
                                  "not passed",
                                  MessageName().getString(), entry->name.getString(),
                                  entry->getType(), entry->name.getString(), UniformTypeName(type));
            continue;
        }
        parameterHandles[size_t(i)] = handle;
    }
    return 1;
}

void SnShaderNode::SetShaderParams(GglRenderTraversal& t, GShaderParameters* program)
{
    // Reset before the scan, as UpdateCompositeTextures raises it again through the reference.
    // While a composite texture is among the fields it is 1 after each scan and the next call
    // scans again; without one it stays 0 until a node field changes or a texture applies as a
    // render target.
    if (compositeTexturesPending != 0) {
        compositeTexturesPending = 0;
        for (int i = classFieldCount; i < instanceFieldData.getNumFields(); ++i)
            UpdateCompositeTextures(t, getField(i), compositeTexturesPending);
    }
    t.nextSamplerUnit = 0;
    // The handles were counted when the program was mapped. Taking the smaller number keeps the
    // index inside both lists, and before the first mapping nothing is passed.
    const int count = std::min<int>(instanceFieldData.getNumFields(), int(parameterHandles.size()));
    for (int i = classFieldCount; i < count; ++i)
        if (parameterHandles[size_t(i)] != kNoParameter)
            SetShaderParam(t, program, parameterHandles[size_t(i)], getField(i));
}

namespace {

// The floats of a multi-value field of float vectors, as one run.
template <class Values> const float* FloatRun(const Values& values)
{
    // Relies on the values lying in memory as packed floats. An empty list gives null, because
    // taking the address of element 0 would be out of range.
    return values.getNum() > 0 ? reinterpret_cast<const float*>(&values[0]) : nullptr;
}

}  // namespace

bool SnShaderNode::SetShaderParam(GglRenderTraversal& t, GShaderParameters* program,
                                  unsigned long handle, SnField* field)
{
    // True means the field was dealt with, false that nothing could be passed; SetShaderParams
    // goes on to the next field either way.
    if (!program || !field)
        return false;
    switch (field->getFieldType()) {
    case SnSFBoolClass:
        program->SetParameter(handle, static_cast<SnSFBool*>(field)->getValue());
        return true;
    case SnSFTimeClass:
        // Time and double values are narrowed to float, the type FieldFitsUniform asks for.
        program->SetParameter(handle, float(static_cast<SnSFTime*>(field)->getValue()));
        return true;
    case SnSFDoubleClass:
        program->SetParameter(handle, float(static_cast<SnSFDouble*>(field)->getValue()));
        return true;
    case SnSFFloatClass:
        program->SetParameter(handle, static_cast<SnSFFloat*>(field)->getValue());
        return true;
    case SnSFInt32Class:
        program->SetParameter(handle, int(static_cast<SnSFInt32*>(field)->getValue()));
        return true;
    case SnSFVec2fClass:
        program->SetParameter(handle, static_cast<SnSFVec2f*>(field)->getValue());
        return true;
    case SnSFColorClass:
        program->SetParameter(handle, static_cast<SnSFColor*>(field)->getValue());
        return true;
    case SnSFVec3fClass:
        program->SetParameter(handle, static_cast<SnSFVec3f*>(field)->getValue());
        return true;
    case SnSFRotationClass: {
        const Rotation& r = static_cast<SnSFRotation*>(field)->getValue();
        // The shader sees a rotation as a vec4 with the axis in xyz and the angle in w.
        const float v[4] = {r.x, r.y, r.z, r.angle};
        program->SetParameter4FArray(handle, v, 1);
        return true;
    }
    case SnSFVec4fClass: {
        const Point4<float>& p = static_cast<SnSFVec4f*>(field)->getValue();
        const float v[4] = {p.x, p.y, p.z, p.w};
        program->SetParameter4FArray(handle, v, 1);
        return true;
    }
    case SnSFColorRGBAClass: {
        const auto& c = static_cast<SnSFColorRGBA*>(field)->getValue();
        const float v[4] = {c.x, c.y, c.z, c.w};
        program->SetParameter4FArray(handle, v, 1);
        return true;
    }
    case SnSFMatrixClass:
        program->SetParameter(handle, static_cast<SnSFMatrix*>(field)->getValue());
        return true;
    case SnMFFloatClass: {
        auto* values = static_cast<SnMFFloat*>(field);
        program->SetParameterFArray(handle, FloatRun(*values), (unsigned long)values->getNum());
        return true;
    }
    case SnMFVec2fClass: {
        auto* values = static_cast<SnMFVec2f*>(field);
        // The count is in floats, not in vectors: three Vec2f values pass 6.
        program->SetParameterFArray(handle, FloatRun(*values),
                                    2ul * (unsigned long)values->getNum());
        return true;
    }
    case SnMFVec3fClass: {
        auto* values = static_cast<SnMFVec3f*>(field);
        program->SetParameterFArray(handle, FloatRun(*values),
                                    3ul * (unsigned long)values->getNum());
        return true;
    }
    case SnMFColorClass: {
        auto* values = static_cast<SnMFColor*>(field);
        program->SetParameterFArray(handle, FloatRun(*values),
                                    3ul * (unsigned long)values->getNum());
        return true;
    }
    case SnMFVec4fClass: {
        auto* values = static_cast<SnMFVec4f*>(field);
        // SetParameter4FArray counts in groups of four floats, so three values pass 3, not 12.
        program->SetParameter4FArray(handle, FloatRun(*values), (unsigned long)values->getNum());
        return true;
    }
    case SnMFColorRGBAClass: {
        auto* values = static_cast<SnMFColorRGBA*>(field);
        program->SetParameter4FArray(handle, FloatRun(*values), (unsigned long)values->getNum());
        return true;
    }
    case SnMFRotationClass: {
        auto* values = static_cast<SnMFRotation*>(field);
        program->SetParameter4FArray(handle, FloatRun(*values), (unsigned long)values->getNum());
        return true;
    }
    case SnSFNodeClass:
        // Node values leave the switch and are handled below, by the kind of the node they
        // evaluate to.
        break;
    default:
        return false;
    }
    SnNode* value = static_cast<SnSFNode*>(field)->getValue();
    SnNode* node = value ? value->Eval(t) : nullptr;
    if (!node)
        return false;
    if (SnIsKindOf(node, "SnTexture")) {
        SnTexture* texture = static_cast<SnTexture*>(node)->EvalTexture(t);
        // A texture node that currently yields no texture counts as dealt with, and no sampler
        // unit is used up for it.
        if (!texture)
            return true;
        if (!texture->isDefined())
            texture->Define(t);
        // These fields of the walk tell the texture's Apply which program, uniform and unit it is
        // applied for. They are set just before the call and taken back after it, so that a
        // texture applied later by an appearance is not taken for a shader parameter.
        t.shaderTextureParameters = program;
        t.shaderTextureHandle = handle;
        t.shaderTextureMatrixHandle = kNoParameter;
        // Units are handed out in field order from the 0 set in SetShaderParams: the first texture
        // gets unit 0, the second unit 1.
        t.shaderTextureUnit = t.nextSamplerUnit++;
        // A texture that is a render target makes the next SetShaderParams run
        // UpdateCompositeTextures first.
        if (texture->Apply(t) & SnTexture::applyRenderTarget)
            compositeTexturesPending = 1;
        t.shaderTextureParameters = nullptr;
        t.shaderTextureHandle = kNoParameter;
        // Makes unit 0 current again, whatever unit the texture was applied to.
        if (GglRenderState* rs = t.renderState)
            rs->SetTexUnit(0);
        // Unit 0 may now hold another texture than the one the appearances last bound.
        t.currentTexture = GglRenderTraversal::NotApplied();
        return true;
    }
    if (SnIsKindOf(node, "SnTextureTransformNode")) {
        if (Matrix* m = static_cast<SnTextureTransformNode*>(node)->GetTransform()) {
            program->SetParameter(handle, *m);
            return true;
        }
        return false;
    }
    Matrix m;
    // The last resort is any other node that can give a matrix; if it cannot, the uniform keeps
    // its value.
    if (node->getMatrix(m)) {
        program->SetParameter(handle, m);
        return true;
    }
    return false;
}

int SnShaderNode::UpdateCompositeTextures(GglRenderTraversal& t, SnField* field, int& pending)
{
    // Single node fields only; for a field of another type single is null and nothing is done.
    auto* single = dynamic_cast<SnSFNode*>(field);
    SnNode* value = single ? single->getValue() : nullptr;
    SnNode* node = value ? value->Eval(t) : nullptr;
    if (!node || !SnIsKindOf(node, "SnTexture"))
        return 0;
    auto* texture = static_cast<SnTexture*>(node);
    int answer = 0;
    if (!texture->isDefined())
        answer = texture->Define(t);
    // pending is only raised, not cleared, so one composite texture among several fields is enough
    // to keep the scan going.
    if (texture->IsCompositeTexture())
        pending = 1;
    return answer;
}
