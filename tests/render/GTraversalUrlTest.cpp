// The URL services of a walk: the Inline or scene being walked is what relative URLs resolve
// against, and what loading nodes' requests take as their base.

#include <gtest/gtest.h>

#include "player/GPlayer.h"
#include "player/SnInline.h"
#include "player/SnScene.h"
#include "render/GSnglRenderTraversal.h"
#include "render/SnElement.h"
#include "resources/GFileRef.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnDB.h"
#include "support/NodeRef.h"

namespace {

TEST(GTraversalUrlTest, InlineElementGivesTheUrls)
{
    GSnglRenderTraversal t;
    t.InitializeAttributes();
    Poco::Timestamp stamp(0);
    EXPECT_EQ(t.GetUrl(stamp), nullptr);  // no scene, no player
    EXPECT_EQ(t.GetHomeUrl(), nullptr);
    EXPECT_EQ(t.getResourceManager(), nullptr);

    SnScene* scene = new SnScene;
    scene->AddRef();
    scene->SetUrl("file:///worlds/a/world.wrl");
    scene->SetBaseUrl("file:///worlds/a/");
    t.level++;
    SnWWWInlineElement* current = SnWWWInlineElement::Current(t);
    ASSERT_NE(current, nullptr);
    auto* e = static_cast<SnWWWInlineElement*>(current->NewInstance());
    e->node = scene;
    ASSERT_TRUE(t.Push(e));
    EXPECT_STREQ(t.GetUrl(stamp), "file:///worlds/a/world.wrl");
    EXPECT_STREQ(t.GetHomeUrl(), "file:///worlds/a/");

    // A loading node's reference without a base takes the scene's home.
    GFileRef ref;
    GString result;
    t.SetupLoader(ref, GString(""), "ImageTexture", result, 0, Poco::Timestamp(0), false);
    EXPECT_STREQ(ref.baseUrl.getString(), "file:///worlds/a/");
    t.Unwind();
    EXPECT_EQ(t.GetUrl(stamp), nullptr);
    scene->Release();
}

// Pushes a scope naming node one level deeper in t.
void EnterScope(GTraversal& t, SnNode* node)
{
    t.level++;
    auto* e = static_cast<SnWWWInlineElement*>(SnWWWInlineElement::Current(t)->NewInstance());
    e->node = node;
    ASSERT_TRUE(t.Push(e));
}

// Inside an Inline, requests are not served from copies older than its children; outside any
// Inline or scene the player's world is the referring URL.
TEST(GTraversalUrlTest, InlineRefreshTimeAndTheWorldOutsideEveryScope)
{
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    TempDir folder;
    const std::string path = folder / "world.wrl";
    WriteFile(path, "#VRML V2.0 utf8\nGroup { }\n");
    auto* player = new GPlayer;
    player->AddRef();
    ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    {
        GSnglRenderTraversal t;
        t.InitializeAttributes();
        t.player = player;
        Poco::Timestamp stamp(0);
        const char* world = t.GetUrl(stamp);
        ASSERT_NE(world, nullptr);
        EXPECT_STREQ(world, player->GetUrl());
        EXPECT_NE(std::string(world).find("world.wrl"), std::string::npos) << world;
        EXPECT_EQ(stamp, Poco::Timestamp(0));

        Ref<SnInline> inline_ = MakeNode<SnInline>();
        inline_->SetUrl("file:///worlds/in.wrl");
        const Poco::Timestamp refreshed = Poco::Timestamp::fromEpochTime(1700000000);
        inline_->fileRef.expiry = refreshed;
        EnterScope(t, inline_.get());
        EXPECT_STREQ(t.GetUrl(stamp), "file:///worlds/in.wrl");
        EXPECT_EQ(stamp, refreshed);

        Ref<SnScene> scene = MakeNode<SnScene>();
        scene->SetUrl("file:///worlds/scene.wrl");
        EnterScope(t, scene.get());
        Poco::Timestamp untouched(5);
        EXPECT_STREQ(t.GetUrl(untouched), "file:///worlds/scene.wrl");
        EXPECT_EQ(untouched, Poco::Timestamp(5));
        t.Unwind();
        t.Unwind();
    }
    player->Term();
    player->Release();
}

// A request a walk sets up resolves against the walk's scope, whatever the file loaded last
// was, and carries what the world file gives every request (its reporter, owner and share
// group) and the walk's own load flags beside the node's.
TEST(GTraversalUrlTest, RequestsCarryTheWorldFileAndTheWalksFlags)
{
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    TempDir folder;
    const std::string path = folder / "world.wrl";
    WriteFile(path, "#VRML V2.0 utf8\nGroup { }\n");
    auto* player = new GPlayer;
    player->AddRef();
    ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    GFile* world = player->GetWorldFile();
    ASSERT_NE(world, nullptr);
    world->shareGroup = 7;
    {
        GSnglRenderTraversal t;
        t.InitializeAttributes();
        t.player = player;
        t.loadFlags = 0x08;  // no cache
        GFileRef ref;
        GString result;
        const std::string home = player->GetHomeUrl();
        ASSERT_FALSE(home.empty());
        for (const char* entry : {"pictures/a.png", "b.png"}) {
            SCOPED_TRACE(entry);
            t.SetupLoader(ref, GString(entry), "ImageTexture", result, kFileReportErrors,
                          Poco::Timestamp(0), false);
            GFile* file = ref.GetFile();
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->flags & (0x08 | kFileReportErrors), 0x08 | kFileReportErrors);
            EXPECT_EQ(file->shareGroup, 7u);
            EXPECT_EQ(file->reporter, player->GetReporter());
            EXPECT_EQ(std::string(result.getString()), home + entry);
            EXPECT_EQ(std::string(ref.baseUrl.getString()), home);
        }
        // The home of what the last file names is its own folder.
        EXPECT_EQ(std::string(ref.GetHomeUrl().getString()), home);
        ref.Release(true);
    }
    player->Term();
    player->Release();
}

}  // namespace
