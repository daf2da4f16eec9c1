// The scene information reaches the world's scripts through the player: a script taken out of
// the world is shut down at the next rebuild, and a script parsed after the world started is
// initialised on the next tick.

#include <gtest/gtest.h>

#include "nodes/grouping/SnGroup.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnSFNumber.h"
#include "script/SnScript.h"
#include "support/OffscreenPlayer.h"

namespace {

class SceneInfoScriptCalls : public OffscreenPlayerTest {
protected:
    SnNode* Def(const char* name) { return player->getWorld()->getNode(GName(name)); }
    float Range()
    {
        return static_cast<SnSFFloat*>(Def("F")->getField("visibilityRange"))->getValue();
    }
};

}  // namespace

TEST_F(SceneInfoScriptCalls, AScriptTakenOutOfTheWorldIsShutDownAtTheNextRebuild)
{
    Load(R"(#VRML V2.0 utf8
DEF F Fog { }
DEF G Group { children [
  Script {
    field SFNode log USE F
    url "vrmlscript: function shutdown() { log.set_visibilityRange = 7; }"
  }
] }
)");
    ASSERT_NE(nullptr, player->sceneInfo);
    ASSERT_EQ(1, player->sceneInfo->scripts.getNum());
    auto* script = static_cast<SnScript*>(player->sceneInfo->scripts.get1(0));
    EXPECT_EQ(SnScript::scriptInitialized, script->getScriptState());
    EXPECT_FLOAT_EQ(0, Range());

    player->UpdateSceneInfo(true, false);
    EXPECT_FLOAT_EQ(0, Range()) << "still in the world: left alone";

    static_cast<SnGroup*>(Def("G"))->children.deleteAll();
    player->UpdateSceneInfo(true, false);
    EXPECT_FLOAT_EQ(7, Range());
    EXPECT_EQ(0, player->sceneInfo->scripts.getNum());
}
