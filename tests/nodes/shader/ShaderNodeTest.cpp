// Shader nodes as scene nodes: their interface declarations read, written back and copied into
// prototype instances, their parameter semantics, the language prefixes of inline sources and
// the malformed declaration.

#include <gtest/gtest.h>

#include <string>

#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "nodes/shader/SnComposedShader.h"
#include "nodes/shader/SnShaderNode.h"
#include "nodes/shader/SnShaderPart.h"
#include "render/GTraversal.h"
#include "scenegraph/SnField.h"
#include "support/WorldText.h"

namespace {

// Serialises one node into an in-memory stream, with the output format chosen by the options
// string, for example "format=X3D". The returned string is built from the stream's text before the
// local writer is destroyed, so the result depends on neither of them.
std::string Written(SnNode* node, const char* options)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.SetOptions(options);
    // Through the node's own writer, as a scene write reaches it.
    node->Traverse(writer);
    return memory->getText().getString();
}

// Formats a field through its own text conversion. A null field gives an empty string, so a lookup
// that finds nothing fails the comparison with the expected text instead of crashing the test.
std::string Value(SnField* field)
{
    GString text;
    if (field)
        field->get(text);
    return text.getString();
}

// Reads X3D XML text through a temporary file.
int ReadXml(worldtext::World& world, const std::string& text)
{
    // Must be a writable array, because mkstemps replaces the six X characters in place;
    // afterwards it holds the real path used for reading and removal.
    char name[] = "/tmp/orvane-shader-XXXXXX.x3d";
    // The 4 is the length of ".x3d", which mkstemps leaves untouched so that the file keeps its
    // extension.
    const int fd = mkstemps(name, 4);
    if (fd < 0)
        return -1;
    // A short write counts as a failure, so a truncated document is never parsed.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    // The descriptor is already closed and the file still exists here; it is removed only after
    // the read. A failure to create or fill the file gives -1, which callers see as a nonzero
    // status like any other failed read.
    const int status = written ? world.readFile(name) : -1;
    std::remove(name);
    return status;
}

// Shared by the interface and write-back tests. It mixes the cases they need: two declarations
// with default values, an eventIn that has none, and a child node in a built-in field.
const char* const kShaderWorld =
    "#VRML V2.0 utf8\n"
    "DEF CS ComposedShader {\n"
    "  language \"GLSL\"\n"
    "  field SFColor tint 1 0.5 0\n"
    "  exposedField MFFloat weights [ 1 2 ]\n"
    "  eventIn SFFloat set_level\n"
    "  parts DEF P ShaderPart { type \"FRAGMENT\" url \"glsl:void main() {}\" }\n"
    "}\n";

TEST(ShaderNode, InterfaceDeclarationsBecomeFields)
{
    worldtext::World world;
    ASSERT_EQ(world.readText(kShaderWorld), 0) << world.reporter.all();
    auto* shader = dynamic_cast<SnComposedShader*>(world.def("CS"));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Value(shader->getField("tint")), "1 0.5 0");
    EXPECT_EQ(Value(shader->getField("weights")), "[1, 2]");
    EXPECT_NE(shader->getField("set_level"), nullptr);
    EXPECT_EQ(shader->getField("absent"), nullptr);
    EXPECT_TRUE(shader->IsParameterSpecified("tint"));
    // A built-in field of the node does not count as a parameter, although it is set in the text;
    // only declared ones such as tint do.
    EXPECT_FALSE(shader->IsParameterSpecified("language"));
    EXPECT_FALSE(shader->IsParameterSpecified(nullptr));
    EXPECT_EQ(shader->parts.getNum(), 1);
    // Declared fields are numbered after the class's own, in declaration order, so the first index
    // past the class fields is tint.
    EXPECT_EQ(shader->getField(shader->getClassFieldCount()), shader->getField("tint"));
}

TEST(ShaderNode, WrittenDeclarationsReadBack)
{
    for (const char* format : {"format=VRML97", "format=X3D-VRML", "format=X3D"}) {
        SCOPED_TRACE(format);
        // Declared outside the inner block so that the text outlives the world it came from; that
        // world is gone before the second one reads.
        std::string text;
        {
            worldtext::World world;
            ASSERT_EQ(world.readText(kShaderWorld), 0) << world.reporter.all();
            text = Written(world.def("CS"), format);
        }
        EXPECT_NE(text.find("tint"), std::string::npos) << text;
        EXPECT_NE(text.find("FRAGMENT"), std::string::npos) << text;
        // The writer is given a single node, so its output lacks a document around it. X3D needs
        // the enclosing elements, while both VRML forms are read back under the same VRML header.
        const bool xml = std::string(format) == "format=X3D";
        worldtext::World again;
        const int status = xml ? ReadXml(again, "<X3D><Scene>" + text + "</Scene></X3D>")
                               : again.readText("#VRML V2.0 utf8\n" + text);
        ASSERT_EQ(status, 0) << again.reporter.all() << text;
        SnNode* shader = again.def("CS");
        ASSERT_NE(shader, nullptr) << text;
        EXPECT_EQ(Value(shader->getField("tint")), "1 0.5 0") << text;
        EXPECT_EQ(Value(shader->getField("weights")), "[1, 2]") << text;
        // A zero status alone would let reported errors pass, so the reporter must be empty too.
        EXPECT_TRUE(again.reporter.errors.empty()) << again.reporter.all();
    }
}

