// GLSL shader and program objects of the OpenGL render state: compiling with its messages,
// sharing by source and by attached objects, parameter lookup, the sweep of unreferenced
// objects, objects that outlive their render state, and the switch back to fixed function.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/GShader.h"
#include "render/GglShader.h"
#include "render/GglShaderProgram.h"
#include "support/OffscreenGL.h"
#include "support/WarningLog.h"

namespace {

const char* const kVertex = "void main() { gl_Position = ftransform(); }";
const char* const kFragment =
    "uniform vec3 colour; uniform float unused; void main() { gl_FragColor = vec4(colour, 1.0); }";

class GglShaderTest : public OffscreenGLTest {
protected:
    GglShader* Vertex(const char* source, const char* name = "v")
    {
        return gl().CreateVertexShader(9, source, 0, name, &log);
    }
    GglShader* Fragment(const char* source, const char* name = "f")
    {
        return gl().CreateFragmentShader(9, source, 0, name, &log);
    }
    // A program linked from the two shaders (held by the test through handle).
    GglShaderProgram* Linked(GShaderHandle<GglShaderProgram>& handle, GglShader* v, GglShader* f)
    {
        GglShaderProgram* program = gl().CreateProgram();
        if (!program)
            return nullptr;
        program->name = "p";
        program->Attach(v);
        program->Attach(f);
        program->Link(gl(), &log);
        handle.Take(program);
        return program;
    }
    static int Count(GShader* list)
    {
        int n = 0;
        for (; list; list = list->next)
            ++n;
        return n;
    }

    WarningLog log;
};

TEST_F(GglShaderTest, CompilingReportsFailuresOnceAndSharesEqualSources)
{
    GglShader* good = Vertex(kVertex);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->Ok());
    EXPECT_FALSE(good->Failed());
    EXPECT_TRUE(log.warnings.empty()) << log.all();
    // The same text of the same kind is the same object; of the other kind, another.
    EXPECT_EQ(Vertex(kVertex, "other name"), good);
    EXPECT_EQ(gl().shadersMade, 1u);

    GglShader* bad = Fragment("void main() { gl_FragColor = vec4(1.0) }", "BadPart");
    ASSERT_NE(bad, nullptr);
    // A failed compile keeps its GL object; only the status tells.
    EXPECT_TRUE(bad->Ok());
    EXPECT_TRUE(bad->Failed());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0].rfind("Error compiling GL shader 'BadPart':", 0), 0u)
        << log.warnings[0];
    EXPECT_GT(log.warnings[0].size(), std::string("Error compiling GL shader 'BadPart':").size());
    // Asked for again, it is not compiled (nor reported) again.
    EXPECT_EQ(Fragment("void main() { gl_FragColor = vec4(1.0) }"), bad);
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(gl().shadersMade, 2u);
    EXPECT_EQ(Count(gl().shaders), 2);
}

TEST_F(GglShaderTest, ProgramsAreSharedByTheirShaderObjects)
{
    GglShader* v = Vertex(kVertex);
    GglShader* f = Fragment(kFragment);
    GShaderHandle<GglShaderProgram> held;
    GglShaderProgram* program = Linked(held, v, f);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->Failed());
    EXPECT_EQ(gl().FindProgram({v, f}), program);
    // Another order, or another set, is another program.
    EXPECT_EQ(gl().FindProgram({f, v}), nullptr);
    EXPECT_EQ(gl().FindProgram({f}), nullptr);
    EXPECT_EQ(gl().FindProgram({}), nullptr);
}

TEST_F(GglShaderTest, ParameterLookupAndUniformTypes)
{
    GShaderHandle<GglShaderProgram> held;
    GglShaderProgram* program = Linked(held, Vertex(kVertex), Fragment(kFragment));
    ASSERT_NE(program, nullptr);
    unsigned long handle = 0;
    ASSERT_TRUE(program->GetParameter("colour", handle));
    GLenum type = 0;
    GLint size = 0;
    ASSERT_TRUE(program->UniformType(handle, type, size));
    EXPECT_EQ(type, GLenum(GL_FLOAT_VEC3_ARB));
    EXPECT_EQ(size, 1);
    // Unknown names and uniforms the compiler removed have no handle.
    for (const char* name : {"nothing", "unused", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(program->GetParameter(name, handle));
        EXPECT_EQ(handle, GShaderParameters::kNoParameter);
    }
    EXPECT_FALSE(program->GetParameter(nullptr, handle));
    // Setting no parameter does nothing.
    EXPECT_EQ(program->SetParameter(GShaderParameters::kNoParameter, 1.0f), 0);
}

TEST_F(GglShaderTest, LinkFailureIsReportedWithTheProgramsName)
{
    GShaderHandle<GglShaderProgram> held;
    GglShaderProgram* program =
        Linked(held, Vertex(kVertex), Fragment("vec4 f(); void main() { gl_FragColor = f(); }"));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->Failed());
    // The program object stays, so nothing links it again.
    EXPECT_TRUE(program->Ok());
    ASSERT_EQ(log.warnings.size(), 1u) << log.all();
    EXPECT_EQ(log.warnings[0].rfind("Error linking GL shader 'p':", 0), 0u) << log.warnings[0];
}

TEST_F(GglShaderTest, SweepDeletesOnlyUnreferencedObjects)
{
    GShaderHandle<GglShader> shader;
    shader.Take(Vertex(kVertex));
    GglShaderProgram* unreferenced = gl().CreateProgram();
    ASSERT_NE(unreferenced, nullptr);
    // A program that had a GL object was freed.
    EXPECT_TRUE(gl().DeleteUnusedShader());
    EXPECT_EQ(Count(gl().programs), 0);
    EXPECT_EQ(Count(gl().shaders), 1);
    EXPECT_TRUE(shader->Ok());
    // Dropped by its last holder, the shader waits for the next sweep.
    shader.Release();
    EXPECT_EQ(Count(gl().shaders), 1);
    EXPECT_TRUE(gl().DeleteUnusedShader());
    EXPECT_EQ(Count(gl().shaders), 0);
    EXPECT_FALSE(gl().DeleteUnusedShader());
}

TEST_F(GglShaderTest, HeldObjectsOutliveTheirRenderState)
{
    GShaderHandle<GglShaderProgram> program;
    GShaderHandle<GglShader> shader;
    GglShader* v = Vertex(kVertex);
    shader.Take(v);
    Linked(program, v, Fragment(kFragment));
    offscreen.reset();
    // Orphans: no GL object any more, deleted by their last holders (and the program's hold on
    // its shaders goes with it).
    EXPECT_FALSE(program->Ok());
    EXPECT_FALSE(shader->Ok());
    program.Release();
    shader.Release();
}

TEST_F(GglShaderTest, ShaderOffSwitchesOffTheUnitsSamplersUsed)
{
    GShaderHandle<GglShaderProgram> held;
    GglShaderProgram* program = Linked(held, Vertex(kVertex), Fragment(kFragment));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(gl().UseProgram(program), 1);
    EXPECT_EQ(gl().currentProgram, program);
    EXPECT_TRUE(program->inUse);
    GTextureHandle none;
    gl().BindProgramTexture(1, none);
    EXPECT_TRUE(gl().texturing[1]);
    gl().SetTexUnit(0);
    gl().SetShaderOff();
    EXPECT_EQ(gl().currentProgram, nullptr);
    EXPECT_FALSE(program->inUse);
    EXPECT_FALSE(gl().texturing[1]);
    EXPECT_EQ(gl().currentTexUnit, 0u);
    // A second switch has nothing left to do.
    EXPECT_EQ(gl().SetShaderOff(), 1);
}

}  // namespace
