// Nodes that appear while a world runs file themselves with the player: a TimeSensor made at
// run time starts the clock, lights and described viewpoints mark the registry stale, a
// prototype instance registers what its expansion holds, and Inlines load and unload through
// the player's walks.

#include "player/GPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "input/SnTimeSensor.h"
#include "nodes/grouping/SnGroup.h"
#include "player/SnInline.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GTraversal.h"
#include "resources/GResourceManager.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnSFString.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"
#include "support/NodeRef.h"
#include "support/PlayerFolderTest.h"

namespace {

class GPlayerRegistration : public PlayerFolderTest { };

}  // namespace

TEST_F(GPlayerRegistration, RunTimeNodesFileThemselvesByKind)
{
    Load("still.wrl", "#VRML V2.0 utf8\nGroup {}\n");
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(player->clockRunning);

    Ref<SnNode> sensor = GPlayer::NewBuiltInNode("TimeSensor");
    ASSERT_TRUE(sensor);
    player->RegisterNode(sensor.get());
    EXPECT_EQ(info->timeSensors.find(sensor.get()), 0);
    EXPECT_TRUE(player->clockRunning);

    const struct {
        const char* type;
        const char* description;
        bool stale;
    } cases[] = {{"PointLight", nullptr, true},      {"DirectionalLight", nullptr, false},
                 {"Viewpoint", "", false},           {"Viewpoint", "Attic", true},
                 {"ProximitySensor", nullptr, true}, {"Group", nullptr, false}};
    for (const auto& c : cases) {
        player->world.sceneInfoDirty = 0;
        Ref<SnNode> node = GPlayer::NewBuiltInNode(c.type);
        ASSERT_TRUE(node) << c.type;
        if (c.description)
            static_cast<SnSFString*>(node->getField("description"))
                ->setValue(GString(c.description));
        player->RegisterNode(node.get());
        EXPECT_EQ(player->world.sceneInfoDirty > 0, c.stale)
            << c.type << " " << (c.description ? c.description : "");
    }

    // Nothing is filed while registration is suspended.
    Ref<SnNode> later = GPlayer::NewBuiltInNode("TimeSensor");
    player->world.registrationSuspended = true;
    player->RegisterNode(later.get());
    player->world.registrationSuspended = false;
    EXPECT_LT(info->timeSensors.find(later.get()), 0);
}

TEST_F(GPlayerRegistration, APrototypeInstanceRegistersItsExpansion)
{
    Load("proto.wrl", R"(#VRML V2.0 utf8
PROTO Clock [] { TimeSensor { loop TRUE } }
Group {}
)");
    SnProto* proto = player->getWorld()->getProto("Clock");
    ASSERT_NE(proto, nullptr);
    Ref<SnNode> instance = proto->createInstance(player->getWorld());
    ASSERT_TRUE(instance);
    const int expandedBefore = player->expandedInstances;
    GTraversal walk;
    walk.player = player;
    instance->Traverse(walk);
    EXPECT_EQ(player->expandedInstances, expandedBefore + 1);
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_EQ(info->timeSensors.getNum(), 1);
    EXPECT_TRUE(info->timeSensors.get1(0)->IsA(SnTimeSensor::info));
    EXPECT_TRUE(player->clockRunning);
}

TEST_F(GPlayerRegistration, InlinesLoadAllAtOnceAndUnloadThroughTheUnloadWalk)
{
    WriteFile(Path("inner.wrl"), "#VRML V2.0 utf8\nDEF Deep Group {}\n");
    WriteFile(Path("middle.wrl"), "#VRML V2.0 utf8\nInline { url \"inner.wrl\" }\n");
    player->loads.backgroundLoading = false;
    Load("outer.wrl", R"(#VRML V2.0 utf8
Switch { whichChoice -1 choice DEF Hidden Inline { url "middle.wrl" } }
)");
    auto* hidden = static_cast<SnInline*>(Def("Hidden"));
    EXPECT_FALSE(hidden->IsLoaded());
    player->LoadAllInlines(true);
    ASSERT_TRUE(hidden->IsLoaded());
    ASSERT_EQ(hidden->children.getNum(), 1);
    auto* inner = static_cast<SnInline*>(hidden->children.get1(0));
    EXPECT_TRUE(inner->IsLoaded());
    SnSceneInfo* info = player->GetSceneInfo();
    EXPECT_EQ(info->inlines.getNum(), 2);
    EXPECT_EQ(info->FindInline(inner->GetUrl()), inner);

    EXPECT_EQ(player->UnloadResources(), 1);
    EXPECT_FALSE(hidden->IsLoaded());
    EXPECT_EQ(hidden->children.getNum(), 0);
}

