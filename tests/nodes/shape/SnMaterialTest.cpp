// Material: its alpha status, the emissive-only test with its cache, the default marks and the
// redraw request on changes.

#include "nodes/shape/SnMaterial.h"

#include <gtest/gtest.h>

#include "player/GPlayer.h"
#include "support/NodeRef.h"

namespace {

}  // namespace

// Checks the answers a Material works out from its fields: whether it is transparent, whether only
// its emissive colour counts, and which fields hold their defaults. Setting a field takes its
// default mark away, drops the cached emissive answer and asks the player for a redraw. Tables of
// cases use a new node for each row, so no cached answer or mark passes from one row to the next.
TEST(SnMaterial, AlphaStatus)
{
    struct Case {
        float transparency;
        bool force;
        bool answer;
        int flags;
    };
    // The 0x10 is a bit the caller has already set and must survive in each row. Bit 2 marks
    // transparent and bit 8 invisible; the latter starts at 0.999, that value included, and a
    // negative transparency counts as opaque.
    const Case cases[] = {
        {0, false, false, 0x10},    // flags stay as they were
        {0, true, true, 0x10 | 2},  // a global alpha makes it transparent
        {0.5f, false, true, 0x10 | 2},
        {0.9995f, false, true, 0x10 | 2 | 8},  // invisible
        {0.999f, false, true, 0x10 | 2 | 8},
        {-0.5f, false, false, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        auto m = MakeNode<SnMaterial>();
        m->transparency.setValue(c.transparency);
        // Set afresh for each row, since getAlphaStatus adds bits and leaves the others alone.
        int flags = 0x10;
        EXPECT_EQ(m->getAlphaStatus(flags, c.force), c.answer);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(SnMaterial, EmissiveOnlyIsCachedUntilAFieldChanges)
{
    struct Case {
        Point3<float> emissive, diffuse, specular;
        bool answer;
    };
    const Point3<float> black(0, 0, 0), grey(0.8f, 0.8f, 0.8f);
    // Each emissive component must reach 0.99 to count as white, so one at 0.98 is enough to fail.
    // Without white, the answer is true only if diffuse and specular are black too.
    const Case cases[] = {
        {Point3<float>(1, 1, 1), grey, black, true},
        {Point3<float>(0.98f, 0.99f, 0.99f), grey, black, false},
        {Point3<float>(0.99f, 0.99f, 0.99f), grey, black, true},
        {black, black, black, true},  // black on black: unlit as well
        {black, black, Point3<float>(0, 0, 0.1f), false},
        {black, grey, black, false},
    };
    for (const Case& c : cases) {
        auto m = MakeNode<SnMaterial>();
        m->emissiveColor.setValue(c.emissive);
        m->diffuseColor.setValue(c.diffuse);
        m->specularColor.setValue(c.specular);
        EXPECT_EQ(m->ComputeIsEmissiveColorOnly(), c.answer);
    }
    auto m = MakeNode<SnMaterial>();
    // This first call fills the cache with false. If setting emissiveColor didn't drop it, the
    // next call would repeat the old answer.
    EXPECT_FALSE(m->ComputeIsEmissiveColorOnly());
    m->emissiveColor.setValue(Point3<float>(1, 1, 1));
    EXPECT_TRUE(m->ComputeIsEmissiveColorOnly());
}

TEST(SnMaterial, CheckForDefaultValuesMarksExactDefaultsOnly)
{
    auto m = MakeNode<SnMaterial>();
    m->ambientIntensity.setValue(0.2f);
    m->diffuseColor.setValue(Point3<float>(0.8f, 0.8f, 0.8f));
    m->emissiveColor.setValue(Point3<float>(0, 0, 0));
    // Several float steps away from 0.2, so a comparison with a tolerance would wrongly mark it as
    // default.
    m->shininess.setValue(0.2000001f);
    m->transparency.setValue(0);
    // Setting the default value still clears the mark; values are compared only in
    // checkForDefaultValues.
    EXPECT_FALSE(m->ambientIntensity.isDefaultValue());
    EXPECT_EQ(m->checkForDefaultValues(0), 0);
    EXPECT_TRUE(m->ambientIntensity.isDefaultValue());
    EXPECT_TRUE(m->diffuseColor.isDefaultValue());
    EXPECT_TRUE(m->emissiveColor.isDefaultValue());
    EXPECT_FALSE(m->shininess.isDefaultValue());
    EXPECT_TRUE(m->transparency.isDefaultValue());
    Point3<float> colour;
    // The result is the diffuse colour, which the black emissive colour set above can't be
    // mistaken for.
    m->GetColor(colour);
    EXPECT_EQ(colour, Point3<float>(0.8f, 0.8f, 0.8f));
}

TEST(SnMaterial, ChangesAskForARedraw)
{
    auto* player = new GPlayer;
    player->AddRef();
    {
        auto m = MakeNode<SnMaterial>();
        m->setBrowser(player);
        // A new Material counts as changed before any field is set.
        EXPECT_TRUE(m->isChanged());
        player->clearRedraw();
        m->transparency.setValue(0.25f);
        EXPECT_TRUE(player->getRedraw());
        EXPECT_TRUE(m->isChanged());
    }
    player->Release();
}
