// The scene information reaches the world's scripts through the player: a script taken out of
// the world is shut down at the next rebuild, and a script parsed after the world started is
// initialised on the next tick.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "script/SnScript.h"
#include "script/SnScriptHandle.h"
#include "support/OffscreenPlayer.h"

namespace {

class SceneInfoScriptCalls : public OffscreenPlayerTest {
protected:
    SnNode* Def(const char* name) { return player->getWorld()->getNode(GName(name)); }
    float Range()
    {
        return static_cast<SnSFFloat*>(Def("F")->getField("visibilityRange"))->getValue();
    }
    void Go(const char* script)
    {
        static_cast<SnSFBool*>(Def(script)->getField("go"))->setValue(true);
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

// A script that received an event and then left the world is held by nothing but the player's
// pending list: its eventsProcessed still runs in that tick, then the registry's shutdown queue
// lets it go without running its code again.
TEST_F(SceneInfoScriptCalls, AScriptOnlyThePendingListHoldsRunsOnceAndIsLetGo)
{
    Load(R"(#VRML V2.0 utf8
DEF F Fog { }
DEF G Group { children [
  Script {
    eventIn SFBool go
    field SFNode log USE F
    url "vrmlscript: function go(v) { }
      function eventsProcessed() { log.set_visibilityRange = log.visibilityRange + 1; }
      function shutdown() { log.set_visibilityRange = 100; }"
  }
] }
)");
    SnMFNode& children = static_cast<SnGroup*>(Def("G"))->children;
    ASSERT_EQ(1, children.getNum());
    auto* script = static_cast<SnScript*>(children.get1(0));
    Ref<SnScriptHandle> handle(script->getHandle());
    static_cast<SnSFBool*>(script->getField("go"))->setValue(true);
    children.deleteAll();
    player->UpdateSceneInfo(true, false);
    ASSERT_EQ(0, player->sceneInfo->scripts.getNum());
    ASSERT_EQ(1, script->getRefCount()) << "held by the pending list alone";

    player->callPendingScripts();
    EXPECT_FLOAT_EQ(1, Range());
    ASSERT_EQ(1, player->sceneInfo->scriptsToShutdown.getNum());
    EXPECT_EQ(script, player->sceneInfo->scriptsToShutdown.get1(0));
    EXPECT_EQ(0, player->pendingScripts.getNum());

    player->sceneInfo->ScriptsCallShutdown();
    EXPECT_EQ(nullptr, handle->getNode());
    EXPECT_FLOAT_EQ(1, Range()) << "its shutdown code did not run";
}

// Scripts that get events while the pending scripts are served run in the same tick; two that
// feed each other run once each per tick and never hold the tick.
TEST_F(SceneInfoScriptCalls, ScriptsQueuedWhileServedRunInTheSameTickOncePerTick)
{
    Load(R"(#VRML V2.0 utf8
DEF F Fog { }
DEF A Script {
  eventIn SFBool go eventOut SFBool out field SFNode log USE F
  url "vrmlscript: function go(v) { }
    function eventsProcessed() { out = true; log.set_visibilityRange = log.visibilityRange + 1; }"
}
DEF B Script {
  eventIn SFBool go eventOut SFBool out field SFNode log USE F
  url "vrmlscript: function go(v) { }
    function eventsProcessed() { out = true; log.set_visibilityRange = log.visibilityRange + 10; }"
}
ROUTE A.out TO B.go
ROUTE B.out TO A.go
)");
    Go("A");
    player->callPendingScripts();
    EXPECT_FLOAT_EQ(11, Range());
    ASSERT_EQ(1, player->pendingScripts.getNum());
    EXPECT_EQ(Def("A"), player->pendingScripts.get1(0));
    player->callPendingScripts();
    EXPECT_FLOAT_EQ(22, Range());
}

// Edit mode drops the scripts owing eventsProcessed; each queues again with its next event.
TEST_F(SceneInfoScriptCalls, AScriptDroppedInEditModeRunsAgainAfterwards)
{
    Load(R"(#VRML V2.0 utf8
DEF F Fog { }
DEF S Script {
  eventIn SFBool go field SFNode log USE F
  url "vrmlscript: function go(v) { }
    function eventsProcessed() { log.set_visibilityRange = log.visibilityRange + 1; }"
}
)");
    player->SetEditMode(true);
    Go("S");
    player->callPendingScripts();
    EXPECT_FLOAT_EQ(0, Range());
    EXPECT_EQ(0, player->pendingScripts.getNum());
    player->SetEditMode(false);
    Go("S");
    player->callPendingScripts();
    EXPECT_FLOAT_EQ(1, Range());
}
