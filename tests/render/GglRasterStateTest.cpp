// Raster state of the OpenGL render state on an offscreen Mesa context: values reach OpenGL,
// unchanged values are not sent again, and values outside their tables are refused.

#include <gtest/gtest.h>

#include <functional>

#include "GLCallCounter.h"
#include "render/GRenderStateScope.h"
#include "support/OffscreenGL.h"

namespace {

class GglRasterStateTest : public OffscreenGLTest {
protected:
    GLint Integer(GLenum what)
    {
        GLint v[16] = {};  // room for the widest state (a matrix)
        gl().glGetIntegerv(what, v);
        return v[0];
    }
    GLfloat Float(GLenum what)
    {
        GLfloat v[16] = {};  // room for the widest state (a matrix)
        gl().glGetFloatv(what, v);
        return v[0];
    }
    bool On(GLenum cap) { return gl().glIsEnabled(cap) == GL_TRUE; }
};

TEST_F(GglRasterStateTest, SameOpTwiceIsSentOnce)
{
    GLCallCounter counter(gl());
    EXPECT_EQ(gl().SetRenderOp(GROP_ZENABLE, 5), 1);
    EXPECT_EQ(gl().SetRenderOp(GROP_ZENABLE, 5), 1);
    EXPECT_EQ(GLCallCounter::SwitchesOf(GL_DEPTH_TEST), 1);
    EXPECT_TRUE(On(GL_DEPTH_TEST));

    EXPECT_EQ(gl().SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA), 1);
    EXPECT_EQ(gl().SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA), 1);
    EXPECT_EQ(GLCallCounter::counts().blendFunc, 1);
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    // The separate form always sends.
    gl().SetBlendFuncSeparate(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA, GBLEND_ONE, GBLEND_ZERO);
    gl().SetBlendFuncSeparate(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA, GBLEND_ONE, GBLEND_ZERO);
    EXPECT_TRUE(gl().separateAlphaBlend);
    EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ZERO);

    // Culling already on, the same winding: nothing is sent.
    GLCallCounter::Reset();
    gl().SetCulling(true, false);
    EXPECT_TRUE(GLCallCounter::switches().empty());
}

TEST_F(GglRasterStateTest, ValuesOutsideTheirTablesAreRefusedWithAWarning)
{
    CapturingReporter reporter;
    GLCallCounter counter(gl());
    EXPECT_EQ(gl().SetBlendFunc(GBLEND(20), GBLEND_ONE), 0);
    EXPECT_EQ(gl().SetBlendFunc(GBLEND_ONE, GBLEND(-1)), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_SRCBLEND, 18), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_SRCBLEND, 0), 0);
    EXPECT_EQ(gl().SetBlendOp(GBLENDOP(6)), 0);
    EXPECT_EQ(gl().SetAlphaFunc(GCMPFUNC(9), 0.5f), 0);
    EXPECT_EQ(gl().SetStencilOp(GSTENCILOP(10), GSTENCILOP_KEEP, GSTENCILOP_KEEP), 0);
    EXPECT_EQ(gl().SetStencilFunc(GCMPFUNC(-2), 0, 0xFF), 0);
    EXPECT_EQ(gl().SetClipPlane(999, nullptr), 0);
    EXPECT_EQ(GLCallCounter::counts().blendFunc, 0);
    EXPECT_EQ(gl().srcBlend, GBLEND_ONE);
    EXPECT_EQ(gl().destBlend, GBLEND_ZERO);
    EXPECT_EQ(gl().blendOp, GBLENDOP_ADD);
    EXPECT_EQ(gl().alphaFunc, GCMP_ALWAYS);
    EXPECT_EQ(gl().stencilFail, GSTENCILOP_KEEP);
    EXPECT_EQ(reporter.warnings.size(), 9u);
    EXPECT_NE(reporter.warnings[0].find("blend factor 20"), std::string::npos);
}

TEST_F(GglRasterStateTest, BlendOperationAndColour)
{
    EXPECT_EQ(gl().SetBlendOp(GBLENDOP_SUBTRACT), 1);
    EXPECT_EQ(Integer(GL_BLEND_EQUATION), GL_FUNC_SUBTRACT);
    gl().SetBlendColor(RGBAColor(0.25f, 0.5f, 0.75f, 1));
    EXPECT_FLOAT_EQ(Float(GL_BLEND_COLOR), 0.25f);

    // Without the blend-equation entry point the operation is only stored.
    auto equation = gl().glBlendEquation;
    gl().glBlendEquation = nullptr;
    EXPECT_EQ(gl().SetBlendOp(GBLENDOP_MAX), 1);
    gl().glBlendEquation = equation;
    EXPECT_EQ(gl().blendOp, GBLENDOP_MAX);
    EXPECT_EQ(Integer(GL_BLEND_EQUATION), GL_FUNC_SUBTRACT);
}

