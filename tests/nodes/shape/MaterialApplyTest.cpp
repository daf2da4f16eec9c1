// Materials and appearances loaded into an offscreen OpenGL render state: the lit material, the
// unlit colours, transparency and the invisible material.

#include <gtest/gtest.h>

#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnMaterial.h"
#include "render/GglRenderTraversal.h"
#include "support/NodeRef.h"
#include "support/OffscreenGL.h"

namespace {

class MaterialApplyTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        t.renderState = &gl();
    }
    float Material(GLenum what, int component = 0)
    {
        GLfloat v[4] = {};
        gl().glGetMaterialfv(GL_FRONT, what, v);
        return v[component];
    }
    GglRenderTraversal t;
};

}  // namespace

TEST_F(MaterialApplyTest, LitMaterialTakesAmbientFromDiffuse)
{
    auto m = MakeNode<SnMaterial>();
    m->diffuseColor.setValue(Point3<float>(1, 0.5f, 0));
    EXPECT_TRUE(m->isChanged());
    EXPECT_EQ(m->Apply(t, 0, 0), 0);
    EXPECT_FALSE(m->isChanged());
    EXPECT_FLOAT_EQ(Material(GL_AMBIENT, 0), 0.2f);
    EXPECT_FLOAT_EQ(Material(GL_AMBIENT, 1), 0.1f);
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE, 1), 0.5f);
    EXPECT_NEAR(Material(GL_SHININESS), 25.6f, 1e-4);
    EXPECT_TRUE(gl().litMaterialsAllowed);
    // Unchanged: the OpenGL state refuses the re-selection and gets the same values again.
    EXPECT_EQ(m->Apply(t, 0, 0), 0);
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE, 0), 1.0f);
}

TEST_F(MaterialApplyTest, UnlitAndGivenColours)
{
    auto m = MakeNode<SnMaterial>();
    m->diffuseColor.setValue(Point3<float>(0.2f, 0.9f, 0));
    m->emissiveColor.setValue(Point3<float>(0.5f, 0, 0));
    EXPECT_EQ(m->Apply(t, SnMaterial::unlit, 0), SnMaterial::unlit);
    EXPECT_FLOAT_EQ(gl().currentColor.r, 0.5f);  // the larger component
    EXPECT_FLOAT_EQ(gl().currentColor.g, 0.9f);
    EXPECT_FALSE(gl().litMaterialsAllowed);
    // A line set draws in the emissive colour whatever the diffuse colour.
    EXPECT_EQ(m->Apply(t, SnMaterial::givenColor, 0), SnMaterial::givenColor | SnMaterial::unlit);
    EXPECT_FLOAT_EQ(gl().currentColor.r, 0.5f);
    EXPECT_FLOAT_EQ(gl().currentColor.g, 0.0f);
}

TEST_F(MaterialApplyTest, TransparencyAndInvisibility)
{
    auto m = MakeNode<SnMaterial>();
    m->transparency.setValue(0.5f);
    EXPECT_EQ(m->Apply(t, 0, 0), SnMaterial::transparent);
    EXPECT_FLOAT_EQ(gl().materialAlpha, 0.5f);
    EXPECT_TRUE(gl().blend);

    auto opaque = MakeNode<SnMaterial>();
    EXPECT_EQ(opaque->Apply(t, 0, 0), 0);
    EXPECT_FLOAT_EQ(gl().materialAlpha, 1.0f);

    auto gone = MakeNode<SnMaterial>();
    gone->transparency.setValue(0.9995f);
    gl().SetMaterialAlpha(0.75f);
    EXPECT_EQ(gone->Apply(t, 0, 0), SnMaterial::transparent | SnMaterial::invisible);
    EXPECT_FLOAT_EQ(gl().materialAlpha, 0.75f);  // untouched
    EXPECT_TRUE(gone->isChanged());
}

TEST_F(MaterialApplyTest, AppearanceLoadsItsMaterialOrUnlitWhite)
{
    auto bare = MakeNode<SnAppearance>();
    EXPECT_EQ(bare->Apply(t), 0);
    EXPECT_TRUE(t.appearanceApplied);
    EXPECT_FLOAT_EQ(gl().currentColor.g, 1.0f);
    EXPECT_FALSE(gl().litMaterialsAllowed);

    auto a = MakeNode<SnAppearance>();
    auto m = MakeNode<SnMaterial>();
    m->diffuseColor.setValue(Point3<float>(0, 0, 1));
    a->material.set(m.get(), false);
    t.appearanceApplied = false;
    EXPECT_EQ(a->Apply(t), 0);
    EXPECT_FLOAT_EQ(Material(GL_DIFFUSE, 2), 1.0f);
    EXPECT_TRUE(gl().litMaterialsAllowed);

    m->emissiveColor.setValue(Point3<float>(1, 1, 1));  // emissive only: unlit
    EXPECT_EQ(a->Apply(t), 0);
    EXPECT_FALSE(gl().litMaterialsAllowed);
    EXPECT_FLOAT_EQ(gl().currentColor.r, 1.0f);
}

// A multitexture whose stages take the material's specular colour (texture answer 0x200) has the
// separate specular colour switched off for its shape; the next material without such stages
// gets it back, so one shape's stages do not change how the others are lit.
TEST_F(MaterialApplyTest, SpecularInTheStagesSwitchesSeparateSpecularOff)
{
    if (!gl().hasSeparateSpecular)
        GTEST_SKIP() << "the driver has no separate specular colour";
    auto control = [this] {
        GLint value = 0;
        gl().glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &value);
        return value;
    };
    ASSERT_TRUE(gl().separateSpecular);
    ASSERT_EQ(control(), GL_SEPARATE_SPECULAR_COLOR);
    // Both materials reflect: a black specular sends the single colour whatever the stages.
    auto m = MakeNode<SnMaterial>();
    m->specularColor.setValue(Point3<float>(1, 1, 1));
    m->Apply(t, 0, 0x200);
    EXPECT_FALSE(gl().separateSpecular);
    EXPECT_EQ(control(), GL_SINGLE_COLOR);
    auto other = MakeNode<SnMaterial>();
    other->specularColor.setValue(Point3<float>(1, 1, 1));
    other->Apply(t, 0, 0);
    EXPECT_TRUE(gl().separateSpecular);
    EXPECT_EQ(control(), GL_SEPARATE_SPECULAR_COLOR);
}