TEST_F(GPlayerRegistration, AnInlineInAnotherFolderLoadsFromTheWorldsFolder)
{
    std::filesystem::create_directories(folder / "sub");
    WriteFile(Path("sub/inner.wrl"), "#VRML V2.0 utf8\nDEF Deep Group {}\n");
    player->loads.backgroundLoading = false;
    Load("outer.wrl", "#VRML V2.0 utf8\nDEF Sub Inline { url \"sub/inner.wrl\" }\n");
    player->LoadAllInlines(true);
    auto* inline_ = static_cast<SnInline*>(Def("Sub"));
    ASSERT_TRUE(inline_->IsLoaded());
    EXPECT_EQ(inline_->children.getNum(), 1);
}

// More Inlines than the budget allows: those not drawn lately are unloaded, and the nodes of
// the dropped worlds that held each other let go with them.
TEST_F(GPlayerRegistration, IdleInlinesBeyondTheBudgetUnloadAndBreakTheirLoops)
{
    WriteFile(Path("part.wrl"), "#VRML V2.0 utf8\nGroup { }\n");
    player->loads.backgroundLoading = false;
    Load("world.wrl",
         "#VRML V2.0 utf8\nInline { url \"part.wrl\" }\n"
         "Inline { url \"part.wrl\" }\nInline { url \"part.wrl\" }\n");
    player->LoadAllInlines(true);
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(3, info->inlines.getNum());
    {
        Ref<SnNode> looped = MakeNode<SnGroup>();
        player->nodesWithLoops.append(looped.get());
    }
    // Without a device the load figure counts as busy: a budget of 4 keeps a quarter, 1.
    player->loads.inactiveInlinesLimit = 4;
    player->loads.inactiveInlinesPurge = 1.0f;
    player->setTime(100);
    EXPECT_EQ(3, player->UnloadUnusedInlines());
    EXPECT_EQ(0, player->nodesWithLoops.getNum());
    // At the budget nothing goes.
    player->LoadAllInlines(true);
    player->loads.inactiveInlinesLimit = 12;
    EXPECT_EQ(0, player->UnloadUnusedInlines());
}

// A preloaded world asks for its pictures as it is installed; one not preloaded leaves them to
// the frame that draws them, and a preloaded one with textures switched off asks for none.
TEST_F(GPlayerRegistration, APreloadedWorldRequestsItsPicturesAtOnce)
{
    WriteFile(Path("pic.ppm"), "P3\n1 1\n255\n255 0 0\n");
    player->StartLoaderPool();
    GResourceManager* manager = player->GetResourceManager();
    ASSERT_NE(nullptr, manager);
    const std::string world = "#VRML V2.0 utf8\n"
                              "Shape { appearance Appearance { texture ImageTexture {\n"
                              "  url \"pic.ppm\" } } geometry Box { } }\n";
    const struct {
        int preload;
        int textureMode;
        bool requested;
    } cases[] = {{0, 2, false}, {1, 2, true}, {1, 0, false}};
    for (const auto& c : cases) {
        player->world.preloadLevel = c.preload;
        player->textureMode = c.textureMode;
        const int before = manager->requestedCount;
        Load("world.wrl", world);
        EXPECT_EQ(c.requested, manager->requestedCount > before) << c.preload << c.textureMode;
    }
    player->textureMode = 2;
}

// A PROTO body loop that something outside still holds when its declaration goes keeps its
// fields and is filed with the player, which breaks it when its world goes.
TEST_F(GPlayerRegistration, ABodyLoopStillHeldWhenItsDeclarationGoesStaysWithThePlayer)
{
    Ref<SnGroup> inner = new SnGroup;
    {
        Ref<SnProto> proto(new SnProto);
        proto->attachBrowser(player);
        auto* outer = new SnGroup;
        outer->children.append(inner.get());
        inner->children.append(outer);
        proto->getBody().append(outer);
        proto->findLoops();
        ASSERT_EQ(proto->getNodesWithLoops().getNum(), 1);
    }
    ASSERT_EQ(player->nodesWithLoops.getNum(), 1);
    auto* outer = static_cast<SnGroup*>(player->nodesWithLoops.get1(0));
    EXPECT_EQ(outer->children.getNum(), 1);
    EXPECT_EQ(outer->children.get1(0), inner.get());
    EXPECT_EQ(inner->children.getNum(), 1);
}
