/*
 * Checks a scene built directly in code, with no world text read into it. Each test starts from a
 * fresh scene held by the fixture, so no state passes from one test to the next. The checks run
 * from the field table and its defaults over URLs, names, components and metadata to the lock and
 * the teardown of the name space. Where a test needs a further node it simply creates another
 * scene, and holds it with AddRef and Release so that its lifetime does not depend on the scene
 * under test.
 */
#include "player/SnScene.h"

#include <thread>

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNameSpace.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    SceneTest() : scene(new SnScene) { }
    Ref<SnScene> scene;
};

}  // namespace

TEST_F(SceneTest, FieldTableAndDefaults)
{
    // The position in this list is the expected field index, so a field inserted or moved in the
    // table has to be moved here as well, and the count of 25 below adjusted.
    const char* names[] = {"bboxSize",
                           "bboxCenter",
                           "metadata",
                           "profile",
                           "components",
                           "children",
                           "addChildren",
                           "removeChildren",
                           "protos",
                           "routes",
                           "timeSensors",
                           "viewpoints",
                           "createVrmlFromUrls",
                           "worldUrl",
                           "baseUrl",
                           "worldInfo",
                           "worldStartTime",
                           "worldEndTime",
                           "vrml2",
                           "x3d",
                           "is2D",
                           "traceRoutes",
                           "updates",
                           "imports",
                           "exports"};
    SnFieldData* table = scene->getFieldData();
    ASSERT_EQ(table->getNumFields(), 25);
    for (int i = 0; i < 25; i++) {
        EXPECT_EQ(table->getFieldIndex(names[i]), i) << names[i];
        SnField* field = scene->getField(names[i]);
        if (!field)
            continue;  // the two eventIns have no storage
        EXPECT_EQ(field->getOwner(), scene) << names[i];
        EXPECT_TRUE(field->isDefaultValue()) << names[i];
    }
    // A size of -1 in each direction is the VRML convention for a bounding box that was not
    // specified.
    EXPECT_EQ(scene->bboxSize.getValue(), Point3<float>(-1, -1, -1));
    EXPECT_EQ(scene->worldStartTime.getValue(), -1);
    // Both encodings are set until a read decides for one of them.
    EXPECT_TRUE(scene->vrml2.getValue());
    EXPECT_TRUE(scene->x3d.getValue());
    EXPECT_FALSE(scene->is2D.getValue());
}

TEST_F(SceneTest, UrlsAreCopiesAlsoFromTheirOwnText)
{
    EXPECT_STREQ(scene->GetUrl(), "");
    EXPECT_STREQ(scene->GetHomeUrl(), "");
    scene->SetUrl("http://example.org/worlds/a.wrl");
    scene->SetBaseUrl("http://example.org/worlds/");
    EXPECT_STREQ(scene->GetUrl(), "http://example.org/worlds/a.wrl");
    EXPECT_FALSE(scene->baseUrl.isDefaultValue());
    scene->SetBaseUrl(scene->GetHomeUrl() + 7);  // a pointer into the current value
    EXPECT_STREQ(scene->GetHomeUrl(), "example.org/worlds/");
}

TEST_F(SceneTest, NodeNamesMoveWithSetNodeName)
{
    SnNode* node = new SnScene;
    // The test's own reference keeps the node alive while its names come and go.
    node->AddRef();
    EXPECT_TRUE(scene->setNodeName(node, GName("First")));
    EXPECT_EQ(scene->getNode(GName("First")), node);
    EXPECT_TRUE(scene->setNodeName(node, GName("Second")));
    // Renaming moves the entry: the old name no longer finds the node.
    EXPECT_EQ(scene->getNode(GName("First")), nullptr);
    EXPECT_EQ(scene->getNode(GName("Second")), node);
    EXPECT_EQ(node->getName(), GName("Second"));
    // An empty name removes the entry without putting another in its place.
    EXPECT_TRUE(scene->setNodeName(node, GName()));
    EXPECT_EQ(scene->getNode(GName("Second")), nullptr);
    node->Release();
}

TEST_F(SceneTest, ComponentsAndMeta)
{
    EXPECT_TRUE(scene->addComponent(GString("Rendering"), 2));
    // The result is false, yet the component is still recorded: the list holds 2 entries
    // afterwards.
    EXPECT_FALSE(scene->addComponent(GString("Geospatial"), 1));
    ASSERT_EQ(scene->components.getNum(), 2);
    EXPECT_STREQ(scene->components[1].getString(), "Geospatial");
    EXPECT_FALSE(scene->components.isDefaultValue());
    EXPECT_TRUE(scene->components.hasChanged());
    // Two META statements: one set holding two strings.
    EXPECT_TRUE(scene->addMeta(GString("a"), GString("1")));
    EXPECT_TRUE(scene->addMeta(GString("b"), GString("2")));
    auto* set = dynamic_cast<SnMetadataSet*>(scene->metadata.getValue());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->value.getNum(), 2);
    auto* second = dynamic_cast<SnMetadataString*>(set->value.get1(1));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name.getValue().getString(), "b");
    EXPECT_STREQ(second->value[0].getString(), "2");

    // Metadata of another kind refuses further META statements.
    SnScene* other = new SnScene;
    other->AddRef();
    // A plain string node in the metadata field is not a set that could take further entries, so
    // addMeta returns false.
    other->metadata.set(new SnMetadataString, false);
    EXPECT_FALSE(other->addMeta(GString("a"), GString("1")));
    other->Release();
}

TEST_F(SceneTest, TheSceneLockIsRecursiveAndExcludesOtherThreads)
{
    std::unique_lock<std::recursive_mutex> outer(scene->getLock());
    std::unique_lock<std::recursive_mutex> inner(scene->getLock());  // same thread again
    // Starts as true so that the test passes only if the other thread really ran and was refused.
    bool otherGotIt = true;
    // The attempt has to come from another thread, as this one would be granted the recursive lock
    // again.
    std::thread other([&] { otherGotIt = scene->getLock().try_lock(); });
    // Joining first makes the thread's result safe to read.
    other.join();
    EXPECT_FALSE(otherGotIt);
}

TEST_F(SceneTest, TheNameSpaceOutlivesNothingButTheScene)
{
    SnNameSpace* ns = scene->getNameSpace();
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(ns->getRefCount(), 2);  // the name-space node and the pointer
    SnNode* node = new SnScene;
    node->AddRef();
    ns->addNode(GName("Kept"), node, true);
    // One reference is the test's and one belongs to the name space.
    EXPECT_EQ(node->getRefCount(), 2);
    // From here on ns must not be used, since the test holds no reference to it. The node's count
    // falling from 2 to 1 shows that its entry was released.
    scene.Clear();  // the scene empties its name space on the way out
    scene = new SnScene;
    EXPECT_EQ(node->getRefCount(), 1);
    node->Release();
}
