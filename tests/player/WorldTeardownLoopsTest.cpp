// What a world leaves behind when it goes: nodes that hold each other through their fields keep
// their fields while something outside still holds them and go once nothing does, PROTO bodies
// never run as part of the world, and files whose EXTERNPROTOs name each other let each other go.

#include <gtest/gtest.h>

#include <string>

#include "player/GPlayer.h"
#include "player/SnInline.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnSFNode.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"
#include "support/PlayerFolderTest.h"

namespace {

class WorldTeardownLoops : public PlayerFolderTest { };

// G and K hold each other; the Shape below G lets the test see the pair go.
const char* kLoop = "#VRML V2.0 utf8\n"
                    "DEF G Group { children [ DEF K Script { field SFNode parent USE G }\n"
                    "  DEF Probe Shape { } ] }\n";

SnNode* ParentOf(SnNode* script)
{
    return static_cast<SnSFNode*>(script->getField("parent"))->getValue();
}

SnMFNode& ChildrenOf(SnNode* group)
{
    return *static_cast<SnMFNode*>(group->getField("children"));
}

}  // namespace

TEST_F(WorldTeardownLoops, ALoopHeldFromOutsideKeepsItsFieldsUntilItsHolderLetsGo)
{
    Put("part.wrl", kLoop);
    Put("empty.wrl", "#VRML V2.0 utf8\nGroup { }\n");
    const int budget = player->loads.inactiveInlinesLimit;
    enum Way { worldChange, inlineUnload, deleteSceneGraph, deleteAll };
    const struct {
        Way way;
        bool holdPartner;  // hold the Script, whose loop partner G is the listed node
    } cases[] = {{worldChange, true},   {worldChange, false},     {inlineUnload, true},
                 {inlineUnload, false}, {deleteSceneGraph, true}, {deleteSceneGraph, false},
                 {deleteAll, true},     {deleteAll, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << c.way << " partner " << c.holdPartner);
        SnScene* scene = nullptr;
        if (c.way == inlineUnload) {
            player->loads.backgroundLoading = false;
            Load("world.wrl",
                 "#VRML V2.0 utf8\nDEF Sub Inline { url \"part.wrl\" }\n"
                 "Inline { url \"empty.wrl\" }\nInline { url \"empty.wrl\" }\n");
            player->LoadAllInlines(true);
            ASSERT_NE(nullptr, player->GetSceneInfo());
            scene = static_cast<SnInline*>(player->getWorld()->getNode(GName("Sub")));
            ASSERT_TRUE(static_cast<SnInline*>(scene)->IsLoaded());
        } else {
            Load("world.wrl", kLoop);
            ASSERT_NE(nullptr, player->GetSceneInfo());
            scene = player->getWorld();
        }
        Ref<SnNode> group = scene->getNode(GName("G"));
        Ref<SnNode> script = scene->getNode(GName("K"));
        Ref<SnNode> probe = scene->getNode(GName("Probe"));
        ASSERT_TRUE(group && script && probe);
        if (c.holdPartner)
            group.Clear();
        else
            script.Clear();

        switch (c.way) {
        case worldChange:
            Load("other.wrl", "#VRML V2.0 utf8\nGroup { }\n");
            break;
        case inlineUnload:
            // Without a device the load figure counts as busy: a budget of 4 keeps a quarter.
            player->loads.inactiveInlinesLimit = 4;
            player->loads.inactiveInlinesPurge = 1.0f;
            player->setTime(100);
            ASSERT_EQ(3, player->UnloadUnusedInlines());
            player->loads.inactiveInlinesLimit = budget;
            break;
        case deleteSceneGraph:
            scene->deleteSceneGraph();
            break;
        case deleteAll:
            scene->deleteAll(true);
            break;
        }
        SnNode* g = group ? group.get() : ParentOf(script.get());
        ASSERT_NE(nullptr, g);
        ASSERT_EQ(2, ChildrenOf(g).getNum());
        SnNode* k = ChildrenOf(g).get1(0);
        EXPECT_EQ(g, ParentOf(k));
        EXPECT_EQ(probe.get(), ChildrenOf(g).get1(1));

        // Once the outside holder lets go, the next check breaks the loop.
        group.Clear();
        script.Clear();
        player->UpdateSceneInfo(false, false);
        SnSceneInfo::CheckNodesWithLoops(player->nodesWithLoops);
        EXPECT_EQ(1, probe->getRefCount());
        EXPECT_EQ(0, player->nodesWithLoops.getNum());
    }
}

