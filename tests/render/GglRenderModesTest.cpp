// Render modes, render operations and render flags of the OpenGL render state.

#include <gtest/gtest.h>

#include "GLCallCounter.h"
#include "render/GRenderOpStack.h"
#include "render/GglRenderTraversal.h"
#include "support/OffscreenGL.h"

namespace {

// Drives the OpenGL render state with whole render modes, single render operations and render
// flags, and compares what it stores with what OpenGL reports through On and Integer. A mode call
// sets several item flags and switches at once, so the tests mask the flag bits they care about
// and run modes one after another to see that the earlier mode is undone. The two traversal tests
// work one layer higher: a GglRenderTraversal saves an operation of the same state, changes it and
// unwinds it.
class GglRenderModesTest : public OffscreenGLTest {
protected:
    bool On(GLenum cap) { return gl().glIsEnabled(cap) == GL_TRUE; }
    GLint Integer(GLenum what)
    {
        GLint v[16] = {};  // room for the widest state (a matrix)
        gl().glGetIntegerv(what, v);
        return v[0];
    }
};

TEST_F(GglRenderModesTest, ModesChosenByNameMatchTheirNumbers)
{
    const struct {
        const char* name;
        int mode;
    } cases[] = {{"Vertices", 0},      {"BoundingBoxes", 1}, {"Wireframe", 2}, {"Solid", 3},
                 {"NonLighted", 4},    {"Flat", 5},          {"Gouraud", 6},   {"Transparent", 8},
                 {"HiddenLine", 9},    {"Silhouette", 10},   {"wireframe", 2}, {"hiddenline", 9},
                 {"boundingboxes", 1}, {"gouraud", 6}};
    for (const auto& c : cases) {
        // The lookup also takes all-lower-case spellings: "wireframe" and "Wireframe" both give 2.
        int mode = gl().GRenderModeLookup(c.name);
        ASSERT_EQ(mode, c.mode) << c.name;
        gl().SetRenderMode(GRenderMode(mode));
        EXPECT_EQ(gl().renderMode, c.mode) << c.name;
        int viaOp = -1;
        gl().SetRenderOp(GROP_RENDERMODE, c.mode);
        viaOp = gl().renderMode;
        EXPECT_EQ(viaOp, c.mode);
        // Capitals sort before 'a' in ASCII, so only the capitalised rows are compared with the
        // reverse lookup. A row such as "wireframe" would fail here, because mode 2 comes back as
        // "Wireframe".
        if (c.name[0] < 'a') {
            EXPECT_STREQ(gl().GRenderModeLookup(c.mode), c.name);
        }
    }
}

TEST_F(GglRenderModesTest, GouraudAndFlatLightFaces)
{
    gl().SetRenderMode(GRM_GOURAUD);
    // Of the three low face bits Gouraud sets all (0x07), while flat below leaves out 0x04 (0x03).
    // Bit 0x02 is the lighting bit and 0x04 asks for smooth shading.
    EXPECT_EQ(gl().faceFlags & 0x07u, 0x07u);
    EXPECT_EQ(gl().edges.flags & 0x01u, 0u);
    EXPECT_TRUE(gl().lighting && On(GL_LIGHTING));
    EXPECT_TRUE(gl().depthTest && On(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_FALSE(gl().unlitDrawing);
    GLint env = 0;
    // Modulating multiplies the texture by the lit colour, so shading stays visible on textured
    // faces.
    gl().glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);

    gl().SetRenderMode(GRM_FLAT);
    EXPECT_EQ(gl().faceFlags & 0x07u, 0x03u);
}

TEST_F(GglRenderModesTest, WireframeDepthFollowsLitLines)
{
    gl().SetRenderMode(GRM_GOURAUD);
    // The field only takes effect through SetRenderMode, so it is written before the call. Further
    // down the same mode is set a second time with the field changed, which works only because a
    // repeated mode is applied in full and not skipped.
    gl().litLinesAndPoints = false;
    gl().SetRenderMode(GRM_WIREFRAME);
    EXPECT_FALSE(On(GL_DEPTH_TEST));
    EXPECT_FALSE(On(GL_LIGHTING));
    EXPECT_EQ(gl().faceFlags & 0x01u, 0u);
    // The mask covers four bits. Unlit edges come out as 0x21, without 0x02 and 0x04; lit edges,
    // checked below, come out as 0x27 with both.
    EXPECT_EQ(gl().edges.flags & 0x27u, 0x21u);
    EXPECT_EQ(gl().silhouettes.flags & 0x01u, 0u);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_FLAT);
    EXPECT_TRUE(gl().unlitDrawing);

    gl().litLinesAndPoints = true;
    gl().SetRenderMode(GRM_WIREFRAME);
    EXPECT_TRUE(On(GL_DEPTH_TEST));
    EXPECT_TRUE(On(GL_LIGHTING));
    EXPECT_EQ(gl().edges.flags & 0x27u, 0x27u);
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);

