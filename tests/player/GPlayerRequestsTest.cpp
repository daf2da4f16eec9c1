// What scripts ask of the browser: nodes made from a string or loaded by createVrmlFromURL are
// prepared before anyone receives them, the loading counts reach the scripts that follow them,
// and prototypes of files already open are found without another load.

#include "player/GPlayer.h"

#include "nodes/grouping/SnAnchor.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "resources/GResourceManager.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnProto.h"
#include "script/SnScript.h"

#include <gtest/gtest.h>

#include "support/HeldPlayer.h"
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the events a field sends.
class SendCount : public SnConnectionBase {
public:
    explicit SendCount(int& count) : count(count) { }
    int OnTrigger(SnField*) override { return ++count; }
    using SnConnectionBase::OnTrigger;
    int& count;
};

class GPlayerRequests : public ::testing::Test {
protected:
    void SetUp() override { player = NewHeldPlayer(); }
    void TearDown() override { EndHeldPlayer(player); }
    std::string World(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, "#VRML V2.0 utf8\n" + text);
        return path;
    }
    // The file: URL of a folder below the test's, with its closing separator.
    std::string FolderUrl(const std::string& name) const { return "file://" + FolderPath(name); }
    std::string FolderPath(const std::string& name) const
    {
        return std::filesystem::weakly_canonical(folder / name).string() + "/";
    }
    // A URL of a local file as its path.
    static std::string LocalPath(std::string url)
    {
        if (url.rfind("file://", 0) == 0)
            url.erase(0, 7);
        return url;
    }
    SnNode* Def(const char* name) const
    {
        return player->getWorld() ? player->getWorld()->getNode(GName(name)) : nullptr;
    }
    template <class T> static T* First(const SnMFNode& nodes)
    {
        for (int i = 0; i < nodes.getNum(); i++)
            if (auto* node = dynamic_cast<T*>(nodes.get1(i)))
                return node;
        return nullptr;
    }

    TempDir folder;
    GPlayer* player = nullptr;
};

}  // namespace

// Nodes made from a string resolve their URLs against the base they were made with (the calling
// script's), not against wherever the receiver puts them later; their scripts compile at once
// but wait for the player to start them.
TEST_F(GPlayerRequests, StringNodesKeepTheBaseUrlTheyWereMadeWith)
{
    ASSERT_EQ(0, player->LoadUrl(World("world.wrl", "DEF TARGET Group { }\n").c_str()));
    const std::string base = FolderUrl("elsewhere");
    std::unique_ptr<SnMFNode> nodes(player->createVrmlFromString(
        "Anchor { url \"next.wrl\" }\n"
        "Script { field SFBool ready FALSE\n"
        "  url \"vrmlscript: function initialize() { ready = true; }\" }\n",
        base.c_str(), "test", false, false));
    ASSERT_NE(nullptr, nodes);
    auto* anchor = First<SnAnchor>(*nodes);
    auto* script = First<SnScript>(*nodes);
    ASSERT_NE(nullptr, anchor);
    ASSERT_NE(nullptr, script);
    EXPECT_TRUE(anchor->hasBaseUrl());
    EXPECT_EQ(base, anchor->getBaseUrl().getString());
    EXPECT_EQ(base, script->GetBaseUrl());
    EXPECT_EQ(SnScript::scriptParsed, script->getScriptState());
}

// A file loaded for a script, from a folder of its own, is delivered prepared: its Anchors
// resolve against its folder and its scripts have run initialize when the receiver sees them.
TEST_F(GPlayerRequests, LoadedNodesArrivePreparedWithTheirScriptsRunning)
{
    World("parts/parts.wrl",
          "Anchor { url \"next.wrl\" }\n"
          "Script { field SFBool ready FALSE\n"
          "  url \"vrmlscript: function initialize() { ready = true; }\" }\n");
    const std::string world = World("world.wrl", "DEF TARGET Group { }\n");
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "at once");
        if (background) {
            TearDown();
            SetUp();
            player->StartLoaderPool();
        }
        ASSERT_EQ(0, player->LoadUrl(world.c_str()));
        SnNode* target = Def("TARGET");
        ASSERT_NE(nullptr, target);
        SnMFUrl urls;
        urls.set("[ \"parts/parts.wrl\" ]");
        player->createVrmlFromURL(urls, target, "addChildren", nullptr);
        auto* children = static_cast<SnMFNode*>(target->getField("children"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (children->getNum() == 0 && std::chrono::steady_clock::now() < end)
            player->CheckTasks();
        auto* anchor = First<SnAnchor>(*children);
        auto* script = First<SnScript>(*children);
        ASSERT_NE(nullptr, anchor);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(FolderPath("parts"), LocalPath(anchor->getBaseUrl().getString()));
        EXPECT_EQ(SnScript::scriptInitialized, script->getScriptState());
        auto* ready = dynamic_cast<SnSFBool*>(script->getField("ready"));
        ASSERT_NE(nullptr, ready);
        EXPECT_TRUE(ready->getValue());
    }
}