// An unused PROTO's sensors are templates: an unload walk through the declaration files none of
// them, so no key or mouse input goes to them and keys still reach navigation.
TEST_F(WorldTeardownLoops, UnloadingUnusedProtosFilesNoSensorOfTheirBodies)
{
    Load("world.wrl",
         "#VRML V2.0 utf8\n"
         "PROTO Keys [ ] { Group { children [ StringSensor { } MouseSensor { }\n"
         "  TriggerSensor { } MenuSensor { } TimeSensor { loop TRUE } ] } }\n"
         "Group { }\n");
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_NE(nullptr, info);
    auto* proto = static_cast<SnProto*>(player->getWorld()->getProtos().get1(0));
    ASSERT_NE(nullptr, proto);
    SnMFNode& sensors = ChildrenOf(proto->getBody().get1(0));
    ASSERT_EQ(5, sensors.getNum());

    EXPECT_EQ(0, player->UnloadUnusedProto());
    info = player->GetSceneInfo();
    for (const SnMFNode* list : {&info->keySensors, &info->mouseSensors, &info->triggerSensors,
                                 &info->menuSensors, &info->timeSensors})
        EXPECT_EQ(0, list->getNum());
    for (int i = 0; i < sensors.getNum(); i++)
        EXPECT_FALSE(sensors.get1(i)->getFlags() & SnNode::registered)
            << sensors.get1(i)->GetType();
}

// Two files whose EXTERNPROTOs name each other: the PROTOs hold each other through what their
// declarations loaded. When the world goes, nothing of either file stays.
TEST_F(WorldTeardownLoops, FilesWhoseExternProtosNameEachOtherGoWithTheWorld)
{
    Put("b.wrl",
        "#VRML V2.0 utf8\n"
        "EXTERNPROTO Q [ ] \"a.wrl#Q\"\n"
        "PROTO P [ ] { Group { children [ Q { } Shape { } ] } }\n"
        "P { }\n");
    player->loads.backgroundLoading = false;
    Load("a.wrl",
         "#VRML V2.0 utf8\n"
         "EXTERNPROTO P [ ] \"b.wrl#P\"\n"
         "PROTO Q [ ] { Group { children [ P { } ] } }\n"
         "Q { }\n");
    player->LoadAllInlines(true);
    ASSERT_NE(nullptr, player->GetSceneInfo());
    player->UpdateSceneInfo(false, false);

    // The Shape of b.wrl's P, held only by that declaration's body.
    Ref<SnNode> probe;
    for (int i = 0; i < player->getProtoScenes().getNum() && !probe; i++) {
        auto* scene = static_cast<SnScene*>(player->getProtoScenes().get1(i));
        if (SnProto* p = scene->getProto("P"); p && p->getBody().getNum() > 0)
            probe = ChildrenOf(p->getBody().get1(0)).get1(1);
    }
    ASSERT_TRUE(probe) << "b.wrl was not kept as a PROTO file";

    Load("other.wrl", "#VRML V2.0 utf8\nGroup { }\n");
    EXPECT_EQ(0, player->getProtoScenes().getNum());
    EXPECT_EQ(1, probe->getRefCount());
}

// A PROTO body's Script that holds itself is copied into each instance; the copy is held also
// through the interface field its own field IS, which the instance lets go as it goes. The copy
// and what it holds go with the world, with or without that link.
TEST_F(WorldTeardownLoops, AnInstancesCopyOfABodyLoopGoesWithTheWorld)
{
    for (const char* link : {"field SFNode o IS n", ""}) {
        SCOPED_TRACE(link);
        Load("world.wrl",
             std::string("#VRML V2.0 utf8\n"
                         "PROTO P [ field SFNode n NULL ] {\n"
                         "  DEF L Script { field SFNode m USE L ") +
                 link + " field SFNode probe Group { } } }\n" + "DEF I P { }\n");
        ASSERT_NE(nullptr, player->GetSceneInfo());
        auto* instance = dynamic_cast<SnProtoInstance*>(player->getWorld()->getNode(GName("I")));
        ASSERT_NE(nullptr, instance);
        ASSERT_EQ(1, instance->getNodes().getNum());
        SnNode* copy = instance->getNodes().get1(0);
        ASSERT_EQ(copy, static_cast<SnSFNode*>(copy->getField("m"))->getValue());
        Ref<SnNode> probe = static_cast<SnSFNode*>(copy->getField("probe"))->getValue();
        ASSERT_TRUE(probe);

        Load("other.wrl", "#VRML V2.0 utf8\nGroup { }\n");
        SnSceneInfo::CheckNodesWithLoops(player->nodesWithLoops);
        EXPECT_EQ(1, probe->getRefCount());
        EXPECT_EQ(0, player->nodesWithLoops.getNum());
    }
}