// A level of bias pulls by the slope, by a depth step and by a share of the depth range far
// above a float's rounding, so that the same surface drawn again at less-or-equal stays behind
// on a 32-bit depth buffer too.
TEST_F(GglRasterStateTest, ZBiasOffsetsFilledFaces)
{
    auto range = [this]() {
        GLdouble r[2] = {};
        gl().glGetDoublev(GL_DEPTH_RANGE, r);
        return r[1];
    };
    gl().zBias = 2;
    gl().SetZBias();
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_UNITS), -2.0f);
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_FACTOR), -2.0f);
    EXPECT_TRUE(On(GL_POLYGON_OFFSET_FILL));
    EXPECT_LE(range(), 1.0 - 2 * 8.0 / double(1 << 24));
    EXPECT_GT(range(), 1.0 - 1.0 / 4096);
    gl().zBias = -3;
    gl().SetZBias();
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_UNITS), 3.0f);
    EXPECT_DOUBLE_EQ(range(), 1.0) << "the range is never widened";
    gl().zBias = 0;
    gl().SetZBias();
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_UNITS), 0.0f);
    EXPECT_FLOAT_EQ(Float(GL_POLYGON_OFFSET_FACTOR), 0.0f);
    EXPECT_DOUBLE_EQ(range(), 1.0);
    EXPECT_FALSE(On(GL_POLYGON_OFFSET_FILL));

    gl().SetPolygonOffset(1.5f, 3.0f);
    float offset[2] = {};
    EXPECT_EQ(gl().GetRenderOp(GROP_POLYGONOFFSET, offset), 1);
    EXPECT_FLOAT_EQ(offset[0], 1.5f);
    EXPECT_FLOAT_EQ(offset[1], 3.0f);
    gl().SetPolygonOffsetLine(true);
    EXPECT_TRUE(On(GL_POLYGON_OFFSET_LINE));
}

// The winding OpenGL takes as front is the geometry's own, turned round under a world matrix of
// negative determinant; the geometry's own winding (which its normals follow) stays as given.
TEST_F(GglRasterStateTest, AMirroringWorldMatrixTurnsTheFrontFace)
{
    Matrix general;
    general.m[0][0] = 0.6f;
    general.m[0][1] = 0.8f;
    general.m[1][0] = 0.8f;
    general.m[1][1] = -0.6f;  // a reflection through a slanted plane, as a file gives it
    general.kind = MK_GENERAL;
    Matrix sheared;
    sheared.m[0][0] = -1;
    sheared.m[0][1] = 0.5f;
    sheared.m[1][1] = -2;
    sheared.m[3][0] = 4;
    sheared.kind = MK_GENERAL;
    const struct {
        const char* name;
        Matrix m;
        bool mirrors;
    } cases[] = {
        {"identity", Matrix(), false},
        {"one negative axis", ScaleMatrix(-1, 1, 1), true},
        {"two negative axes", ScaleMatrix(-1, -1, 1), false},
        {"three negative axes", ScaleMatrix(-1, -1, -1), true},
        {"a general reflection", general, true},
        {"two mirrors with a shear and a move", sheared, false},
    };
    for (const auto& c : cases)
        for (bool clockwise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clockwise ? ", clockwise" : ", counter-clockwise"));
            gl().SetCulling(true, clockwise);
            gl().SetWorldMatrix(c.m);
            EXPECT_EQ(Integer(GL_FRONT_FACE), clockwise != c.mirrors ? GL_CW : GL_CCW);
            EXPECT_EQ(gl().frontClockwise, clockwise);
            // A geometry that sets its culling under the loaded matrix turns the same way.
            gl().SetCulling(false, !clockwise);
            EXPECT_EQ(Integer(GL_FRONT_FACE), !clockwise != c.mirrors ? GL_CW : GL_CCW);
            gl().SetWorldMatrixIdentity();
            EXPECT_EQ(Integer(GL_FRONT_FACE), !clockwise ? GL_CW : GL_CCW);
        }
}

