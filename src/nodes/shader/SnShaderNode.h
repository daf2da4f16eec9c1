#pragma once
// SnShaderNode: the base of every shader node. It holds the fields all of them share (url,
// mustEvaluate, paramName, paramType), a field table of the node's own in which the class fields
// come first and the interface fields a world declares for the node follow (their values become
// shader uniforms), the loading of the source named by url (inline text behind a language
// prefix, or a file fetched like any resource), and the binding of interface fields to the
// uniforms of a linked program. A shader node draws nothing itself: appearances apply it.

#include <vector>

#include "render/GShader.h"
#include "render/GShaderRole.h"
#include "resources/GFileFormat.h"
#include "resources/GFileRef.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"

class GShaderParameters;
class GglRenderState;
class GglShader;
class GglShaderProgram;

// The kinds of shader source; only GLSL is ever compiled.
enum GShaderFormatType {
    kShaderUnknown = 0,
    kShaderPixelObject = 1,
    kShaderPixelAssembly = 2,
    kShaderPixelHLSL = 3,
    kShaderVertexObject = 4,
    kShaderVertexAssembly = 5,
    kShaderVertexHLSL = 6,
    kShaderHLSL = 7,
    kShaderCg = 8,
    kShaderGLSL = 9,
    kShaderEffect = 10,
};

// A concrete shader class's per-class members, without the class-table getFieldData of
// SN_NODE_DECLARE: every shader node answers its own table.
#define SN_SHADER_NODE_DECLARE(Class)                                                              \
    RT_DECLARE_TYPE(Class);                                                                        \
                                                                                                   \
public:                                                                                            \
    static SnFieldData* fieldData;                                                                 \
    static bool firstInstance;                                                                     \
    static void termClass()

class SnShaderNode : public SnAttribute, public GShaderRole {
    RT_DECLARE_ABSTRACT_TYPE(SnShaderNode);

public:
    static constexpr unsigned long kNoParameter = 0xFFFFFFFFul;

    SnShaderNode();
    ~SnShaderNode() override;

    // The kind of source a url value's prefix names ("glsl:" ...), and the prefix length; 0
    // (unknown) without a known prefix. Exact bytes: "GLSL:" is no prefix.
    static GShaderFormatType FormatOfPrefix(const char* value, int& prefixLength);
    // The kind of source a loaded file's format holds.
    static GShaderFormatType FormatOfFile(GFileFormat format);

    // Fields: the node's own table; the class fields first, then the declared interface.
    SnFieldData* getFieldData() const override;
    SnField* getField(int index) const override;
    SnField* getField(const char* name) const override;
    int getClassFieldCount() const { return classFieldCount; }
    // Classic text: field values, ROUTEs and interface declarations.
    bool readInstance(SnTextParser* parser) override;
    // Gives every interface declaration its field object (the value read, or its default).
    void Init() override;
    // Copies carry the declarations; their values come with the copy of field values.
    SnNode* newInstance() const override;

    // The paramType value paired with the first paramName equal to name; null when none.
    const char* GetSemantic(const char* name) const;
    // Whether an interface field has that name.
    bool IsParameterSpecified(const char* name) const;

    // A change of url loads the source again from its first value; a node-valued field makes
    // texture parameters be set up again.
    int OnFieldChanged(SnField* field) override;

    using SnAttribute::Do;
    // Render walks only advance loading; generic walks visit node-valued fields, and a load walk
    // (one with the Inline or shader request on) records the home URL the source resolves
    // against.
    int Do(GglRenderTraversal& t) override;
    int Do(GTraversal& t) override;
    int Do(ISceneWriter& writer) override;
    // Drops the shader objects the node made.
    void Term() override;

    // GShaderRole: the node's Apply.
    int ApplyShader(GglRenderTraversal& t) override { return Apply(t); }
    // Puts the shader in use; the base applies nothing.
    virtual int Apply(GglRenderTraversal& t) { return 0; }
    // Makes the node's shader object from source text of a kind: 1 made, -1 not.
    virtual int CreateShader(GglRenderTraversal& t, GShaderFormatType format, const char* source,
                             unsigned long length)
    {
        return -1;
    }
    // The same from a loaded file.
    virtual int CreateShaderFromFile(GglRenderTraversal& t, const char* path, GFileFormat format)
    {
        return -1;
    }

    // Advances the loading of the source: 1 made, 0 not yet (or failed this time), -1 given up.
    int Load(GglRenderTraversal& t);
    int getLoadState() const { return fileRef.state; }

    // Looks the interface fields up as uniforms of a linked program. A field without a uniform
    // of its name, or whose type cannot reach that uniform's type, is never passed; the type
    // mismatch is reported (once per program).
    int MapShaderParams(GglRenderTraversal& t, GglShaderProgram* program);
    // Passes every mapped interface field to the program in use, refreshing texture
    // parameters first when they ask for it.
    void SetShaderParams(GglRenderTraversal& t, GShaderParameters* program);
    // Passes one field: false for a type (or node) that is not passed.
    bool SetShaderParam(GglRenderTraversal& t, GShaderParameters* program, unsigned long handle,
                        SnField* field);
    // Defines a texture that is a parameter and is not defined yet.
    int UpdateCompositeTextures(GglRenderTraversal& t, SnField* field, int& pending);

    // The name in messages: the DEF name, else the type, with where the url was written.
    GString MessageName() const;

    SnMFStringWithFileLocation url;
    SnSFBool mustEvaluate;
    SnMFString paramName;
    SnMFString paramType;

protected:
    // Ends a concrete constructor: the class table becomes the start of the node's own table.
    void TakeClassFields(const SnFieldData* classTable);
    // Compiles GLSL source text (another format makes nothing) into a vertex or fragment shader
    // object held by into, named by the node in compile messages: 1 made, -1 not.
    int CompileInto(GShaderHandle<GglShader>& into, GglRenderTraversal& t, bool vertex,
                    GShaderFormatType format, const char* source, unsigned long length);
    // The same from a loaded file (up to its first zero byte), named by its path; an unreadable
    // file is reported "Failed to read shader".
    int CompileFileInto(GShaderHandle<GglShader>& into, GglRenderTraversal& t, bool vertex,
                        const char* path, GFileFormat format);

    int classFieldCount = 0;
    int compositeTexturesPending = -1;
    bool defined = false;
    std::vector<unsigned long> parameterHandles;

private:
    SnField* adopt(int index) const;
    class UrlLoad;

    // State 0 of the loader: the current url value made into a shader, or its file asked for;
    // why tells what was wrong with a source given in the entry itself.
    int StartUrl(GglRenderTraversal& t, GString& why);
    // Why no shader was made from a source of this language, read from a file of fileFormat
    // (null for a source given in the entry).
    static GString WhyNotMade(GglRenderTraversal& t, GShaderFormatType format,
                              const GFileFormat* fileFormat);

    SnFieldData instanceFieldData;
    mutable SnFieldList interfaceFields;
    GFileRef fileRef;
    int urlIndex = 0;
};