    // Antialiased lines widen and blend.
    gl().SetLineAntialiasing(true);
    gl().SetRenderMode(GRM_SILHOUETTE);
    EXPECT_EQ(gl().silhouettes.flags & 0x01u, 0x01u);
    EXPECT_EQ(gl().edges.flags & 0x01u, 0u);
    EXPECT_FLOAT_EQ(gl().lineWidth, 1.5f);
    EXPECT_EQ(gl().srcBlend, GBLEND_SRCALPHA);
}

TEST_F(GglRenderModesTest, SolidAndHiddenLineDifferInFaceColour)
{
    gl().SetRenderMode(GRM_SOLID);
    // Solid and hidden line both show unlit faces, so 0x01 is set and 0x02 clear in each. They
    // differ in 0x20 alone: 0x21 for solid, 0x01 for hidden line.
    EXPECT_EQ(gl().faceFlags & 0x23u, 0x21u);
    EXPECT_EQ(gl().edges.flags & 0x23u, 0x01u);
    EXPECT_FALSE(On(GL_LIGHTING));
    EXPECT_TRUE(gl().unlitDrawing);
    gl().SetRenderMode(GRM_HIDDENLINE);
    EXPECT_EQ(gl().faceFlags & 0x23u, 0x01u);
    gl().SetRenderMode(GRM_BOUNDINGBOXES);
    EXPECT_EQ(gl().boxes.flags & 0x21u, 0x21u);
    // The hidden-line mode just before had this bit set, so the check shows that bounding boxes
    // switch the faces off again.
    EXPECT_EQ(gl().faceFlags & 0x01u, 0u);
    EXPECT_FALSE(On(GL_DEPTH_TEST));
}

TEST_F(GglRenderModesTest, TransparentAndUnnamedModes)
{
    gl().SetRenderMode(GRM_TRANSPARENT);
    EXPECT_FLOAT_EQ(gl().GetGlobalAlpha(), 0.5f);
    EXPECT_TRUE(On(GL_BLEND));
    EXPECT_EQ(gl().destBlend, GBLEND_INVSRCALPHA);

    // The face flags are saved, and the counter started, after the transparent mode has done its
    // work; whatever differs later comes from the unnamed modes.
    uint32_t faces = gl().faceFlags;
    GLCallCounter counter(gl());
    for (int mode : {7, 11, -3}) {
        gl().SetRenderMode(GRenderMode(mode));
        // A number without a mode is still stored as the current mode, but leaves flags and OpenGL
        // switches alone.
        EXPECT_EQ(gl().renderMode, mode);
    }
    EXPECT_EQ(gl().faceFlags, faces);
    EXPECT_TRUE(GLCallCounter::switches().empty());
    // The odd start value shows that a refused read does not write to the caller's variable.
    int value = 123;
    EXPECT_EQ(gl().GetRenderOp(GROP_RENDERMODE, value), 0);
    EXPECT_EQ(value, 123);
}

