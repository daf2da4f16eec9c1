// Shader nodes drawn through the player on the offscreen Mesa context: programs composed from
// parts and from shader appearances, uniforms fed from interface fields (and from routes),
// textures bound to samplers, the fixed-function picture when a shader cannot be used, and the
// player's load walks and counts for shader files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "nodes/shader/SnShaderNode.h"
#include "nodes/texture/SnImageTexture.h"
#include "player/SnScene.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglShader.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"
#include "support/LoopbackServer.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

const char* const kVertex =
    "glsl:void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";

// A world of one box filling the view, drawn with the appearance text given.
std::string BoxWorld(const std::string& appearance)
{
    return "#VRML V2.0 utf8\nShape { appearance " + appearance +
        " geometry Box { size 10 10 1 } }\n";
}

// An Appearance whose shaders list holds one GLSL ComposedShader with the fragment source and
// the interface declarations given; the material is red, so fixed-function drawing shows red.
std::string Composed(const std::string& fragment, const std::string& fields = "",
                     const std::string& language = "GLSL")
{
    return "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } "
           "shaders DEF CS ComposedShader { language \"" +
        language + "\" " + fields + " parts [ ShaderPart { type \"VERTEX\" url \"" + kVertex +
        "\" } ShaderPart { type \"FRAGMENT\" url \"glsl:" + fragment + "\" } ] } }";
}

const char* const kGreen = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";

