// The scene root as the model and the readers hold it: made by class name, counted as its node,
// found again from the node, and answering what was put into it.

#include "scenegraph/ISceneScope.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Ref.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnImportExport.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"

namespace {

class SceneScope : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is static and outlives a single test, so it is made just once.
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        scope = ISceneScope::NewScene();
        // A fatal failure here keeps the test body from running with a null scope.
        ASSERT_NE(scope.get(), nullptr);
    }
    Ref<ISceneScope> scope;
};

}  // namespace

TEST_F(SceneScope, IsCountedAsItsNodeAndFoundFromIt)
{
    SnNode* node = scope->getSceneNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(SnIsKindOf(node, "SnScene"));
    // The fixture's Ref to the scope is the one count on the node, so holding the scope is what
    // keeps the node alive.
    EXPECT_EQ(node->getRefCount(), 1);
    {
        Ref<SnNode> asNode(node);
        EXPECT_EQ(node->getRefCount(), 2);
        // From leads back to the same scope object, not to a second wrapper around the node.
        EXPECT_EQ(ISceneScope::From(asNode), scope.get());
    }
    // Back to one once asNode is gone, so From left no reference behind.
    EXPECT_EQ(node->getRefCount(), 1);

    EXPECT_EQ(ISceneScope::From(nullptr), nullptr);
    // A valid node that is not a scene answers null, just as a null node does.
    Ref<SnNode> group(SnDB::OrvaneNodeFactory->createInstance(GName("Group")));
    ASSERT_NE(group.get(), nullptr);
    EXPECT_EQ(ISceneScope::From(group), nullptr);
}

TEST_F(SceneScope, AnswersWhatWasPutIn)
{
    scope->SetUrl("file:///worlds/a.wrl");
    scope->SetBaseUrl("file:///worlds/");
    EXPECT_STREQ(scope->GetUrl(), "file:///worlds/a.wrl");
    EXPECT_STREQ(scope->GetHomeUrl(), "file:///worlds/");

    scope->setProfile(GName("Interchange"));
    EXPECT_STREQ(scope->getProfile().getString(), "Interchange");
    EXPECT_TRUE(scope->addComponent(GString("NURBS"), 1));
    EXPECT_FALSE(scope->addComponent(GString("Geospatial"), 1));
    // Two entries are expected after one call that answers true and one that answers false, so the
    // answers and the count are checked separately.
    EXPECT_EQ(scope->getComponents().getNum(), 2);

    // There is no metadata node until the first addMeta, after which a metadata set is there.
    EXPECT_EQ(scope->getMetadata(), nullptr);
    EXPECT_TRUE(scope->addMeta(GString("author"), GString("me")));
    ASSERT_NE(scope->getMetadata(), nullptr);
    EXPECT_TRUE(SnIsKindOf(scope->getMetadata(), "SnMetadataSet"));

    SnImport* imported = nullptr;
    ASSERT_TRUE(scope->addImport(GName("I"), GName("E"), GName("L"), imported));
    ASSERT_EQ(scope->getImports().getNum(), 1);
    // Comparing pointers shows that the list holds the very object handed back through the last
    // argument.
    EXPECT_EQ(scope->getImports().get1(0), imported);
    SnExport* exported = nullptr;
    ASSERT_TRUE(scope->addExport(GName("L"), GName("E"), exported));
    ASSERT_EQ(scope->getExports().getNum(), 1);
    EXPECT_EQ(scope->getExports().get1(0), exported);
}

TEST_F(SceneScope, TextReadsIntoANewSceneWithTheHoldersUrls)
{
    scope->SetUrl("file:///worlds/a.wrl");
    scope->SetBaseUrl("file:///worlds/");
    Ref<ISceneScope> built(
        scope->createVrmlFromString("DEF T TimeSensor {} DEF G Group {}", nullptr, "scope test"));
    ASSERT_NE(built.get(), nullptr);
    EXPECT_NE(built.get(), scope.get());
    // One count means the new Ref is the sole holder, with no extra reference left over from
    // reading.
    EXPECT_EQ(built->getSceneNode()->getRefCount(), 1);
    EXPECT_EQ(built->getChildren().getNum(), 2);
    // The text names no URL, so both come from the scene that was asked to read it.
    EXPECT_STREQ(built->GetUrl(), "file:///worlds/a.wrl");
    EXPECT_STREQ(built->GetHomeUrl(), "file:///worlds/");
    // The holder's own lists stay as they were.
    EXPECT_EQ(scope->getChildren().getNum(), 0);

    // Null text gives no scene at all, rather than an empty one.
    EXPECT_EQ(scope->createVrmlFromString(nullptr, nullptr, "scope test"), nullptr);
}