// onResourcesLoaded follows the loader's counts on every tick while something listens, and only
// when they changed; nobody listening, it keeps what the world's start gave it.
TEST_F(GPlayerRequests, ResourceCountsReachTheScriptsThatFollowThem)
{
    player->StartLoaderPool();
    ASSERT_EQ(0, player->LoadUrl(World("world.wrl", "Group { }\n").c_str()));
    GResourceManager* manager = player->GetResourceManager();
    ASSERT_NE(nullptr, manager);
    const int base = manager->requestedCount;
    manager->requestedCount = base + 3;
    manager->finishedCount = base + 1;
    player->CheckTasks();
    EXPECT_NE(float(base + 3), player->onResourcesLoaded.getValue().y);

    int sent = 0;
    player->onResourcesLoaded.addConnection(new SendCount(sent), false);
    player->CheckTasks();
    EXPECT_EQ(1, sent);
    EXPECT_EQ(float(base + 1), player->onResourcesLoaded.getValue().x);
    EXPECT_EQ(float(base + 3), player->onResourcesLoaded.getValue().y);
    player->CheckTasks();
    EXPECT_EQ(1, sent);
    manager->finishedCount = base + 3;
    player->CheckTasks();
    EXPECT_EQ(2, sent);
    EXPECT_EQ(float(base + 3), player->onResourcesLoaded.getValue().x);
}

// An EXTERNPROTO naming the world's own file, or with no file, takes the world's PROTO; one
// naming a loaded Inline's file takes the Inline's. An EXTERNPROTO is never handed out as the
// answer: it may be the very declaration asking.
TEST_F(GPlayerRequests, PrototypesOfOpenFilesAreFoundWithoutLoading)
{
    World("in.wrl", "PROTO Q [ ] { Group { } }\nQ { }\n");
    ASSERT_EQ(0,
              player->LoadUrl(World("world.wrl",
                                    "PROTO P [ ] { Group { } }\n"
                                    "EXTERNPROTO E [ ] \"other.wrl#E\"\n"
                                    "Inline { url \"in.wrl\" }\n")
                                  .c_str()));
    player->LoadAllInlines(true);
    const std::string worldUrl = player->getWorld()->GetUrl();
    SnProto* p = player->getWorld()->getProto("P");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, player->getProto("", "P"));
    EXPECT_EQ(p, player->getProto(worldUrl.c_str(), "P"));
    EXPECT_EQ(nullptr, player->getProto("", "E"));
    EXPECT_EQ(nullptr, player->getProto("file:///nowhere/else.wrl", "P"));

    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_NE(nullptr, info);
    auto* inlined =
        info->inlines.getNum() > 0 ? dynamic_cast<SnScene*>(info->inlines.get1(0)) : nullptr;
    ASSERT_NE(nullptr, inlined);
    ASSERT_NE(nullptr, inlined->getProto("Q"));
    EXPECT_EQ(inlined->getProto("Q"), player->getProto(inlined->GetUrl(), "Q"));
    EXPECT_EQ(nullptr, player->getProto(inlined->GetUrl(), "P"));
}

// The registry marks every node it keeps, so that no node files itself a second time.
TEST_F(GPlayerRequests, TheRegistryMarksWhatItKeeps)
{
    ASSERT_EQ(0,
              player->LoadUrl(World("world.wrl",
                                    "DEF T TimeSensor { }\n"
                                    "Shape { appearance Appearance { texture\n"
                                    "  DEF M MovieTexture { } } }\n"
                                    "DEF A AudioClip { }\n"
                                    "DEF S Script { }\n")
                                  .c_str()));
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_NE(nullptr, info);
    for (const char* name : {"T", "M", "A", "S"}) {
        SnNode* node = Def(name);
        ASSERT_NE(nullptr, node) << name;
        EXPECT_TRUE(node->getFlags() & SnNode::registered) << name;
    }
    EXPECT_EQ(1, info->timeSensors.getNum());
    EXPECT_EQ(1, info->movieTextures.getNum());
    EXPECT_EQ(1, info->audioNodes.getNum());
    EXPECT_EQ(1, info->scripts.getNum());
}
