// The CAD user-interface holder: modes through its fields, the world handed over, and its scene
// walked after the world.

#include <gtest/gtest.h>

#include <memory>

#include "player/CCAD_UI.h"
#include "player/SnScene.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"
#include "support/NodeTestSupport.h"
#include "support/OffscreenPlayer.h"

TEST(CadUi, ModesGoThroughTheFieldsThatExist)
{
    // The fields hold the values; no script needs to run to pass them.
    NodeTextWorld ui = NodeTextWorld::fromText(
        "#VRML V2.0 utf8\nDEF UI Script { field SFString mode \"\" field SFBool known TRUE "
        "field SFNode world NULL }\n");
    ASSERT_TRUE(ui.ok()) << ui.reporter.all();
    SnNode* script = ui.def("UI");
    ASSERT_NE(nullptr, script);
    auto* in = dynamic_cast<SnSFString*>(script->getField("mode"));
    auto* known = dynamic_cast<SnSFBool*>(script->getField("known"));
    auto* out = in;
    auto* world = dynamic_cast<SnSFNode*>(script->getField("world"));
    ASSERT_TRUE(in && known && world);

    Ref<CCAD_UI> holder(new CCAD_UI(ui.scene, in, known, out, world));
    EXPECT_EQ(ui.scene, CCAD_UI::GetScene(holder.get()));
    EXPECT_EQ(nullptr, CCAD_UI::GetScene(nullptr));
    EXPECT_TRUE(holder->SetMode(GString("measure")));
    EXPECT_STREQ("measure", holder->GetMode().getString());
    EXPECT_FALSE(in->isDefaultValue());
    known->setValue(false);
    EXPECT_FALSE(holder->SetMode(GString("pan")));
    SnScene* other = new SnScene;
    other->AddRef();
    holder->SetWorldScene(other);
    EXPECT_EQ(other, world->getValue());
    holder->SetWorldScene(nullptr);
    other->Release();

    // Without a mode input nothing happens and the answer is false; without an output the mode
    // is empty.
    Ref<CCAD_UI> bare(new CCAD_UI(ui.scene, nullptr, known, nullptr, nullptr));
    EXPECT_FALSE(bare->SetMode(GString("measure")));
    EXPECT_TRUE(bare->GetMode().isEmpty());
    bare->SetWorldScene(nullptr);  // no field: nothing
}

class CadUiPlayer : public OffscreenPlayerTest { };

TEST_F(CadUiPlayer, TheInterfaceSceneIsDrawnAfterTheWorld)
{
    NodeTextWorld ui = NodeTextWorld::fromText(
        "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor 0 0 "
        "0 emissiveColor 0 1 0 } } geometry Box { size 1 1 0.1 } }\n",
        player);
    ASSERT_TRUE(ui.ok()) << ui.reporter.all();
    player->cadUi = new CCAD_UI(ui.scene, nullptr, nullptr, nullptr, nullptr);
    Show("#VRML V2.0 utf8\nViewpoint { position 0 0 10 }\n");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(Pixel(32, 32)[1], 200) << Text(Pixel(32, 32));
    player->cadUi = nullptr;
}

TEST_F(CadUiPlayer, StringsAreReadInTheSceneTheCallerNames)
{
    // The interface scene's PROTO is usable by text sent there, not by text sent to the world.
    NodeTextWorld ui = NodeTextWorld::fromText(
        "#VRML V2.0 utf8\nPROTO Handle [] { Group {} }\nDEF PANEL Group {}\n", player);
    ASSERT_TRUE(ui.ok()) << ui.reporter.all();
    const char* text = "Handle {} Group {}";

    // Without a holder there is no interface scene: nothing is read.
    Show("#VRML V2.0 utf8\nPROTO Marker [] { Group {} }\n");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(nullptr, player->createVrmlFromString(text, nullptr, "test", true, false));

    player->cadUi = new CCAD_UI(ui.scene, nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<SnMFNode> toUi(
        player->createVrmlFromString(text, nullptr, "test", true, false));
    ASSERT_NE(nullptr, toUi);
    ASSERT_EQ(2, toUi->getNum());
    EXPECT_STREQ("Handle", toUi->get1(0)->GetType()) << "the interface's PROTO";
    EXPECT_EQ(1, ui.scene->children.getNum()) << "the interface scene itself is not changed";

    std::unique_ptr<SnMFNode> toWorld(
        player->createVrmlFromString("Marker {} Group {}", nullptr, "test", false, false));
    ASSERT_NE(nullptr, toWorld);
    EXPECT_EQ(2, toWorld->getNum()) << "the world's PROTO";

    // A new scene of its own: a text that needs no PROTO reads alone.
    std::unique_ptr<SnMFNode> alone(
        player->createVrmlFromString("Group {}", nullptr, "test", false, true));
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ(1, alone->getNum());
    EXPECT_EQ(nullptr, player->createVrmlFromString(nullptr, nullptr, "test", false, false));
    player->cadUi = nullptr;
}
