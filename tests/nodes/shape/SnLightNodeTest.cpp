// Lights: boxes, copies per prototype instance, change handling, and the programming of a light
// slot in an offscreen OpenGL render state.

#include "nodes/shape/SnLightNode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "player/GPlayer.h"
#include "scenegraph/SnCopyContext.h"
#include "support/NodeRef.h"
#include "support/OffscreenGL.h"

// Checks lights as plain nodes and as programmed OpenGL slots. The plain tests cover the box, the
// copy per instance and the redraw request. The slot tests call Apply with a slot index and read
// the result back from the context; Apply gives 1 when it has programmed the slot, so this is
// asserted before any value is read.
TEST(SnLightNode, PositionalBoxHasEdgeRadius)
{
    auto p = MakeNode<SnPointLight>();
    p->location.setValue(Point3<float>(1, 2, 3));
    p->radius.setValue(10);
    BBox3<float> box;
    ASSERT_TRUE(p->getBBoxEx(box));
    // The radius is the whole edge of the box, so it reaches 10 / 2 = 5 to each side: x runs from
    // 1 - 5 = -4 to 1 + 5 = 6.
    EXPECT_EQ(box.min, Point3<float>(-4, -3, -2));
    EXPECT_EQ(box.max, Point3<float>(6, 7, 8));
    // A negative radius means no box at all, while the radius of 0 below still gives one.
    p->radius.setValue(-1);
    EXPECT_FALSE(p->getBBoxEx(box));
    auto s = MakeNode<SnSpotLight>();
    s->radius.setValue(0);
    EXPECT_TRUE(s->getBBoxEx(box));
}

// The nodes are new and unchanged, so the answer depends on the class: the two lights with a
// location say yes, the directional one says no.
TEST(SnLightNode, PositionalLightsAreCopiedPerInstance)
{
    auto p = MakeNode<SnPointLight>();
    auto s = MakeNode<SnSpotLight>();
    auto d = MakeNode<SnDirectionalLight>();
    SnCopyContext ctx;
    EXPECT_TRUE(p->computeCopyOnInstance(ctx));
    EXPECT_TRUE(s->computeCopyOnInstance(ctx));
    EXPECT_FALSE(d->computeCopyOnInstance(ctx));
}

TEST(SnLightNode, ChangesRedrawWhenOnOrWhenOnChanges)
{
    auto* player = new GPlayer;
    player->AddRef();
    {
        auto d = MakeNode<SnDirectionalLight>();
        d->setBrowser(player);
        // The light is already off when the change is handled, but the picture loses its light, so
        // a redraw is still needed.
        d->on.setValue(false);
        EXPECT_TRUE(player->getRedraw());
        player->clearRedraw();
        d->color.setValue(Point3<float>(1, 0, 0));  // an unlit light needs no redraw
        EXPECT_FALSE(player->getRedraw());
        // The change is remembered even though no redraw was asked for.
        EXPECT_TRUE(d->isChanged());
        d->on.setValue(true);
        EXPECT_TRUE(player->getRedraw());
    }
    player->Release();
}

class LightSlotTest : public OffscreenGLTest {
protected:
    // Takes four floats because colours and positions fill all of them; single values such as the
    // cutoff fill only the first, hence the default component 0.
    float Light(int index, GLenum what, int component = 0)
    {
        GLfloat v[4] = {};
        gl().glGetLightfv(GL_LIGHT0 + index, what, v);
        return v[component];
    }
};

