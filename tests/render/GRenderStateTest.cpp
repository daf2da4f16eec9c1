// Behaviour of the render-state interface that needs no graphics context.

#include <gtest/gtest.h>

#include "render/GglEnums.h"
#include "render/GglRenderState.h"

namespace {

TEST(GRenderStateTest, RenderModeNames)
{
    GglRenderState rs;
    // A code without a name answers null, so callers have to check before using the text; -1 does
    // have a printable name.
    EXPECT_EQ(rs.GRenderModeLookup(7), nullptr);
    EXPECT_EQ(rs.GRenderModeLookup(11), nullptr);
    EXPECT_STREQ(rs.GRenderModeLookup(6), "Gouraud");
    EXPECT_STREQ(rs.GRenderModeLookup(-1), "<Invalid>");
    EXPECT_EQ(rs.GRenderModeLookup("Gouraud"), 6);
    EXPECT_EQ(rs.GRenderModeLookup("gouraud"), 6);
    // Matching does not ignore case in general: the capitalised and the all-lowercase spellings
    // are found, the all-uppercase one is not.
    EXPECT_EQ(rs.GRenderModeLookup("GOURAUD"), -1);
    EXPECT_EQ(rs.GRenderModeLookup("<Invalid>"), -1);
    EXPECT_EQ(rs.GRenderModeLookup("hiddenline"), 9);
    // The cast makes the argument a const char*, so it is the lookup by name that meets the null.
    // It answers -1, as for an unknown name.
    EXPECT_EQ(rs.GRenderModeLookup(static_cast<const char*>(nullptr)), -1);
}

TEST(GRenderStateTest, GlobalAlphaInUseUnlessOne)
{
    GglRenderState rs;
    EXPECT_EQ(rs.SetGlobalAlpha(1.0f), 0);
    EXPECT_EQ(rs.SetGlobalAlpha(0.5f), 1);
    // The result only says whether alpha differs from 1. Values above 1 are neither refused nor
    // clamped: 1.5 is read back as 1.5.
    EXPECT_EQ(rs.SetGlobalAlpha(1.5f), 1);
    EXPECT_FLOAT_EQ(rs.GetGlobalAlpha(), 1.5f);
}

TEST(GRenderStateTest, BaseOcclusionQueryReportsVisible)
{
    GglRenderState rs;
    // An arbitrary start value shows that EndOcclusionQuery answers 1 without writing the pixel
    // count, so callers must not read a count from it here.
    unsigned long pixels = 1234;
    EXPECT_EQ(rs.BeginOcclusionQuery(true), 0);
    EXPECT_EQ(rs.EndOcclusionQuery(pixels, true), 1);
    EXPECT_EQ(pixels, 1234u);
}

TEST(GRenderStateTest, DefaultsAtConstruction)
{
    GglRenderState rs;
    EXPECT_EQ(rs.renderMode, GRM_GOURAUD);
    EXPECT_EQ(rs.edges.flags, 0x27u);
    EXPECT_EQ(rs.depthFunc, GCMP_LESS);
    EXPECT_EQ(rs.windowWidth, -1);
    EXPECT_EQ(rs.stereoProjectionMode, 3);
    EXPECT_EQ(rs.maxLights, 8);
    EXPECT_EQ(rs.GetDeviceType(), 2);
    EXPECT_TRUE(rs.glLoaded);
    EXPECT_EQ(rs.maxElementsVertices, 2147483647);
    EXPECT_NE(rs.glActiveTextureARB, nullptr);  // a do-nothing substitute until start-up
    // Unlike glActiveTextureARB above, this entry point is null at construction and cannot be
    // called until it has been loaded.
    EXPECT_EQ(rs.glBlendColor, nullptr);
}

// Every value that may come from scene content maps to an OpenGL value without leaving its table.
TEST(GglEnumsTest, OutOfRangeValuesMapToSubstitutes)
{
    // Holding the mapping as a function pointer lets one loop cover all the tables. The rows probe
    // both edges: comparison codes 2 and 8 map to their own values, while 0, 9 and -7 fall back to
    // GL_LEQUAL. Zero is not out of range everywhere, and the substitute differs from one mapping
    // to the next.
    struct Case {
        GLenum (*map)(int);
        int value;
        GLenum expected;
    } cases[] = {
        {GLCompareFunc, 0, GL_LEQUAL},
        {GLCompareFunc, 2, GL_LESS},
        {GLCompareFunc, 8, GL_ALWAYS},
        {GLCompareFunc, 9, GL_LEQUAL},
        {GLCompareFunc, -7, GL_LEQUAL},
        {GLStencilOp, 0, GL_KEEP},
        {GLStencilOp, 9, GL_ZERO},
        {GLStencilOp, 8, GL_REPLACE},
        {GLStencilOp, 1000, GL_KEEP},
        {GLBlendFactor, 0, GL_SRC_COLOR},
        {GLBlendFactor, 6, GL_ONE_MINUS_SRC_ALPHA},
        {GLBlendFactor, 19, GL_ONE_MINUS_CONSTANT_ALPHA},
        {GLBlendFactor, 20, GL_SRC_COLOR},
        {GLBlendFactor, -1, GL_SRC_COLOR},
        {GLBlendOp, 5, GL_MAX},
        {GLBlendOp, 6, GL_FUNC_ADD},
        {GLDrawBuffer, 5, GL_RIGHT},
        {GLDrawBuffer, 6, GL_BACK},
        {GLDrawBuffer, -1, GL_BACK},
        {GLFillMode, 2, GL_LINE},
        {GLFillMode, 4, GL_FILL},
        {GLPrimitiveType, 6, GL_TRIANGLE_FAN},
        {GLPrimitiveType, 7, GL_POINTS},
        {GLShadeModel, 1, GL_FLAT},
        {GLShadeModel, 77, GL_SMOOTH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.map(c.value), c.expected) << "value " << c.value;
}

}  // namespace