TEST(ShaderNode, PrototypeCopiesCarryTheDeclarations)
{
    worldtext::World world;
    // Instance A leaves c at its default 0 0 1 and B overrides it with 1 1 0, which shows that
    // tint follows each instance's own c. The level field has no IS link, so both copies must keep
    // 0.25.
    ASSERT_EQ(world.readText("#VRML V2.0 utf8\n"
                             "PROTO Tinted [ field SFColor c 0 0 1 ] {\n"
                             "  ComposedShader { language \"GLSL\" field SFColor tint IS c "
                             "field SFFloat level 0.25 }\n"
                             "}\n"
                             "Shape { appearance Appearance { shaders [ DEF A Tinted { } "
                             "DEF B Tinted { c 1 1 0 } ] } }\n"),
              0)
        << world.reporter.all();
    for (auto [name, tint] : {std::pair {"A", "0 0 1"}, std::pair {"B", "1 1 0"}}) {
        SCOPED_TRACE(name);
        SnNode* instance = world.def(name);
        ASSERT_NE(instance, nullptr);
        GTraversal expand;
        // Evaluating the instance yields the node it stands for, here the copied shader; the
        // declared fields are looked up on that node, not on the instance.
        SnNode* shader = instance->Eval(expand);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsA(SnComposedShader::info)) << shader->GetType();
        // The copy's values come from the copied fields, not from the declarations' defaults.
        EXPECT_EQ(Value(shader->getField("tint")), tint);
        EXPECT_EQ(Value(shader->getField("level")), "0.25");
    }
}

TEST(ShaderNode, BadInterfaceDeclarationIsReported)
{
    worldtext::World world;
    world.readText("#VRML V2.0 utf8\n"
                   "DEF CS ComposedShader { field SFColour c 1 0 0 }\n"
                   "Shape { geometry Box { } }\n");
    // The line of the declaration is named; what follows still reads.
    EXPECT_NE(world.reporter.all().find("line   2"), std::string::npos) << world.reporter.all();
    EXPECT_NE(world.reporter.all().find("SFColour"), std::string::npos) << world.reporter.all();
}

TEST(ShaderNode, SemanticOfAParameterName)
{
    auto* shader = new SnComposedShader;
    shader->AddRef();
    // Names and types are parallel lists matched by position: "a" is at 0 and "b" at 1. With one
    // type set, "a" gives "SceneMap" and "b" gives null.
    shader->paramName.set("[ \"a\" \"b\" ]");
    EXPECT_EQ(shader->GetSemantic("a"), nullptr);  // no types yet
    shader->paramType.set("[ \"SceneMap\" ]");
    ASSERT_NE(shader->GetSemantic("a"), nullptr);
    EXPECT_STREQ(shader->GetSemantic("a"), "SceneMap");
    EXPECT_EQ(shader->GetSemantic("b"), nullptr);  // no type at that position
    EXPECT_EQ(shader->GetSemantic("c"), nullptr);
    EXPECT_EQ(shader->GetSemantic(nullptr), nullptr);
    shader->Release();
}

TEST(ShaderNode, LanguagePrefixesAreExact)
{
    struct Case {
        const char* value;
        GShaderFormatType format;
        // Characters taken up by the prefix, colon included: 5 for "glsl:", 3 for "cg:", and 0
        // when no prefix matches.
        int length;
    } cases[] = {
        {"glsl:void main() {}", kShaderGLSL, 5},
        {"hlsl:x", kShaderHLSL, 5},
        {"cg:x", kShaderCg, 3},
        {"fx:x", kShaderEffect, 3},
        {"vs:x", kShaderVertexAssembly, 3},
        {"ps:x", kShaderPixelAssembly, 3},
        {"GLSL:void main() {}", kShaderUnknown, 0},
        {"shader.frag", kShaderUnknown, 0},
        {"", kShaderUnknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starts at a value no case expects, so the zero for an unmatched prefix has to be written
        // by the call itself.
        int length = -1;
        EXPECT_EQ(SnShaderNode::FormatOfPrefix(c.value, length), c.format);
        EXPECT_EQ(length, c.length);
    }
    int length = -1;
    EXPECT_EQ(SnShaderNode::FormatOfPrefix(nullptr, length), kShaderUnknown);
    // Files: only "glsl", "vert" and "frag" (format 90) hold GLSL.
    EXPECT_EQ(SnShaderNode::FormatOfFile(GFileFormat(90)), kShaderGLSL);
    EXPECT_EQ(SnShaderNode::FormatOfFile(GFileFormat(89)), kShaderCg);
    EXPECT_EQ(SnShaderNode::FormatOfFile(GFileFormat(0)), kShaderUnknown);
}

}  // namespace
