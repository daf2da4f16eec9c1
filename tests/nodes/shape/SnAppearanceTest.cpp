// Appearance: children given without a field name, the kind check when it is applied, the current
// appearance of the render traversal and the default marks.

#include "nodes/shape/SnAppearance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "nodes/shape/SnLightNode.h"
#include "nodes/shape/SnMaterial.h"
#include "player/GPlayer.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnMetadata.h"
#include "support/MessageLists.h"
#include "support/NodeRef.h"

// Follows an Appearance from its children to the render state. addChild picks a field by the kind
// of the child, Do makes the node current and clears appearanceApplied when the current one
// changes, and Apply checks the kinds of the field nodes and then sets that flag. A change to a
// field makes the next Apply check again. Errors reach the test's list through the player given to
// setBrowser.
TEST(SnAppearance, ChildrenGoToTheirFields)
{
    auto a = MakeNode<SnAppearance>();
    auto first = MakeNode<SnMaterial>();
    auto second = MakeNode<SnMaterial>();
    auto info = MakeNode<SnMetadataString>();
    auto light = MakeNode<SnPointLight>();
    EXPECT_EQ(a->addChild(first.get()), 1);
    EXPECT_EQ(a->material.getValue(), first.get());
    EXPECT_EQ(a->addChild(second.get()), 1);  // a second Material replaces the first
    EXPECT_EQ(a->material.getValue(), second.get());
    // No field owns the first Material any more; the test's own reference keeps it alive but isn't
    // counted as an owner.
    EXPECT_EQ(first->getNumOwners(), 0);
    EXPECT_EQ(a->addChild(info.get()), 1);
    EXPECT_EQ(a->metadata.getValue(), info.get());
    EXPECT_EQ(a->addChild(light.get()), 0);
    EXPECT_EQ(a->addChild(nullptr), 0);
    EXPECT_TRUE(a->texture.getValue() == nullptr);
}

TEST(SnAppearance, AWrongMaterialIsReportedOnceAndRemoved)
{
    ErrorList reporter;
    auto* player = new GPlayer;
    player->AddRef();
    player->setHostReporter(&reporter);
    {
        // The nodes live in this inner block so that they are gone before the player they point to
        // is released.
        auto a = MakeNode<SnAppearance>();
        auto light = MakeNode<SnDirectionalLight>();
        a->setBrowser(player);
        // The field itself accepts a node of the wrong kind; the mistake comes out only in Apply.
        a->material.set(light.get(), true);
        GglRenderTraversal t;
        // Apply reports the light, empties the field and returns -1 without marking the appearance
        // as applied, so the caller can tell this from the 0 of the next call.
        EXPECT_EQ(a->Apply(t), -1);
        EXPECT_EQ(a->material.getValue(), nullptr);
        EXPECT_FALSE(t.appearanceApplied);
        ASSERT_EQ(reporter.errors.size(), 1u);
        EXPECT_NE(
            reporter.errors[0].find("Appearance: field material must contain a Material node"),
            std::string::npos);
        EXPECT_EQ(a->Apply(t), 0);  // now without the node, silently
        EXPECT_TRUE(t.appearanceApplied);
        EXPECT_FALSE(a->isTypeCheckPending());
        EXPECT_EQ(reporter.errors.size(), 1u);

        a->texture.set(light.get(), true);  // a change arms the check again
        EXPECT_TRUE(a->isTypeCheckPending());
        // The report comes once for each change and not once for each node: a second wrong node
        // gives a second error.
        EXPECT_EQ(a->Apply(t), -1);
        EXPECT_EQ(a->texture.getValue(), nullptr);
        ASSERT_EQ(reporter.errors.size(), 2u);
        EXPECT_NE(reporter.errors[1].find("field texture must contain a Texture node"),
                  std::string::npos);
    }
    player->Release();
}

TEST(SnAppearance, RenderVisitOnlyMakesItCurrent)
{
    auto a = MakeNode<SnAppearance>();
    auto b = MakeNode<SnAppearance>();
    GglRenderTraversal t;
    // Set by hand so that the clearing done by Do can be seen.
    t.appearanceApplied = true;
    EXPECT_EQ(a->Do(t), 1);
    EXPECT_EQ(t.currentAppearance, a.get());
    EXPECT_FALSE(t.appearanceApplied);
    t.appearanceApplied = true;
    EXPECT_EQ(a->Do(t), 1);  // the same appearance stays applied
    EXPECT_TRUE(t.appearanceApplied);
    EXPECT_EQ(b->Do(t), 1);
    EXPECT_EQ(t.currentAppearance, b.get());
    EXPECT_FALSE(t.appearanceApplied);
}

TEST(SnAppearance, CheckForDefaultValuesMarksEmptyFields)
{
    auto a = MakeNode<SnAppearance>();
    auto m = MakeNode<SnMaterial>();
    a->material.set(m.get(), true);
    // Setting null explicitly still takes the default mark away; checkForDefaultValues gives it
    // back because the field is empty.
    a->texture.set(nullptr, true);
    EXPECT_FALSE(a->texture.isDefaultValue());
    EXPECT_EQ(a->checkForDefaultValues(0), 0);
    EXPECT_TRUE(a->texture.isDefaultValue());
    EXPECT_FALSE(a->material.isDefaultValue());
}
