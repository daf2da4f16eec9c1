// The OpenGL render state on an offscreen Mesa context.

#include <gtest/gtest.h>

#include <cstring>

#include "support/OffscreenGL.h"

namespace {

// Checks start-up, clearing, viewport, buffer modes and the resending of stored state on a live
// offscreen context with a 64 by 64 window. Results are read at three levels: the stored fields,
// OpenGL's own state through Query and ScissorOn, and finished pixels. Call order matters in the
// tests: background colour and viewport apply to the next Clear, and the buffer mode is set before
// the size that depends on it.
class GglRenderStateTest : public OffscreenGLTest {
protected:
    bool ScissorOn() { return gl().glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }
    std::array<GLint, 4> Query(GLenum what)
    {
        // Four values are enough for the viewport and scissor box; states with one value fill only
        // element 0.
        std::array<GLint, 4> v {};
        gl().glGetIntegerv(what, v.data());
        return v;
    }
};

TEST_F(GglRenderStateTest, InitReportsTheDriver)
{
    EXPECT_GE(gl().glMajorVersion * 10 + gl().glMinorVersion, 21);
    EXPECT_TRUE(gl().hasVersion12 && gl().hasVersion13 && gl().hasVersion14 && gl().hasVersion15);
    EXPECT_GE(gl().maxTexUnits, 2);
    EXPECT_TRUE(gl().multiTexture);
    EXPECT_GE(gl().maxTextureWidth, 1024);
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0.
    EXPECT_EQ(gl().maxTextureWidth & (gl().maxTextureWidth - 1), 0);
    EXPECT_EQ(gl().depthBits, 24);
    EXPECT_EQ(gl().stencilBits, 8);
    EXPECT_TRUE(gl().stencilAvailable);
    EXPECT_EQ(gl().redBits + gl().greenBits + gl().blueBits, 24);
    EXPECT_GE(gl().maxLights, 8);
    EXPECT_TRUE(gl().hasBlendEquation);
    EXPECT_NE(gl().glActiveTextureARB, nullptr);
    EXPECT_FALSE(gl().hasCgShader);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(gl().textureOps.rfind("DISABLE MODULATE REPLACE SELECTARG1 ", 0), 0u);
    EXPECT_EQ(gl().GetDevice(), &device());
    // Init ends by sending the whole state: the front material on both faces.
    GLfloat diffuse[4] = {};
    gl().glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 1.0f);
}

TEST_F(GglRenderStateTest, InitRefusedWithoutLoadedTable)
{
    gl().initAllowed = false;
    EXPECT_EQ(gl().Init(), 0);
    gl().initAllowed = true;
    EXPECT_EQ(gl().Init(), 1);  // a second start-up repeats the same work
}

TEST_F(GglRenderStateTest, ClearToRedReadsBackRed)
{
    gl().SetBackgroundColor(RGBAColor(1, 0, 0, 1));
    gl().Clear();
    EXPECT_EQ(ReadPixel(0, 0), (Rgba {255, 0, 0, 255}));
    // Opposite corners together show that the clear covered the whole window.
    EXPECT_EQ(ReadPixel(63, 63), (Rgba {255, 0, 0, 255}));
    // Clearing only the depth buffer leaves the colour.
    gl().SetBackgroundColor(RGBAColor(0, 0, 1, 1));
    // The background is already blue, so a colour clear that slipped through would show in the
    // pixel.
    gl().Clear(false, true, true, false);
    EXPECT_EQ(ReadPixel(10, 10), (Rgba {255, 0, 0, 255}));
}

TEST_F(GglRenderStateTest, ViewportOfTheWholeWindowDisablesScissor)
{
    gl().SetViewport(0, 0, 64, 64);
    EXPECT_FALSE(ScissorOn());
    EXPECT_EQ(Query(GL_VIEWPORT), (std::array<GLint, 4> {0, 0, 64, 64}));

    // One column less than the window is enough to need the scissor, because glClear ignores the
    // viewport and is limited only by the scissor box.
    gl().SetViewport(0, 0, 63, 64);
    EXPECT_TRUE(ScissorOn());
    EXPECT_EQ(Query(GL_SCISSOR_BOX), (std::array<GLint, 4> {0, 0, 63, 64}));
    EXPECT_EQ(gl().viewport, GRectInt(0, 0, 63, 64));

    // Only the scissored part is cleared.
    gl().SetViewport(GRectInt(8, 8, 16, 16));
    gl().SetBackgroundColor(RGBAColor(0, 1, 0, 1));
    gl().Clear();
    EXPECT_EQ(ReadPixel(10, 10), (Rgba {0, 255, 0, 255}));
    gl().SetViewport();
    EXPECT_FALSE(ScissorOn());
    int x = -1, y = -1, w = -1, h = -1;
    gl().GetViewport(x, y, w, h);
    EXPECT_EQ(GRectInt(x, y, w, h), GRectInt(0, 0, 64, 64));
}