TEST_F(GglRasterStateTest, ClipPlanesByBits)
{
    ASSERT_GE(gl().maxClipPlanes, 6);
    gl().maxClipPlanes = 6;
    gl().SetClipPlaneEnable(5);
    const bool expected[6] = {true, false, true, false, false, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(On(GL_CLIP_PLANE0 + i), expected[i]) << i;

    const float plane[4] = {0, 1, 0, -2};
    EXPECT_EQ(gl().SetClipPlane(2, plane), 1);
    GLdouble back[4] = {};
    gl().glGetClipPlane(GL_CLIP_PLANE2, back);
    EXPECT_DOUBLE_EQ(back[1], 1.0);
    EXPECT_DOUBLE_EQ(back[3], -2.0);

    GLCallCounter counter(gl());
    gl().maxClipPlanes = 0;
    gl().SetClipPlaneEnable(0x3F);
    EXPECT_TRUE(GLCallCounter::switches().empty());
}

TEST_F(GglRasterStateTest, CullingOffLightsBothSides)
{
    gl().SetCulling(false, true);
    EXPECT_FALSE(On(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    EXPECT_TRUE(gl().twoSidedLighting);
    EXPECT_EQ(Integer(GL_LIGHT_MODEL_TWO_SIDE), 1);
    gl().SetBackfaceCulling(true);
    EXPECT_TRUE(On(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
}

TEST_F(GglRasterStateTest, LineStyles)
{
    GLCallCounter counter(gl());
    gl().SetLineStyle(0x1234, 2.0f);
    EXPECT_TRUE(On(GL_LINE_STIPPLE));
    EXPECT_EQ(Integer(GL_LINE_STIPPLE_PATTERN), 0x1234);
    EXPECT_FLOAT_EQ(Float(GL_LINE_WIDTH), 2.0f);
    gl().SetLineStyle(0x1234, 3.0f);  // same style: only the width
    EXPECT_EQ(GLCallCounter::counts().lineStipple, 1);
    EXPECT_FLOAT_EQ(Float(GL_LINE_WIDTH), 3.0f);
    gl().SetLineStyle(4, 3.0f);
    EXPECT_EQ(Integer(GL_LINE_STIPPLE_PATTERN), 0x2727);
    gl().SetLineStyle(1, 3.0f);
    EXPECT_FALSE(On(GL_LINE_STIPPLE));
    EXPECT_FALSE(gl().lineStipple);
    // Type 0, the reset type, is plain too: an empty pattern would hide every line.
    gl().SetLineStyle(4, 1.0f);
    gl().SetLineStyle(0, 1.0f);
    EXPECT_FALSE(On(GL_LINE_STIPPLE));
    EXPECT_FALSE(gl().lineStipple);
}

TEST_F(GglRasterStateTest, PointAntialiasingBlendsWithoutTouchingTheStoredBlend)
{
    gl().SetPointSize(3.0f);
    gl().SetPointAntialiasing(true);
    EXPECT_FLOAT_EQ(Float(GL_POINT_SIZE), 3.5f);
    EXPECT_TRUE(On(GL_POINT_SMOOTH));
    EXPECT_TRUE(On(GL_BLEND));
    EXPECT_FALSE(gl().blend);
    EXPECT_EQ(gl().srcBlend, GBLEND_ONE);
}

// Smoothed lines and points send their own blend factors and keep the stored ones; the stored
// factors asked for again, directly or through a saved state, reach the device again.
TEST_F(GglRasterStateTest, BlendFactorsAskedAfterSmoothingAreSentAgain)
{
    struct Case {
        const char* name;
        std::function<void()> smooth;
    } cases[] = {
        {"lines", [this] { gl().SetLineAntialiasing(true); }},
        {"points", [this] { gl().SetPointAntialiasing(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl().SetBlendFunc(GBLEND_SRCALPHA, GBLEND_ONE);
        c.smooth();
        EXPECT_EQ(gl().destBlend, GBLEND_ONE) << "the stored factors are kept";
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        gl().SetBlendFunc(GBLEND_SRCALPHA, GBLEND_ONE);
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);

        c.smooth();
        {
            GRenderStateScope scope(&gl());
            scope.Set(GRV_BLENDFUNC, GBLEND_SRCALPHA, GBLEND_ONE);
            EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
            gl().SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
        }
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE) << "restored";
        gl().SetLineAntialiasing(false);
        gl().SetPointAntialiasing(false);
    }
}

TEST_F(GglRasterStateTest, StencilAndColourMask)
{
    gl().SetStencilClear(3);
    gl().SetStencilWriteMask(0x0F);
    EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 0x0F);
    EXPECT_EQ(Integer(GL_STENCIL_CLEAR_VALUE), 3);
    gl().SetStencilFunc(GCMP_EQUAL, 1, 0xFF);
    gl().SetStencilOp(GSTENCILOP_KEEP, GSTENCILOP_INCR, GSTENCILOP_REPLACE);
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR_WRAP);
    // The whole stencil state comes back after another user changed it.
    gl().glStencilFunc(GL_NEVER, 0, 0);
    gl().stencilTest = true;
    gl().SetStencilBufferAll();
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_TRUE(On(GL_STENCIL_TEST));

    gl().SetColorWriteMask(5u);
    GLboolean mask[4] = {};
    gl().glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && !mask[1] && mask[2] && !mask[3]);
    gl().SetColorWriteMask(true, true, false, true);
    EXPECT_EQ(gl().colorWriteMask, 11u);
}

TEST_F(GglRasterStateTest, AlphaTestAndHints)
{
    EXPECT_EQ(gl().SetAlphaFunc(GCMP_GREATER, 0.5f), 1);
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_FLOAT_EQ(Float(GL_ALPHA_TEST_REF), 0.5f);
    gl().SetPerspectiveCorrectionHint(GL_FASTEST);
    EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_FASTEST);
    EXPECT_EQ(gl().SetClipping(), 1);
    EXPECT_FALSE(gl().GetAntialiasing());
    EXPECT_FALSE(gl().GetLineAntialiasing());
}

}  // namespace
