// Lights, materials and fog of the OpenGL render state, read back from an offscreen context.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GLCallCounter.h"
#include "support/OffscreenGL.h"

namespace {

// Sets lights, materials and fog through the render state and reads them back with glGet calls, so
// that what OpenGL holds is compared and not just the state's own fields. Light tests program a
// slot and query that slot; material and fog tests also look at cached values and at blending.
// Global alpha, the configured fog and the stored material persist between calls, so the order of
// steps within a test matters. CapturingReporter and GLCallCounter are created before the calls
// they watch, to count warnings and the switches that reach OpenGL.
class GglLightsTest : public OffscreenGLTest {
protected:
    float Light(int index, GLenum what, int component = 0)
    {
        GLfloat v[4] = {};
        gl().glGetLightfv(GL_LIGHT0 + index, what, v);
        return v[component];
    }
    int SpotLight(int index, float beamWidth, float cutOff, const float* attenuation)
    {
        const float color[3] = {1, 0.5f, 0.25f};
        return gl().SetSpotLight(handle, index, 0.5f, 0.8f, color, Point3<float>(0, 0, 5),
                                 Point3<float>(0, 0, -1), 0, attenuation, beamWidth, cutOff);
    }
    bool On(GLenum cap) { return gl().glIsEnabled(cap) == GL_TRUE; }
    GLightHandle handle;
};

TEST_F(GglLightsTest, SpotCutOffAndAttenuation)
{
    const float none[3] = {0, 0, 0}, linear[3] = {0, 0.5f, 0};
    ASSERT_EQ(SpotLight(1, 0.5f, float(M_PI / 4), none), 1);
    EXPECT_FLOAT_EQ(Light(1, GL_SPOT_CUTOFF), 45.0f);
    // Three zero factors would mean a division by zero in OpenGL's attenuation, so the constant
    // one becomes 1; in the second call the linear 0.5 is enough and the constant stays 0.
    EXPECT_FLOAT_EQ(Light(1, GL_CONSTANT_ATTENUATION), 1.0f);
    EXPECT_FLOAT_EQ(Light(1, GL_LINEAR_ATTENUATION), 0.0f);
    // Intensity 0.8 times green 0.5 gives 0.4, and ambient 0.5 times red 1 gives 0.5.
    EXPECT_FLOAT_EQ(Light(1, GL_DIFFUSE, 1), 0.4f);
    EXPECT_FLOAT_EQ(Light(1, GL_AMBIENT, 0), 0.5f);
    EXPECT_TRUE(On(GL_LIGHT1));
    // Half intensity at the beam's edge: cos(0.5)^e = 0.5^0.5.
    EXPECT_NEAR(std::pow(std::cos(0.5), Light(1, GL_SPOT_EXPONENT)), std::sqrt(0.5), 1e-5);

    // Beyond 90 degrees OpenGL accepts a cut-off of 180 alone, which means no cone; pi maps to it.
    ASSERT_EQ(SpotLight(1, 0.0f, float(M_PI), linear), 1);
    EXPECT_FLOAT_EQ(Light(1, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_FLOAT_EQ(Light(1, GL_CONSTANT_ATTENUATION), 0.0f);
    EXPECT_FLOAT_EQ(Light(1, GL_LINEAR_ATTENUATION), 0.5f);
    // cos(0) is 1 and no power of it falls below 1, so a beam of width 0 has no exact exponent and
    // gets a tiny positive one.
    EXPECT_FLOAT_EQ(Light(1, GL_SPOT_EXPONENT), std::numeric_limits<float>::epsilon());

    // A cut-off that is not a number means no cone; a beam of pi/2 or more the widest beam.
    ASSERT_EQ(SpotLight(2, float(M_PI / 2), std::nanf(""), none), 1);
    EXPECT_FLOAT_EQ(Light(2, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_FLOAT_EQ(Light(2, GL_SPOT_EXPONENT), std::numeric_limits<float>::epsilon());
}

TEST_F(GglLightsTest, DirectionalLightShinesAlongItsDirection)
{
    const float color[3] = {1, 1, 1};
    ASSERT_EQ(gl().SetDirectionalLight(handle, 0, 0.2f, 1.0f, color, Point3<float>(0, -1, 0)), 1);
    // A fourth component of 0 makes the position a direction, as for a light infinitely far away.
    EXPECT_FLOAT_EQ(Light(0, GL_POSITION, 3), 0.0f);
    EXPECT_FLOAT_EQ(Light(0, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_FLOAT_EQ(Light(0, GL_AMBIENT, 2), 0.2f);
    EXPECT_TRUE(On(GL_LIGHT0));
}

// A light index from the scene beyond the driver's lights would name other OpenGL state.
TEST_F(GglLightsTest, LightIndicesOutsideTheSlotsAreRefused)
{
    CapturingReporter reporter;
    GLCallCounter counter(gl());
    const float none[3] = {0, 0, 0}, color[3] = {1, 1, 1};
    // Fixed at 8 so that index 8 is the first one outside, whatever the driver offers.
    gl().maxLights = 8;
    EXPECT_EQ(SpotLight(8, 0.5f, 0.5f, none), 0);
    EXPECT_EQ(gl().SetDirectionalLight(handle, 8, 0, 1, color, Point3<float>(0, 0, -1)), 0);
    EXPECT_EQ(gl().SetDirectionalLight(handle, -1, 0, 1, color, Point3<float>(0, 0, -1)), 0);
    EXPECT_EQ(gl().EnableLight(1 << 20, handle), 0);
    EXPECT_EQ(gl().DisableLight(-5), 0);
    EXPECT_EQ(GLCallCounter::counts().lightfv, 0);
    EXPECT_TRUE(GLCallCounter::switches().empty());
    EXPECT_EQ(reporter.warnings.size(), 5u);
}

TEST_F(GglLightsTest, MaxLightDisablesTheRest)
{
    for (int i = 0; i <= 5; ++i)
        gl().EnableLight(i, handle);
    // The limit is the highest index that may stay on: after 5, going down to 2 switches off 3, 4
    // and 5 and leaves 0 to 2.
    gl().SetMaxLight(5);
    gl().SetMaxLight(2);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(On(GL_LIGHT0 + i), i <= 2) << i;

    GLCallCounter counter(gl());
    gl().SetMaxLight(4);  // nothing enabled, nothing disabled
    EXPECT_TRUE(GLCallCounter::switches().empty());
    EXPECT_EQ(gl().maxLightIndex, 4);

    // Lights programmed since the last limit are covered too.
    const float none[3] = {0, 0, 0};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(SpotLight(i, 0.5f, 0.5f, none), 1);
    // SpotLight has switched slots 3 and 4 on again since they were disabled, so they must go off
    // once more here.
    gl().SetMaxLight(2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(On(GL_LIGHT0 + i), i <= 2) << i;
    gl().SetMaxLight(1000);
    gl().SetMaxLight(-1);  // never past the driver's lights
    for (const auto& s : GLCallCounter::switches())
        EXPECT_LT(s.cap, GLenum(GL_LIGHT0 + gl().maxLights));
}

TEST_F(GglLightsTest, MaterialAlphaTimesGlobalAlpha)
{
    float ambient[3] = {0.1f, 0.1f, 0.1f}, diffuse[3] = {1, 0, 0}, specular[3] = {0, 0, 0},
          emissive[3] = {0, 0, 0};
    gl().SetGlobalAlpha(0.5f);
    GMaterialHandle m;
    ASSERT_EQ(gl().SetMaterial(m, ambient, diffuse, specular, emissive, 0.5f, 200.0f, false), 1);
    for (GLenum what : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION}) {
        GLfloat v[4] = {};
        gl().glGetMaterialfv(GL_FRONT, what, v);
        // Material alpha 0.5 times global alpha 0.5 gives 0.25, on both faces and for the four
        // colours.
        EXPECT_FLOAT_EQ(v[3], 0.25f) << what;
        gl().glGetMaterialfv(GL_BACK, what, v);
        EXPECT_FLOAT_EQ(v[3], 0.25f) << what;
    }
    GLfloat shininess = 0;
    gl().glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    // OpenGL accepts shininess from 0 to 128, so 200 is cut to 128; unclamped, the call would fail
    // and leave the old value.
    EXPECT_FLOAT_EQ(shininess, 128.0f);
    EXPECT_EQ(gl().currentColor, RGBAColor(1, 0, 0, 0.25f));

    // White diffuse replaces the diffuse colour; the stored material stays.
    ASSERT_EQ(gl().SetMaterial(m, ambient, nullptr, specular, emissive, 1.0f, 10.0f, true), 1);
    // Global alpha still is 0.5, so 1.0 is sent as 0.5, while frontMaterial keeps the 1 from
    // before the multiplication.
    EXPECT_EQ(gl().currentColor, RGBAColor(1, 1, 1, 0.5f));
    EXPECT_EQ(gl().frontMaterial.diffuse, RGBAColor(1, 1, 1, 1));
    EXPECT_EQ(gl().SetMaterial(m), 0);
}

// Local viewer and separate specular colour only shape highlights: OpenGL has them while the
// material reflects specular light, as the settings say, and drops them for a black specular.
TEST_F(GglLightsTest, SpecularLightModelFollowsTheMaterial)
{
    auto model = [this](GLenum what) {
        GLint v = -1;
        gl().glGetIntegerv(what, &v);
        return v;
    };
    const GLint separate = gl().hasSeparateSpecular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR;
    float ambient[3] = {0.1f, 0.1f, 0.1f}, diffuse[3] = {1, 0, 0}, black[3] = {0, 0, 0},
          shiny[3] = {0.5f, 0.5f, 0.5f}, negative[3] = {0, -0.25f, 0};
    GMaterialHandle m;
    // The negative colour is in the list because a component below zero still counts as specular,
    // unlike black. The last case turns the highlights on again after a black specular had dropped
    // them.
    struct Case {
        float* specular;
        bool localViewer;
        GLint local, control;
    } const cases[] = {
        {shiny, true, 1, separate},         {black, true, 0, GL_SINGLE_COLOR},
        {negative, true, 1, separate},      {shiny, false, 0, separate},
        {black, false, 0, GL_SINGLE_COLOR}, {shiny, true, 1, separate},
    };
    for (const Case& c : cases) {
        gl().localViewer = c.localViewer;
        gl().SetLocalViewer();
        ASSERT_EQ(gl().SetMaterial(m, ambient, diffuse, c.specular, black, 1, 10, false), 1);
        EXPECT_EQ(model(GL_LIGHT_MODEL_LOCAL_VIEWER), c.local) << c.specular[1] << c.localViewer;
        EXPECT_EQ(model(GL_LIGHT_MODEL_COLOR_CONTROL), c.control) << c.specular[1];
    }

    // The stored front material counts too, and the whole state is sent again even where
    // OpenGL was changed behind the render state's back.
    gl().frontMaterial.specular = RGBAColor(0, 0, 0, 1);
    gl().SetMaterial();
    EXPECT_EQ(model(GL_LIGHT_MODEL_LOCAL_VIEWER), 0);
    // Changed directly, so the render state still believes in 0; SetContextAll must send it even
    // though nothing looks changed.
    gl().glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    gl().SetContextAll();
    EXPECT_EQ(model(GL_LIGHT_MODEL_LOCAL_VIEWER), 0);
    EXPECT_EQ(model(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SINGLE_COLOR);
    // localViewer is still true from the last case, so a non-zero specular is enough to bring both
    // settings back.
    gl().frontMaterial.specular = RGBAColor(0.2f, 0.2f, 0.2f, 1);
    gl().SetContextAll();
    EXPECT_EQ(model(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    EXPECT_EQ(model(GL_LIGHT_MODEL_COLOR_CONTROL), separate);
}

TEST_F(GglLightsTest, MaterialAlphaDrivesBlending)
{
    gl().SetGlobalAlpha(0.5f);
    // 1.0 times global 0.5 is 0.5, below 1, which needs blending.
    gl().SetMaterialAlpha(1.0f);
    EXPECT_FLOAT_EQ(gl().materialAlpha, 0.5f);
    EXPECT_TRUE(gl().blend);
    EXPECT_TRUE(On(GL_BLEND));
    gl().SetGlobalAlpha(1.0f);
    gl().SetMaterialAlpha(1.0f);  // saves blending on, switches it off
    EXPECT_FALSE(gl().blend);
    EXPECT_TRUE(gl().blendSavedForMaterial);
    gl().SetMaterialAlphaOff();
    EXPECT_FLOAT_EQ(gl().materialAlpha, 1.0f);
    EXPECT_FALSE(On(GL_BLEND));

    gl().SetGlobalAlpha(0.5f);
    gl().SetCurrentColor(0, 1, 0, 0.5f);
    // The alpha given with a colour is multiplied too: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(gl().materialAlpha, 0.25f);
    EXPECT_EQ(gl().currentColor, RGBAColor(0, 1, 0, 0.25f));
}

TEST_F(GglLightsTest, FogByName)
{
    CapturingReporter reporter;
    const float color[3] = {0.5f, 0.5f, 0.5f};
    auto mode = [this]() {
        GLint v = 0;
        gl().glGetIntegerv(GL_FOG_MODE, &v);
        return v;
    };
    ASSERT_EQ(gl().SetFog("EXPONENTIAL2", false, color, 1, 10, 0.3f, false), 1);
    EXPECT_EQ(mode(), GL_EXP2);
    EXPECT_TRUE(On(GL_FOG));
    GLfloat fogColor[4] = {};
    gl().glGetFloatv(GL_FOG_COLOR, fogColor);
    EXPECT_FLOAT_EQ(fogColor[0], 0.5f);
    EXPECT_FLOAT_EQ(fogColor[3], 1.0f);

    // Wrong case or an unknown type keeps the mode in use.
    gl().SetFog("Linear", false, color, 1, 10, 0.3f, false);
    gl().SetFog("fuzzy", false, color, 1, 10, 0.3f, false);
    gl().SetFog(nullptr, false, color, 1, 10, 0.3f, false);
    EXPECT_EQ(mode(), GL_EXP2);
    EXPECT_EQ(reporter.warnings.size(), 3u);
    // All lower case is accepted like the capitals above, though the mixed "Linear" was not.
    gl().SetFog("linear", true, color, 2, 20, 0.3f, false);
    EXPECT_EQ(mode(), GL_LINEAR);

    // Switched off by the Fog node, the configured fog comes back with the whole state.
    gl().SetRenderOp(GROP_FOG, 0);
    EXPECT_FALSE(On(GL_FOG));
    // SetFog was given 0.5 for blue, so the 1 read back below must come from this background.
    gl().SetBackgroundColor(RGBAColor(0, 0, 1, 1));
    gl().SetContextAll();
    EXPECT_TRUE(On(GL_FOG));
    gl().glGetFloatv(GL_FOG_COLOR, fogColor);
    EXPECT_FLOAT_EQ(fogColor[2], 1.0f);  // follows the background
}

TEST_F(GglLightsTest, AmbientAndLocalColours)
{
    gl().SetAmbientColor(RGBAColor(0.2f, 0.3f, 0.4f, 1));
    GLfloat v[4] = {};
    gl().glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[1], 0.3f);
    gl().localColors = true;
    gl().SetLocalColors();
    // GL_COLOR_MATERIAL makes the current colour replace material colours while lighting is on,
    // which is how localColors reaches OpenGL.
    EXPECT_TRUE(On(GL_COLOR_MATERIAL));
    gl().localColors = false;
    gl().SetLocalColors();
    EXPECT_FALSE(On(GL_COLOR_MATERIAL));
}

}  // namespace