TEST_F(LightSlotTest, DirectionalLightSlotsAndDirection)
{
    auto d = MakeNode<SnDirectionalLight>();
    d->direction.setValue(Point3<float>(0, 0, -2));
    d->intensity.setValue(0.5f);
    Matrix identity;
    // Slots count from 0, so maxLights is the first index past the end.
    EXPECT_EQ(d->Apply(&gl(), gl().maxLights, nullptr, identity), 0);  // beyond the slots
    ASSERT_EQ(d->Apply(&gl(), 1, nullptr, identity), 1);
    // A successful Apply clears the change mark.
    EXPECT_FALSE(d->isChanged());
    // White light at intensity 0.5 gives 1 * 0.5.
    EXPECT_FLOAT_EQ(Light(1, GL_DIFFUSE), 0.5f);
    EXPECT_FLOAT_EQ(Light(1, GL_POSITION, 3), 0.0f);  // at infinity
    EXPECT_TRUE(gl().glIsEnabled(GL_LIGHT1));
}

TEST_F(LightSlotTest, PointLightRepairsZeroAttenuationWithAnEvent)
{
    auto p = MakeNode<SnPointLight>();
    p->attenuation.setValue(Point3<float>(0, 0, 0));
    // Marked as default by hand, so that the cleared mark below shows that Apply really set the
    // field.
    p->attenuation.setDefault(true);
    Matrix identity;
    ASSERT_EQ(p->Apply(&gl(), 0, nullptr, identity), 1);
    // With all three factors at zero the attenuation would divide by zero, so Apply writes 1 0 0
    // into the node itself and not only into the slot.
    EXPECT_EQ(p->attenuation.getValue(), Point3<float>(1, 0, 0));
    EXPECT_FALSE(p->attenuation.isDefaultValue());
    EXPECT_FLOAT_EQ(Light(0, GL_CONSTANT_ATTENUATION), 1.0f);
    EXPECT_FLOAT_EQ(Light(0, GL_SPOT_CUTOFF), 180.0f);  // a full cone
}

TEST_F(LightSlotTest, SpotLightConeFromBeamAndCutOff)
{
    auto s = MakeNode<SnSpotLight>();
    Matrix identity;
    ASSERT_EQ(s->Apply(&gl(), 2, nullptr, identity), 1);  // the defaults
    EXPECT_NEAR(Light(2, GL_SPOT_EXPONENT), 1.0f, 1e-4);
    // OpenGL takes the cutoff in degrees while the node's angles are in radians: 45 stands for pi
    // / 4.
    EXPECT_NEAR(Light(2, GL_SPOT_CUTOFF), 45.0f, 1e-3);
    s->beamWidth.setValue(0.5f);  // narrower than the cone
    ASSERT_EQ(s->Apply(&gl(), 2, nullptr, identity), 1);
    // The exponent is chosen so that the cosine factor at the beam's edge is the square root of
    // one half. For 0.5 radians, cos is about 0.878 and the exponent about 2.65.
    EXPECT_NEAR(std::pow(std::cos(0.5), Light(2, GL_SPOT_EXPONENT)), std::sqrt(0.5), 1e-5);
    // A cutoff angle of 0 doesn't give a cone without width; the slot gets the full 180.
    s->cutOffAngle.setValue(0);
    ASSERT_EQ(s->Apply(&gl(), 2, nullptr, identity), 1);
    EXPECT_FLOAT_EQ(Light(2, GL_SPOT_CUTOFF), 180.0f);
}

TEST_F(LightSlotTest, LightScaleScalesDiffuseButNotAmbient)
{
    auto d = MakeNode<SnDirectionalLight>();
    d->ambientIntensity.setValue(0.4f);
    // The scale belongs to the render state, not to the light, so it is put back to 1 once the
    // slot is programmed.
    gl().lightScale = 0.5f;
    Matrix identity;
    ASSERT_EQ(d->Apply(&gl(), 0, nullptr, identity), 1);
    gl().lightScale = 1;
    EXPECT_FLOAT_EQ(Light(0, GL_DIFFUSE), 0.5f);
    EXPECT_FLOAT_EQ(Light(0, GL_SPECULAR), 0.5f);
    // Ambient is white times ambientIntensity, 0.4; with the scale it would have been 0.2.
    EXPECT_FLOAT_EQ(Light(0, GL_AMBIENT), 0.4f);
}
