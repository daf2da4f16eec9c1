// Scripts that a running world makes: a Script node made from text by another script and added
// to the scene is filed by the next frame and initialized by the tick after it.

#include <gtest/gtest.h>

#include "player/SnScene.h"
#include "scenegraph/SnSFColor.h"
#include "script/SnScript.h"
#include "support/OffscreenPlayer.h"

namespace {

class SnScriptRuntime : public OffscreenPlayerTest { };

TEST_F(SnScriptRuntime, AScriptAddedAtRunTimeIsInitialized)
{
    Show(R"(#VRML V2.0 utf8
DEF G Group { }
DEF M Material { diffuseColor 1 0 0 }
DEF S Script {
  field SFNode g USE G
  field SFNode m USE M
  directOutput TRUE
  url "vrmlscript: function initialize() {
    var n = Browser.createVrmlFromString('Script { field SFNode m NULL directOutput TRUE'
      + ' url \"vrmlscript: function initialize() { m.diffuseColor = new SFColor(0, 1, 0); }\" }');
    n[0].m = m;
    g.addChildren = n;
  }"
}
)");
    ASSERT_FALSE(HasFatalFailure());
    player->OnIdle();
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    player->OnIdle();
    SnNode* material = player->getWorld()->getNode(GName("M"));
    ASSERT_NE(nullptr, material);
    auto* color = static_cast<SnSFColor*>(material->getField("diffuseColor"));
    EXPECT_EQ(0.0f, color->getValue()[0]);
    EXPECT_EQ(1.0f, color->getValue()[1]);
}

}  // namespace