TEST_F(GglRenderModesTest, IntegerOperations)
{
    gl().SetRenderOp(GROP_ALPHAREF, 255);
    EXPECT_FLOAT_EQ(gl().alphaRef, 1.0f);
    // The driver's limit is replaced by 8 to make the result the same on each machine: 16 is cut
    // to 8, and -4 is raised to 1.
    gl().maxAnisotropy = 8.0f;
    gl().SetRenderOp(GROP_ANISOTROPY, 16);
    EXPECT_FLOAT_EQ(gl().anisotropy, 8.0f);
    gl().SetRenderOp(GROP_ANISOTROPY, -4);
    EXPECT_FLOAT_EQ(gl().anisotropy, 1.0f);
    gl().SetRenderOp(GROP_PNTRI_LAST, 20);
    EXPECT_EQ(gl().pnLevel, 8);

    {
        GLCallCounter counter(gl());
        // The value is a set of bits: 6 is 2 + 4 and clears depth and stencil, with the colour
        // buffer left out.
        gl().SetRenderOp(GROP_CLEAR, 6);
        EXPECT_EQ(GLCallCounter::counts().clearMask,
                  GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    }

    gl().SetRenderOp(GROP_STENCIL, 1);
    // OpenGL takes the stencil function, reference and mask in a single call, so an operation that
    // changes one of them has to send the stored others along. Setting the reference next must not
    // lose GL_NOTEQUAL.
    gl().SetRenderOp(GROP_STENCILFUNC, GCMP_NOTEQUAL);
    gl().SetRenderOp(GROP_STENCILREF, 2);
    gl().SetRenderOp(GROP_STENCILPASS, GSTENCILOP_REPLACE);
    EXPECT_TRUE(On(GL_STENCIL_TEST));
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_NOTEQUAL);
    EXPECT_EQ(Integer(GL_STENCIL_REF), 2);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);

    gl().SetRenderOp(GROP_DESTBLEND, GBLEND_INVSRCALPHA);
    // Changing the alpha source factor must leave the colour factors as they are, so the colour
    // destination set just before is checked as well.
    gl().SetRenderOp(GROP_SRCBLENDALPHA, GBLEND_ZERO);
    EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), GL_ZERO);

    gl().SetRenderOp(GROP_FILLMODE, GFILL_WIREFRAME);
    // OpenGL returns two values for the polygon mode, front and back, so a single integer would be
    // overrun.
    GLint polygonMode[2] = {};
    gl().glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_LINE);
    gl().SetRenderOp(GROP_FOGMODE, 2);
    EXPECT_EQ(Integer(GL_FOG_MODE), GL_EXP2);
    gl().SetRenderOp(GROP_CULLING, 0);
    EXPECT_FALSE(On(GL_CULL_FACE));
    gl().SetRenderOp(GROP_SILHOUETTES, 0);
    EXPECT_FALSE(gl().modeSwitch78);
    EXPECT_EQ(gl().silhouettes.flags & 0x01u, 0u);
}

TEST_F(GglRenderModesTest, UnknownOperationsAndValuesAreIgnoredWithAWarning)
{
    CapturingReporter reporter;
    GLCallCounter counter(gl());
    EXPECT_EQ(gl().SetRenderOp(GRenderOp(250), 1), 0);
    EXPECT_EQ(gl().SetRenderOp(GRenderOp(-3), 1), 0);
    const float f[4] = {1, 2, 3, 4};
    EXPECT_EQ(gl().SetRenderOp(GRenderOp(1000), f), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_FOGMODE, 7), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_ZFUNC, 9), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_FILLMODE, 4), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_SHADEMODE, -1), 0);
    EXPECT_EQ(gl().SetRenderOp(GROP_DESTBLEND, 18), 0);
    // Converting a float this large to int is undefined in C++, so the range has to be checked
    // before the cast.
    const float huge[1] = {1e20f};
    EXPECT_EQ(gl().SetRenderOp(GROP_ZBIAS, huge), 0);
    // Nine calls were refused, and each gives exactly one warning.
    EXPECT_EQ(reporter.warnings.size(), 9u);
    // Numbers the interface names but this state does not apply pass silently.
    EXPECT_EQ(gl().SetRenderOp(GRenderOp(9), 1), 0);
    EXPECT_EQ(gl().SetRenderOp(GRenderOp(63), 1), 0);
    EXPECT_EQ(reporter.warnings.size(), 9u);
    EXPECT_TRUE(GLCallCounter::switches().empty());
    // Refused values leave the stored state as it was; neither the fog mode nor the bias has
    // moved.
    EXPECT_EQ(gl().fogMode, GLenum(GL_EXP));
    EXPECT_EQ(gl().zBias, 0);
}

