// Start-up decisions of the OpenGL render state, driven by a fake driver: the extension string,
// the version and the limits come from replaced entries of the call table.

#include <gtest/gtest.h>

#include <map>

#include "render/GglRenderState.h"

namespace {

const char* g_extensions = "";
const char* g_version = "1.1";
std::map<GLenum, GLint> g_integers;

const GLubyte* APIENTRY FakeGetString(GLenum name)
{
    const char* s = name == GL_EXTENSIONS ? g_extensions : name == GL_VERSION ? g_version : "Fake";
    return reinterpret_cast<const GLubyte*>(s);
}
void APIENTRY FakeGetIntegerv(GLenum name, GLint* out)
{
    auto it = g_integers.find(name);
    if (it != g_integers.end())
        *out = it->second;
}
void APIENTRY FakeGetFloatv(GLenum, GLfloat* out)
{
    *out = 16.0f;
}
void APIENTRY FakeTexParameterf(GLenum, GLenum, GLfloat) { }
void AnyEntry() { }
// Like Mesa: every name is answered, known or not.
GLProcAddress AnswerEverything(const char*)
{
    return &AnyEntry;
}

class GglStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rs.procLookup = &AnswerEverything;
        rs.glGetString = &FakeGetString;
        rs.glGetIntegerv = &FakeGetIntegerv;
        rs.glGetFloatv = &FakeGetFloatv;
        rs.glTexParameterf = &FakeTexParameterf;
        g_integers.clear();
    }
    void Start(const char* version, const char* extensions)
    {
        g_version = version;
        g_extensions = extensions;
        rs.glMajorVersion = version[0] - '0';
        rs.glMinorVersion = version[2] - '0';
        rs.InitializeExtensions();
        rs.GetLimits();
    }
    GglRenderState rs;
};

TEST_F(GglStartupTest, ExtensionsAreWholeTokens)
{
    Start("1.1", "GL_ARB_fragment_program_shadow GL_ARB_texture_cube_map GL_EXT_texture3DX");
    EXPECT_FALSE(rs.hasFragmentProgram);
    EXPECT_TRUE(rs.hasCubeMap);
    EXPECT_FALSE(rs.hasTexture3D);
    Start("1.1", "GL_ARB_fragment_program GL_ARB_fragment_program_shadow");
    EXPECT_TRUE(rs.hasFragmentProgram);
}

TEST_F(GglStartupTest, UnknownGroupsStayOffEvenWhenListed)
{
    Start("1.1", "GL_EXT_Cg_shader GL_ARB_framebuffer_object GL_ARB_shading_language_100");
    EXPECT_FALSE(rs.hasCgShader);
    EXPECT_FALSE(rs.hasFramebufferObject);
    EXPECT_FALSE(rs.hasShadingLanguage100);
}

// The lookup answers every name, so only the context's version decides the version groups.
TEST_F(GglStartupTest, VersionGroupsFollowTheVersion)
{
    Start("1.3", "");
    EXPECT_TRUE(rs.hasVersion12);
    EXPECT_TRUE(rs.hasVersion13);
    EXPECT_FALSE(rs.hasVersion14);
    EXPECT_FALSE(rs.hasVersion15);
    EXPECT_EQ(rs.glPointParameterf, nullptr);  // a 1.4 name stays unbound
    Start("4.5", "");
    EXPECT_TRUE(rs.hasVersion15);
}

TEST_F(GglStartupTest, Version13CoreGivesCombinerButNotTheLongOperationList)
{
    g_integers[GL_MAX_TEXTURE_UNITS] = 4;
    g_version = "1.3";
    g_extensions = "GL_EXT_texture_env_add";
    rs.glLoaded = true;
    // Init reads the version itself; the rest of its calls go to the current (absent) context.
    rs.glMajorVersion = 1;
    rs.glMinorVersion = 3;
    rs.InitializeExtensions();
    EXPECT_FALSE(rs.hasTexEnvCombine);
    rs.GetLimits();
    EXPECT_TRUE(rs.hasTexEnvCombine);
    EXPECT_TRUE(rs.hasMultitexture);
    EXPECT_EQ(rs.maxTexUnits, 4);
    EXPECT_TRUE(rs.multiTexture);
}

TEST_F(GglStartupTest, TextureSizeRoundsDownToPowerOfTwo)
{
    g_integers[GL_MAX_TEXTURE_SIZE] = 3000;
    Start("1.1", "GL_ARB_texture_non_power_of_two");
    EXPECT_EQ(rs.maxTextureWidth, 2048);
    EXPECT_EQ(rs.maxTextureHeight, 2048);
    EXPECT_EQ(rs.currentMaxTextureWidth, 2048);
    EXPECT_FALSE(rs.powerOfTwoTextures);
}

TEST_F(GglStartupTest, AnisotropyOnlyWithTheExtension)
{
    Start("1.1", "");
    EXPECT_FALSE(rs.hasAnisotropicFilter);
    EXPECT_FLOAT_EQ(rs.maxAnisotropy, 1.0f);
    Start("1.1", "GL_EXT_texture_filter_anisotropic");
    EXPECT_TRUE(rs.hasAnisotropicFilter);
    EXPECT_FLOAT_EQ(rs.maxAnisotropy, 16.0f);
}

// Ranged draws reach the driver through the core function when the EXT one is not listed.
TEST_F(GglStartupTest, RangedDrawsUseTheCoreFunction)
{
    g_integers[GL_MAX_ELEMENTS_VERTICES] = 3000;
    Start("1.2", "");
    EXPECT_TRUE(rs.useDrawRangeElements);
    EXPECT_EQ(rs.drawRangeElementsEXT, rs.glDrawRangeElements);
}

}  // namespace