class ShaderDrawTest : public ManualClockPlayerTest {
protected:
    GglRenderState& gl() { return *static_cast<GglRenderState*>(player->renderState); }
    std::string Centre() { return Text(Pixel(kSize / 2, kSize / 2)); }
    // Moves the clock on by dt seconds and draws a frame.
    void Frame(double dt = 0)
    {
        clock.now += dt;
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    // Draws frames until no load is running or waiting (the workers get the time between), at
    // most a few thousand. A source file queued for a worker, or fetched and not yet collected,
    // is no running load to the frame: the manager's counts show it.
    void Settle()
    {
        const GResourceManager* manager = player->GetResourceManager();
        auto counts = [&]() {
            return manager
                ? std::make_pair(manager->requestedCount.load(), manager->finishedCount.load())
                : std::make_pair(0, 0);
        };
        for (int frames = 0; frames < 5000; ++frames) {
            const auto before = counts();
            Frame();
            const auto after = counts();
            if (player->pendingLoadsLastFrame == 0 && after == before &&
                after.first == after.second)
                return;
            std::this_thread::yield();
        }
        ADD_FAILURE() << "loads did not finish";
    }
    SnNode* Node(const char* name) { return player->getWorld()->getNode(GName(name)); }
    // Writes a file under the test's folder, making the folders it needs.
    void Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    static std::string Value(SnField* field)
    {
        GString text;
        field->get(text);
        return text.getString();
    }
    MessageLog log;
};

TEST_F(ShaderDrawTest, ProgramsDrawTheirFragmentColour)
{
    struct Case {
        const char* name;
        std::string appearance;
    } cases[] = {
        {"ComposedShader in an Appearance", Composed(kGreen)},
        {"ShaderAppearance",
         std::string("ShaderAppearance { vertexShader VertexShader { url \"") + kVertex +
             "\" } fragmentShader FragmentShader { url \"glsl:" + kGreen + "\" } }"},
        {"ShaderAppearance with its fragment shader only",
         std::string("ShaderAppearance { fragmentShader FragmentShader { url \"glsl:") + kGreen +
             "\" } }"},
        {"MultiShaderAppearance choosing a ShaderAppearance",
         std::string("MultiShaderAppearance { shaderAppearance ShaderAppearance { "
                     "fragmentShader FragmentShader { url \"glsl:") +
             kGreen + "\" } } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(BoxWorld(c.appearance).c_str(), 2);
        EXPECT_EQ(Centre(), "0 255 0");
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
}

TEST_F(ShaderDrawTest, InterfaceFieldsReachTheirUniforms)
{
    struct Case {
        const char* fields;
        const char* fragment;
        const char* colour;
    } cases[] = {
        {"field SFColor c 0 0 1", "uniform vec3 c; void main() { gl_FragColor = vec4(c, 1.0); }",
         "0 0 255"},
        {"field SFFloat f 1",
         "uniform float f; void main() { gl_FragColor = vec4(0.0, f, 0.0, 1.0); }", "0 255 0"},
        {"field SFTime f 1",
         "uniform float f; void main() { gl_FragColor = vec4(f, f, 0.0, 1.0); }", "255 255 0"},
        {"field SFInt32 i 2",
         "uniform int i; void main() { gl_FragColor = vec4(0.0, float(i == 2), 0.0, 1.0); }",
         "0 255 0"},
        {"field SFBool b TRUE",
         "uniform bool b; void main() { gl_FragColor = vec4(0.0, b ? 1.0 : 0.0, 0.0, 1.0); }",
         "0 255 0"},
        {"field SFVec2f v 1 1", "uniform vec2 v; void main() { gl_FragColor = vec4(v, 0.0, 1.0); }",
         "255 255 0"},
        {"field SFVec4f v 0 1 1 1", "uniform vec4 v; void main() { gl_FragColor = v; }",
         "0 255 255"},
        {"field SFRotation r 1 0 1 1",
         "uniform vec4 r; void main() { gl_FragColor = vec4(r.xyz, 1.0); }", "255 0 255"},
        {"field SFColorRGBA c 1 1 1 1", "uniform vec4 c; void main() { gl_FragColor = c; }",
         "255 255 255"},
        // Multiple values reach float arrays and vector arrays alike.
        {"field MFFloat f [ 0 1 1 ]",
         "uniform float f[3]; void main() { gl_FragColor = vec4(f[0], f[1], f[2], 1.0); }",
         "0 255 255"},
        {"field MFVec3f a [ 1 1 1, 0 0 1 ]",
         "uniform vec3 a[2]; void main() { gl_FragColor = vec4(a[1], 1.0); }", "0 0 255"},
        {"field MFVec3f a [ 1 0 0, 0 1 0 ]",
         "uniform float a[6]; void main() { gl_FragColor = vec4(a[3], a[4], a[5], 1.0); }",
         "0 255 0"},
        {"field MFColor a [ 1 0 0, 1 1 0 ]",
         "uniform vec3 a[2]; void main() { gl_FragColor = vec4(a[1], 1.0); }", "255 255 0"},
        {"field MFVec4f a [ 1 0 0 1, 0 0 1 1 ]",
         "uniform vec4 a[2]; void main() { gl_FragColor = a[1]; }", "0 0 255"},
        // A transform's matrix arrives with its translation in the fourth column.
        {"field SFNode m Transform { translation 0 1 1 }",
         "uniform mat4 m; void main() { gl_FragColor = vec4(m[3].xyz, 1.0); }", "0 255 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Show(BoxWorld(Composed(c.fragment, c.fields)).c_str(), 2);
        EXPECT_EQ(Centre(), c.colour);
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
}

TEST_F(ShaderDrawTest, RoutedFieldChangesThePicture)
{
    // A fraction routed into a uniform: the picture follows the clock, no relinking.
    const std::string world =
        BoxWorld(Composed("uniform float f; void main() { gl_FragColor = vec4(0.0, f, 0.0, 1.0); }",
                          "exposedField SFFloat f 0")) +
        "DEF T TimeSensor { cycleInterval 4 loop TRUE }\n"
        "ROUTE T.fraction_changed TO CS.set_f\n";
    Show(world.c_str());
    const uint32_t programs = gl().programsMade;
    int previous = -1;
    for (int step = 0; step < 3; ++step) {
        // A quarter of the cycle later each time.
        Frame(1);
        const int green = Pixel(kSize / 2, kSize / 2)[1];
        EXPECT_NE(green, previous) << "step " << step;
        previous = green;
    }
    EXPECT_EQ(gl().programsMade, programs);
}

TEST_F(ShaderDrawTest, TextureParameterIsSampled)
{
    // A red picture on a sampler; the box's own texture coordinates reach it through the
    // vertex shader. A fixed-function box drawn after it keeps its own (untextured) look.
    const std::string world =
        BoxWorld(Composed("uniform sampler2D tex; void main() { gl_FragColor = "
                          "texture2D(tex, gl_TexCoord[0].st); }",
                          "field SFNode tex PixelTexture { image 1 1 3 0xFF0000 }")) +
        "Transform { translation 0 0 2 children Shape { appearance Appearance { material "
        "Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } } geometry Box { size 0.5 0.5 0.5 "
        "} } }\n";
    Show(world.c_str(), 2);
    EXPECT_EQ(Text(Pixel(4, 4)), "255 0 0");
    EXPECT_EQ(Centre(), "0 0 255");
    EXPECT_TRUE(log.warnings.empty()) << log.all();
}

TEST_F(ShaderDrawTest, SyntaxErrorDrawsFixedFunctionWithOneMessage)
{
    Show(BoxWorld(Composed("void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) }")).c_str(), 3);
    EXPECT_EQ(Centre(), "255 0 0");
    ASSERT_EQ(log.count("Error compiling GL shader"), 1) << log.all();
    EXPECT_EQ(log.warnings.size(), 1u) << log.all();
    // The message names the node and where it was written, and carries the compiler's log.
    EXPECT_NE(log.all().find("'ShaderPart (" + dir + "/world.wrl:"), std::string::npos)
        << log.all();
    EXPECT_NE(log.all().find("error"), std::string::npos) << log.all();
}

TEST_F(ShaderDrawTest, LinkErrorDrawsFixedFunctionWithOneMessage)
{
    // Compiles, but calls a function no part defines.
    Show(BoxWorld(Composed("vec4 colour(); void main() { gl_FragColor = colour(); }")).c_str(), 3);
    EXPECT_EQ(Centre(), "255 0 0");
    EXPECT_EQ(log.count("Error linking GL shader 'CS"), 1) << log.all();
}

TEST_F(ShaderDrawTest, UnusableShaderGivesWayToTheNext)
{
    struct Case {
        const char* name;
        std::string first;
        const char* message;
    } cases[] = {
        {"unknown language",
         std::string("ComposedShader { language \"HLSL\" parts ShaderPart { type \"FRAGMENT\" url "
                     "\"glsl:") +
             kGreen + "\" } }",
         "language \"HLSL\" is not supported"},
        {"packaged shader", "PackagedShader { url \"fx:technique\" }", "Can't load any URL"},
        {"part that does not compile",
         "ComposedShader { language \"GLSL\" parts ShaderPart { type \"FRAGMENT\" url "
         "\"glsl:void main() { oops }\" } }",
         "Error compiling GL shader"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        const std::string appearance =
            "Appearance { material Material { emissiveColor 1 0 0 } shaders [ " + c.first +
            " ComposedShader { language \"GLSL\" parts ShaderPart { type \"FRAGMENT\" url "
            "\"glsl:void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\" } } ] }";
        Show(BoxWorld(appearance).c_str(), 3);
        EXPECT_EQ(Centre(), "0 0 255");
        EXPECT_EQ(log.count(c.message), 1) << log.all();
    }
}

TEST_F(ShaderDrawTest, UrlValuesAreTriedInOrder)
{
    const std::string file = dir + "/green.frag";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs(kGreen, f);
    std::fclose(f);
    struct Case {
        const char* name;
        std::string urls;
    } cases[] = {
        {"another language first",
         std::string("[ \"hlsl:float4 main() : COLOR { return 1; }\" "
                     "\"glsl:") +
             kGreen + "\" ]"},
        {"a missing file first", std::string("[ \"missing.frag\" \"glsl:") + kGreen + "\" ]"},
        {"a file", "\"green.frag\""},
        {"a prefix in the wrong case, then a file", "[ \"GLSL:void main() {}\" \"green.frag\" ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string appearance =
            "Appearance { material Material { emissiveColor 1 0 0 } shaders ComposedShader { "
            "language \"GLSL\" parts ShaderPart { type \"FRAGMENT\" url " +
            c.urls + " } } }";
        Show(BoxWorld(appearance).c_str());
        Settle();
        EXPECT_EQ(Centre(), "0 255 0");
    }
}

TEST_F(ShaderDrawTest, FieldThatDoesNotFitItsUniformIsReportedOnceAndSkipped)
{
    Show(
        BoxWorld(Composed("uniform float f; void main() { gl_FragColor = vec4(0.0, 1.0, f, 1.0); }",
                          "field SFVec3f f 1 1 1"))
            .c_str(),
        3);
    EXPECT_EQ(Centre(), "0 255 0");
    EXPECT_EQ(log.count("field 'f' (SFVec3f) does not fit uniform 'f' (float)"), 1) << log.all();
    EXPECT_EQ(log.warnings.size(), 1u) << log.all();
}

TEST_F(ShaderDrawTest, AppearancesShareCompiledPrograms)
{
    // Four appearances: three with shaders of the same text, one using the first shader node.
    std::string world = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 3; ++i)
        world += "Transform { translation " + std::to_string(i * 2 - 2) +
            " 0 0 children Shape { appearance " + Composed(kGreen) + " geometry Box { } } }\n";
    // DEF names repeat (CS); the last one is the one USE finds.
    world += "Transform { translation 0 2 0 children Shape { appearance Appearance { shaders "
             "USE CS } geometry Box { } } }\n";
    Show(world.c_str(), 2);
    EXPECT_EQ(gl().programsMade, 1u);
    EXPECT_EQ(gl().shadersMade, 2u);
    EXPECT_EQ(Text(Pixel(kSize / 2, kSize / 2)), "0 255 0");
}

TEST_F(ShaderDrawTest, ActivateRelinksAndSendsTheEventsAgain)
{
    const std::string world = BoxWorld(Composed(kGreen)) +
        "DEF S Script { eventIn SFBool valid field SFInt32 n 0 eventOut SFInt32 count "
        "url \"javascript: function valid(v) { n = n + 1; count = n; }\" }\n"
        "ROUTE CS.isValid TO S.valid\n";
    Show(world.c_str(), 2);
    SnNode* shader = Node("CS");
    SnNode* script = Node("S");
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(script, nullptr);
    SnField* count = script->getField("count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(Value(count), "1");
    SnSFBool value;
    value.setValue(true);
    SnNode::sendEventIn(&value, shader, short(shader->getFieldData()->getFieldIndex("activate")));
    Frame();
    Frame();
    EXPECT_EQ(Value(count), "2");
    EXPECT_EQ(Centre(), "0 255 0");
}

TEST_F(ShaderDrawTest, NewSourceIsCompiledAndLinkedAgain)
{
    const std::string world =
        BoxWorld(std::string("Appearance { shaders ComposedShader { language \"GLSL\" parts DEF P "
                             "ShaderPart { type \"FRAGMENT\" url \"glsl:") +
                 kGreen + "\" } } }");
    Show(world.c_str(), 2);
    ASSERT_EQ(Centre(), "0 255 0");
    SnNode* part = Node("P");
    ASSERT_NE(part, nullptr);
    // As a route or a script would send it.
    SnMFString source;
    source.set("\"glsl:void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\"");
    SnNode::sendEventIn(&source, part, short(part->getFieldData()->getFieldIndex("url")));
    Frame();
    EXPECT_EQ(Centre(), "0 0 255");
    EXPECT_EQ(gl().programsMade, 2u);
}

TEST_F(ShaderDrawTest, WrongNodeInAShaderAppearanceFieldIsReportedOnceAndCleared)
{
    Show(BoxWorld(std::string("ShaderAppearance { material Material { diffuseColor 0 0 0 "
                              "emissiveColor 1 0 0 } vertexShader FragmentShader { url \"glsl:") +
                  kGreen + "\" } }")
             .c_str(),
         3);
    EXPECT_EQ(log.count("ShaderAppearance: field vertexShader must contain a VertexShader node"), 1)
        << log.all();
    EXPECT_EQ(Centre(), "255 0 0");
}

TEST_F(ShaderDrawTest, WrongNodesInEveryFieldOfAShaderAppearanceAreRemovedBeforeUse)
{
    // Shader nodes where the material and the texture belong: each is refused where it is read,
    // reported once, and the box draws plainly, frame after frame.
    Show(BoxWorld("ShaderAppearance { material FragmentShader { }\n texture VertexShader { }\n "
                  "textureTransform Box { } }")
             .c_str(),
         3);
    const std::string refused = "Could not add child node ";
    EXPECT_EQ(log.count(refused + "'FragmentShader' to field 'material' of 'ShaderAppearance'"), 1)
        << log.all();
    EXPECT_EQ(log.count(refused + "'VertexShader' to field 'texture' of 'ShaderAppearance'"), 1)
        << log.all();
    EXPECT_EQ(log.count(refused + "'Box' to field 'textureTransform' of 'ShaderAppearance'"), 1)
        << log.all();
    EXPECT_EQ(log.count("must contain"), 0) << log.all();
    EXPECT_EQ(Centre(), "255 255 255");
}

TEST_F(ShaderDrawTest, ASourceTooLongForTheCompilerIsRefusedOnceAndDrawnPlainly)
{
    // A valid fragment shader padded with a comment past the longest source accepted.
    const std::string padded =
        std::string(kGreen) + " // " + std::string(GglShader::kMaxSourceBytes, 'x');
    Show(BoxWorld("ShaderAppearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 "
                  "} fragmentShader FragmentShader { url \"glsl:" +
                  padded + "\" } }")
             .c_str(),
         3);
    EXPECT_EQ(log.count("bytes accepted; not compiled"), 1) << log.all().substr(0, 500);
    EXPECT_EQ(Centre(), "255 0 0");
}

TEST_F(ShaderDrawTest, ShaderFileInAnInlineResolvesAgainstTheInline)
{
    // The appearance waits for the transparent pass, which draws outside the Inline's walk; the
    // file name still resolves against the Inline's folder, where the load walk found the node.
    Write("sub/green.frag", kGreen);
    Write("sub/inner.wrl",
          BoxWorld("ShaderAppearance { transparent TRUE material Material { diffuseColor 0 0 0 "
                   "emissiveColor 1 0 0 } fragmentShader FragmentShader { url \"green.frag\" } }"));
    Show("#VRML V2.0 utf8\nInline { url \"sub/inner.wrl\" }\n");
    Settle();
    EXPECT_EQ(Centre(), "0 255 0");
    EXPECT_TRUE(log.warnings.empty()) << log.all();
}

TEST_F(ShaderDrawTest, PlayerCountsShaderFilesTakenIn)
{
    // Loads at once, so the frame that asks for the file also takes it in.
    player->loads.backgroundLoading = false;
    Write("green.frag", kGreen);
    Load(BoxWorld(std::string("ShaderAppearance { vertexShader VertexShader { url \"") + kVertex +
                  "\" } fragmentShader DEF F FragmentShader { url \"green.frag\" } }")
             .c_str());
    auto walk = [&]() {
        GSnglRenderTraversal t;
        t.renderState = &gl();
        t.player = player;
        t.InitializeAttributes();
        player->Traverse(t);
        const int taken = player->shaderLoads;
        player->ClearFrameCounts();
        return taken;
    };
    // The file counts once; the inline source of the vertex shader is no file.
    EXPECT_EQ(walk(), 1);
    EXPECT_EQ(walk(), 0);
    auto* fragment = static_cast<SnShaderNode*>(Node("F"));
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->getLoadState(), kFileProcessed);
}

// A source file waiting in the queue for a worker is no running load; one a worker fetches is.
TEST_F(ShaderDrawTest, OnlyASourceBeingFetchedCountsAsARunningLoad)
{
    ASSERT_TRUE(player->LoadsInBackground());
    LoopbackServer server(
        [](LoopbackServer& s, Poco::Net::StreamSocket& peer) { s.HoldUntilTheClientLeaves(peer); });
    Load(BoxWorld("ShaderAppearance { fragmentShader DEF F FragmentShader { url \"" +
                  server.Url("/held.frag") + "\" } }")
             .c_str());
    auto* fragment = static_cast<SnShaderNode*>(Node("F"));
    ASSERT_NE(fragment, nullptr);
    auto walk = [&]() {
        GSnglRenderTraversal t;
        t.renderState = &gl();
        t.player = player;
        t.InitializeAttributes();
        fragment->Load(t);
        return t.requestsStarted;
    };
    // The walk that queues the request sees it queued.
    EXPECT_EQ(walk(), 0);
    EXPECT_EQ(fragment->getLoadState(), kFileQueued);
    int counted = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (fragment->getLoadState() != kFileLoading && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
        counted = walk();
    }
    ASSERT_EQ(fragment->getLoadState(), kFileLoading);
    EXPECT_EQ(counted, 1);
}

TEST_F(ShaderDrawTest, LoadWalkStartsTheTexturesUsedAsParameters)
{
    Write("pic.ppm", std::string("P6\n1 1\n255\n\0\xff\0", 14));
    Load(BoxWorld(Composed("uniform sampler2D tex; void main() { gl_FragColor = "
                           "texture2D(tex, vec2(0.5)); }",
                           "field SFNode tex DEF T ImageTexture { url \"pic.ppm\" }"))
             .c_str());
    auto* texture = static_cast<SnImageTexture*>(Node("T"));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->getLoadState(), kFileSetUp);
    // Nothing drawn yet: the walk that loads the world's resources reaches the parameter.
    player->PrefetchNodes();
    EXPECT_NE(texture->getLoadState(), kFileSetUp);
    Settle();
    EXPECT_EQ(Centre(), "0 255 0");
}

TEST_F(ShaderDrawTest, ShaderFilesAreCompiledAsTheNodeSays)
{
    // Vertex source in a ".frag" file: the node, not the extension, makes it a vertex shader
    // (ftransform does not compile in a fragment shader).
    Write("transform.frag", kVertex + 5);
    Write("effect.cg", "float4 main() : COLOR { return 1; }");
    // The source ends at its first zero byte; what follows would not compile.
    Write("cut.frag", std::string(kGreen) + std::string(1, '\0') + "not GLSL");
    struct Case {
        const char* name;
        std::string appearance;
    } cases[] = {
        {"vertex source in a frag file",
         std::string("ShaderAppearance { vertexShader VertexShader { url \"transform.frag\" } "
                     "fragmentShader FragmentShader { url \"glsl:") +
             kGreen + "\" } }"},
        {"a Cg file, then GLSL",
         std::string("ShaderAppearance { fragmentShader FragmentShader { url [ \"effect.cg\" "
                     "\"glsl:") +
             kGreen + "\" ] } }"},
        {"a zero byte ends the source",
         "ShaderAppearance { fragmentShader FragmentShader { url \"cut.frag\" } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        Show(BoxWorld(c.appearance).c_str());
        Settle();
        EXPECT_EQ(Centre(), "0 255 0");
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
}

// When no entry gives a shader, each entry's reason is said before the node gives up: a GLSL
// source in a file whose name says nothing of GLSL, a language other than GLSL.
TEST_F(ShaderDrawTest, EveryEntryFailedSaysWhyEachFailed)
{
    Write("green.fs", kGreen);
    Show(BoxWorld("ShaderAppearance { fragmentShader DEF F FragmentShader { url [ \"green.fs\" "
                  "\"hlsl:float4 main() : COLOR { return 1; }\" ] } }")
             .c_str());
    Settle();
    const std::string all = log.all();
    const size_t file = all.find("green.fs\" not used: not GLSL source (file format");
    const size_t inlined = all.find("\"url entry 1\" not used: not GLSL source");
    const size_t last = all.find("Can't load any URL");
    EXPECT_NE(file, std::string::npos) << all;
    EXPECT_NE(inlined, std::string::npos) << all;
    EXPECT_NE(last, std::string::npos) << all;
    EXPECT_LT(file, last) << all;
    EXPECT_LT(inlined, last) << all;
    // Said once, however many frames are drawn.
    Settle();
    EXPECT_EQ(all, log.all());
}

TEST_F(ShaderDrawTest, AppearancesWithoutAProgramDrawTheirMaterial)
{
    struct Case {
        const char* name;
        std::string appearance;
    } cases[] = {
        {"ShaderAppearance with a vertex shader only",
         std::string("ShaderAppearance { material Material { diffuseColor 0 0 0 emissiveColor 0 "
                     "0 1 } vertexShader VertexShader { url \"") +
             kVertex + "\" } }"},
        {"MultiShaderAppearance without appearances",
         "MultiShaderAppearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } "
         "}"},
        {"ProgramShader, which applies nothing and loads nothing",
         "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } shaders "
         "ProgramShader { programs [ DEF SP1 ShaderProgram { url \"one.vp\" } DEF SP2 "
         "ShaderProgram { url \"two.fp\" } ] } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        Show(BoxWorld(c.appearance).c_str(), 2);
        EXPECT_EQ(Centre(), "0 0 255");
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
    for (const char* name : {"SP1", "SP2"}) {
        auto* program = static_cast<SnShaderNode*>(Node(name));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->getLoadState(), kFileSetUp) << name;
    }
}

}  // namespace

TEST_F(ShaderDrawTest, AShaderReadsTextureCoordinatesWithOrWithoutATexture)
{
    // The fragment colour is the texture coordinate: red grows from left to right and green
    // from bottom to top over the box's face.
    const char* const gradient =
        "void main() { gl_FragColor = vec4(gl_TexCoord[0].s, gl_TexCoord[0].t, 0.0, 1.0); }";
    const std::string shader = Composed(gradient);
    const struct {
        const char* name;
        std::string appearance;
    } cases[] = {
        {"untextured", shader},
        {"textured",
         shader.substr(0, shader.size() - 1) + "texture PixelTexture { image 1 1 3 0xFFFFFF } }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(BoxWorld(c.appearance).c_str(), 2);
        const OffscreenPlayerTest::Rgba left = Pixel(kSize / 4, kSize / 2);
        const OffscreenPlayerTest::Rgba right = Pixel(3 * kSize / 4, kSize / 2);
        const OffscreenPlayerTest::Rgba low = Pixel(kSize / 2, kSize / 4);
        const OffscreenPlayerTest::Rgba high = Pixel(kSize / 2, 3 * kSize / 4);
        EXPECT_GT(std::abs(int(right[0]) - int(left[0])), 20) << Text(left) << " / " << Text(right);
        EXPECT_GT(std::abs(int(high[1]) - int(low[1])), 20) << Text(low) << " / " << Text(high);
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
}