TEST_F(GglRenderModesTest, FloatOperationsReadBack)
{
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    gl().SetRenderOp(GROP_EDGECOLOR, color);
    // Operations take as many floats as they need from the same array: the fog start uses just the
    // first, 0.1.
    gl().SetRenderOp(GROP_FOGSTART, color);
    gl().SetRenderOp(GROP_AMBIENTCOLOR, color);
    float back[4] = {};
    ASSERT_EQ(gl().GetRenderOp(GROP_EDGECOLOR, back), 1);
    EXPECT_FLOAT_EQ(back[3], 0.4f);
    ASSERT_EQ(gl().GetRenderOp(GROP_FOGSTART, back), 1);
    EXPECT_FLOAT_EQ(back[0], 0.1f);
    ASSERT_EQ(gl().GetRenderOp(GROP_AMBIENTCOLOR, back), 1);
    // The ambient colour reads back with alpha 1 although 0.4 was given, unlike the edge colour,
    // which keeps its alpha.
    EXPECT_FLOAT_EQ(back[3], 1.0f);
    EXPECT_EQ(gl().GetRenderOp(GROP_BASE, back), 1);
    // An integer operation is not readable through the float form, and the return value 0 says so.
    EXPECT_EQ(gl().GetRenderOp(GROP_ZENABLE, back), 0);
    int value = 7;
    EXPECT_EQ(gl().GetRenderOp(GROP_BASE, value), 1);
    EXPECT_EQ(value, 0);

    const float bias[1] = {2.7f};
    gl().SetRenderOp(GROP_ZBIAS, bias);
    // The fraction is cut off, not rounded: 2.7 becomes 2.
    EXPECT_EQ(gl().zBias, 2);
    EXPECT_TRUE(On(GL_POLYGON_OFFSET_FILL));
}

// The render traversal saves a float op through GetRenderOp and writes it back on unwinding.
TEST_F(GglRenderModesTest, TraversalRestoresAPushedOperation)
{
    GglRenderTraversal t;
    t.renderState = &gl();
    t.InitializeAttributes();
    const float red[4] = {1, 0, 0, 1};
    // The level is raised before the push so that the saved value belongs to the level being
    // unwound.
    ++t.level;
    ASSERT_EQ(t.PushRenderOp(GROP_FACECOLOR), 1);
    t.SetRenderOp(GROP_FACECOLOR, red);
    EXPECT_EQ(gl().faceColor, RGBAColor(1, 0, 0, 1));
    t.PopRenderOps();
    // This grey is the face colour the state held before the push; the test relies on the
    // fixture's starting value.
    EXPECT_EQ(gl().faceColor, RGBAColor(0.5f, 0.5f, 0.5f, 1));
}