TEST_F(GglRenderStateTest, SizeAndBufferModes)
{
    gl().SetBufferMode(2);
    gl().SetSize(101, 51);
    // Buffer mode 2 renders at half size with integer division: 101 gives 50 and 51 gives 25.
    EXPECT_EQ(gl().renderWidth, 50);
    EXPECT_EQ(gl().renderHeight, 25);
    EXPECT_EQ(gl().SwapBuffers(), 0);
    gl().SetBufferMode(0);
    gl().SetSize(101, 51);
    EXPECT_EQ(gl().renderWidth, 101);
    EXPECT_EQ(gl().SwapBuffers(), 1);

    gl().SetBufferMode(7);
    // Mode 7 keeps the full size, yet its SwapBuffers returns 0 as in mode 2.
    EXPECT_EQ(gl().renderWidth, 101);
    EXPECT_EQ(Query(GL_DRAW_BUFFER)[0], GL_BACK);
    EXPECT_EQ(gl().SwapBuffers(), 0);
}

TEST_F(GglRenderStateTest, HalfResolutionSwapCopiesToTheFrontZoomed)
{
    gl().SetBufferMode(2);
    gl().SetSize(64, 64);
    gl().SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    gl().Clear(true, true, false, false);
    // Only the 32 by 32 corner that half resolution uses is painted yellow.
    gl().SetViewport(GRectInt(0, 0, 32, 32));
    gl().SetBackgroundColor(RGBAColor(1, 1, 0, 1));
    gl().Clear();
    EXPECT_EQ(gl().SwapBuffers(), 0);
    gl().Finish();
    gl().glReadBuffer(GL_FRONT);
    Rgba px {};
    // Zoomed by two, front pixel (60, 60) comes from about (30, 30) in the back buffer, inside the
    // yellow corner. An unzoomed copy of that corner would end at 31.
    gl().glReadPixels(60, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(px, (Rgba {255, 255, 0, 255}));
    // The copy draws to the front buffer and must switch back, or the next frame would be drawn
    // straight to the screen.
    EXPECT_EQ(Query(GL_DRAW_BUFFER)[0], GL_BACK);
}

// Values that may come from scene content are checked before they reach a table.
TEST_F(GglRenderStateTest, OutOfRangeValuesAreRefused)
{
    EXPECT_EQ(gl().SetDrawBuffer(GDrawBuffer(99)), 0);
    EXPECT_EQ(gl().SetDrawBuffer(GDrawBuffer(-1)), 0);
    // The refused values, one beyond each end of the table, leave the stored buffer unchanged.
    EXPECT_EQ(gl().drawBuffer, GDB_BACK);
    EXPECT_EQ(gl().SetDrawBuffer(GDB_FRONT), 1);
    EXPECT_EQ(Query(GL_DRAW_BUFFER)[0], GL_FRONT);

    EXPECT_EQ(gl().SetDepthFunc(GCMPFUNC(42)), 0);
    EXPECT_EQ(gl().depthFunc, GCMP_LESS);
    EXPECT_EQ(gl().SetDepthFunc(GCMP_GREATER), 1);
    EXPECT_EQ(Query(GL_DEPTH_FUNC)[0], GL_GREATER);

    // A current unit beyond the tables makes SetTexturing refuse, even though unit 0 has texturing
    // on.
    gl().currentTexUnit = 12;
    gl().texturing[0] = true;
    EXPECT_EQ(gl().SetTexturing(), 0);
    gl().texUnitsInUse = 1000;
    gl().currentTexUnit = 1000;
    EXPECT_EQ(gl().SetContextAll(), 1);  // walks at most the per-unit tables
}

TEST_F(GglRenderStateTest, TexturingCountsUnitsInUse)
{
    gl().currentTexUnit = 2;
    gl().texturing[2] = true;
    // GL_TEXTURE_2D is switched and queried for the active unit, so OpenGL's unit has to match
    // currentTexUnit. Unit 0 is made active again at the end.
    gl().glActiveTextureARB(GL_TEXTURE2);
    EXPECT_EQ(gl().SetTexturing(), 1);
    // The count reaches up to the highest unit: unit 2 gives 2 + 1 = 3.
    EXPECT_EQ(gl().texUnitsInUse, 3u);
    EXPECT_TRUE(gl().glIsEnabled(GL_TEXTURE_2D));
    gl().glActiveTextureARB(GL_TEXTURE0);
}

// Another user of the context changes it; SetContextAll sends the stored state again.
TEST_F(GglRenderStateTest, SetContextAllRestoresTheStoredState)
{
    gl().depthTest = true;
    gl().SetZBuffer();
    gl().SetCulling(false, true);
    // These direct calls bypass the stored fields, which still say depth test on and culling off.
    // Comparing against stored values would find nothing to send, so the state has to be sent
    // unconditionally.
    gl().glDisable(GL_DEPTH_TEST);
    gl().glEnable(GL_CULL_FACE);
    gl().glFrontFace(GL_CCW);
    gl().glClearColor(0.2f, 0.2f, 0.2f, 1);
    // Only the field is written, so blue can reach OpenGL only through the SetState below; the
    // pixel at the end proves that it did.
    gl().backgroundColor = RGBAColor(0, 0, 1, 1);
    EXPECT_EQ(gl().SetState(), 1);
    EXPECT_TRUE(gl().glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gl().glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Query(GL_FRONT_FACE)[0], GL_CW);
    GLint twoSided = 0;
    gl().glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    // Two-sided lighting came with SetCulling(false, true), since back faces are visible once
    // culling is off.
    EXPECT_EQ(twoSided, 1);
    gl().Clear();
    EXPECT_EQ(ReadPixel(5, 5), (Rgba {0, 0, 255, 255}));
}

}  // namespace