// Integer ops are read back as the value that sets them again, so that a pushed op comes back
// when its level is popped: in OpenGL as in the stored state.
TEST_F(GglRenderModesTest, TraversalRestoresPushedIntegerOperations)
{
    GglRenderTraversal t;
    t.renderState = &gl();
    t.InitializeAttributes();
    // Clip planes start off here and culling starts on below, so that the changed value in their
    // rows really differs from the starting one.
    gl().SetClipPlaneEnable(0);
    const struct {
        GRenderOp op;
        int changed;
        GLenum cap;  // a switch OpenGL must have back, or 0
    } cases[] = {
        {GROP_FILLMODE, GFILL_WIREFRAME, 0},
        {GROP_FOG, 1, GL_FOG},
        {GROP_COLORWRITEMASK, 1, 0},
        {GROP_CULLING, 0, GL_CULL_FACE},
        {GROP_ZFUNC, GCMP_ALWAYS, 0},
        {GROP_STENCILREF, 7, 0},
        {GROP_CLIPPLANES, 1, GL_CLIP_PLANE0},
        {GROP_POLYGONOFFSETLINE, 1, GL_POLYGON_OFFSET_LINE},
        {GROP_FOGMODE, 2, 0},
        {GROP_ZBIAS, 3, 0},
    };
    gl().SetCulling(true, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.op));
        int before = -1, after = -1;
        ASSERT_EQ(gl().GetRenderOp(c.op, before), 1);
        // Rows with cap 0 stop at the first operand; asking glIsEnabled about 0 would raise an
        // OpenGL error.
        const bool capBefore = c.cap && On(c.cap);
        ++t.level;
        ASSERT_EQ(t.PushRenderOp(c.op), 1);
        t.SetRenderOp(c.op, c.changed);
        // Without this check in the middle, an operation that did nothing would pass as restored.
        ASSERT_EQ(gl().GetRenderOp(c.op, after), 1);
        EXPECT_EQ(after, c.changed);
        t.PopRenderOps();
        ASSERT_EQ(gl().GetRenderOp(c.op, after), 1);
        EXPECT_EQ(after, before);
        if (c.cap) {
            EXPECT_EQ(On(c.cap), capBefore);
        }
    }
    // The fill mode and colour mask have no switch in the table, so OpenGL is asked for them
    // directly once the loop has restored them.
    GLint fill[2] = {};
    gl().glGetIntegerv(GL_POLYGON_MODE, fill);
    EXPECT_EQ(fill[0], GL_FILL);
    GLboolean mask[4] = {};
    gl().glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // The render mode and a clear are not read back: nothing is pushed for them.
    int value = 0;
    EXPECT_EQ(gl().GetRenderOp(GROP_RENDERMODE, value), 0);
    EXPECT_EQ(gl().GetRenderOp(GROP_CLEAR, value), 0);
}

TEST_F(GglRenderModesTest, RenderFlagsAndItemAttributes)
{
    // Texturing is never switched on by render flags.
    gl().currentTexUnit = 0;
    gl().texturing[0] = false;
    RenderFlags textured {0x09};
    EXPECT_EQ(gl().SetRenderFlags(textured), 1);
    EXPECT_FALSE(gl().texturing[0]);
    EXPECT_FALSE(On(GL_TEXTURE_2D));
    RenderFlags hidden {0x08};
    // Bit 0x01 decides the result: 0x09 returned 1, while 0x08 alone returns 0.
    EXPECT_EQ(gl().SetRenderFlags(hidden), 0);

    // Lit only when lit materials are allowed.
    gl().SetLitMaterial(false);
    RenderFlags lit {0x03};
    gl().SetRenderFlags(lit);
    EXPECT_FALSE(On(GL_LIGHTING));
    gl().SetLitMaterial(true);
    gl().SetRenderFlags(lit);
    EXPECT_TRUE(On(GL_LIGHTING));
    EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_FLAT);
    // Withdrawing the permission turns lighting off at once, without another SetRenderFlags.
    gl().SetLitMaterial(false);
    EXPECT_FALSE(On(GL_LIGHTING));

    // Starting from black makes it visible whether a colour was loaded: with 0x20 set the current
    // colour stays, without it the vertices' yellow is loaded.
    gl().currentColor = RGBAColor(0, 0, 0, 1);
    gl().vertices.flags = 0x21;
    EXPECT_EQ(gl().SetVertexAttributes(), 1);
    EXPECT_EQ(gl().currentColor, RGBAColor(0, 0, 0, 1));
    gl().vertices.flags = 0x01;
    EXPECT_EQ(gl().SetVertexAttributes(), 1);
    EXPECT_EQ(gl().currentColor, RGBAColor(1, 1, 0, 1));
    gl().vertices.flags = 0x00;
    EXPECT_EQ(gl().SetVertexAttributes(), 0);

    gl().SetAnyLighting(1);
    EXPECT_TRUE(gl().faceFlags & 0x02u);
    EXPECT_TRUE(gl().edges.flags & 0x02u);
    // The argument is not a plain bool: 1 leaves the lighting bit 0x02 set on faces and edges,
    // while 2 leaves it clear on the vertices.
    gl().SetAnyLighting(2);
    EXPECT_FALSE(gl().vertices.flags & 0x02u);
}

}  // namespace
