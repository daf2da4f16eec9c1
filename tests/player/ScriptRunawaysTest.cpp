// Runaway scripts in a world drawn as the window draws it (a tick, then a frame), on the run
// guard's test clock, which is also the world's: scripts made by a runaway's maker, crowds of
// runaways, and slow calls that are no runaways. Calls and cuts are counted, no time is waited.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "player/SnScene.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"
#include "script/SnScript.h"
#include "support/MessageLists.h"
#include "support/OffscreenPlayer.h"
#include "support/RunGuardBudget.h"
#include "support/RunGuardWorld.h"

namespace {

class ScriptRunaways : public RunGuardWorld { };

constexpr int kStopped = SnScript::scriptStopped;

}  // namespace

// A script that makes, every tick, a Script whose initialize never ends: each made script is cut
// short, and the cut is its maker's too, so the maker is stopped at the third, as a lone runaway
// is, with one message; the world's clock drives a counter every frame after it.
TEST_F(ScriptRunaways, AScriptMakingEndlessScriptsIsStoppedAtItsThirdCut)
{
    FrameBudget budget(10, 2, 0.1);
    Load(R"(#VRML V2.0 utf8
DEF C TimeSensor { loop TRUE }
DEF G Group { }
DEF A Script { eventIn SFTime tick field SFFloat made 0 field SFNode g USE G
  url "vrmlscript: function tick(v) { made++; g.addChildren = Browser.createVrmlFromString(
    'Script { url \"vrmlscript: function initialize() { while (true) { } }\" }'); }" }
DEF K Script { eventIn SFTime tick field SFFloat n 0 url "vrmlscript: function tick(v) { n++; }" }
ROUTE C.time TO A.tick
ROUTE C.time TO K.tick
)");
    int frames = 0;
    while (frames < 12 && State("A") != kStopped) {
        Frame();
        frames++;
    }
    ASSERT_EQ(kStopped, State("A")) << said.all();
    // Made in one tick, started (and cut short) in the next: three cuts, in three frames.
    EXPECT_LE(frames, 4) << said.all();
    const float made = Float("A", "made");
    const float n = Float("K", "n");
    for (int i = 0; i < 5; i++) {
        const double start = clockNow;
        Frame();
        EXPECT_LT(clockNow - start, 1) << "a frame without runaways";
    }
    EXPECT_FLOAT_EQ(made, Float("A", "made"));
    EXPECT_FLOAT_EQ(n + 5, Float("K", "n"));
    EXPECT_EQ(1, said.count("script stopped")) << said.all();
    EXPECT_EQ(1, said.count("script cut short")) << said.all();
    EXPECT_EQ(2u, said.messages.size()) << said.all();
}

namespace {
// A prototype whose Script never ends its event handler, fed by the world's clock, n times; and
// a counter the same clock drives.
std::string EndlessInstances(int n)
{
    std::string world = R"(#VRML V2.0 utf8
PROTO Endless [ eventIn SFTime tick ] {
  Script { eventIn SFTime tick IS tick url "vrmlscript: function tick(v) { while (true) { } }" }
}
DEF C TimeSensor { loop TRUE }
DEF K Script { eventIn SFTime tick field SFFloat n 0 url "vrmlscript: function tick(v) { n++; }" }
ROUTE C.time TO K.tick
)";
    for (int i = 0; i < n; i++) {
        const std::string name = "E" + std::to_string(i);
        world += "DEF " + name + " Endless { }\nROUTE C.time TO " + name + ".tick\n";
    }
    return world;
}
}  // namespace

// A hundred endless scripts hold the window for a few frame budgets, not one share each: a
// crowded frame shares one share among them, and those postponed go first in the next, so all
// are stopped within a few frames; the world's clock then drives the counter every frame, in
// frames of no cost.
TEST_F(ScriptRunaways, AHundredEndlessScriptsAreAllStoppedWithinAFewFrameBudgets)
{
    const int count = 100;
    FrameBudget budget(10, 2, 0.001);
    Load(EndlessInstances(count).c_str());
    const std::vector<SnScript*> scripts = [&] {
        std::vector<SnScript*> found;
        for (int i = 0; i < count; i++) {
            auto* proto = dynamic_cast<SnProtoInstance*>(Def(("E" + std::to_string(i)).c_str()));
            found.push_back(proto && proto->getNodes().getNum() == 1
                                ? dynamic_cast<SnScript*>(proto->getNodes().get1(0))
                                : nullptr);
        }
        return found;
    }();
    const auto running = [&] {
        int n = 0;
        for (SnScript* s : scripts)
            n += s && s->getScriptState() != kStopped;
        return n;
    };
    ASSERT_EQ(count, running());
    const double start = clockNow;
    int frames = 0;
    while (frames < 40 && running() > 0) {
        Frame();
        frames++;
    }
    const double held = clockNow - start;
    EXPECT_EQ(0, running()) << said.all();
    EXPECT_LE(frames, 6) << said.all();
    // Each frame holds at most two shares (4 s); the first full, the next ones one share each.
    EXPECT_LT(held, 5 * 4) << frames << " frames";
    const float n = Float("K", "n");
    for (int i = 0; i < 5; i++) {
        const double at = clockNow;
        Frame();
        EXPECT_LT(clockNow - at, 0.5) << "a frame after them";
    }
    EXPECT_FLOAT_EQ(n + 5, Float("K", "n"));
    EXPECT_EQ(count, said.count("script stopped")) << said.all();
}

// A script whose call takes 0.4 s once every 5 s (of the world's clock, which is the guard's) is
// never stopped: alone, beside an endless script, or beside a crowd of them; its calls complete
// once the runaways are stopped.
TEST_F(ScriptRunaways, AScriptTakingMomentsNowAndThenIsNeverStopped)
{
    const struct Case {
        const char* name;
        int endless;
        double step;  // seconds a read of the guard's clock moves it
    } cases[] = {{"alone", 0, 0.1},
                 {"beside an endless script", 1, 0.1},
                 {"beside ten", 10, 0.1},
                 {"beside a hundred", 100, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBudget budget(10, 2, c.step);
        said.messages.clear();
        // 0.4 s of clock checks, one every 20,000 loop steps, with the call's own two reads.
        const int steps = int((0.4 / c.step - 1.5) * 20000);
        Load((EndlessInstances(c.endless) + R"(
DEF P TimeSensor { loop TRUE cycleInterval 5 }
DEF S Script { eventIn SFTime cycle field SFFloat done 0 field SFInt32 steps )" +
              std::to_string(steps) + R"(
  url "vrmlscript: function cycle(v) { var i = 0; while (i < steps) { i++; } done++; }" }
ROUTE P.cycleTime TO S.cycle
)")
                 .c_str());
        const double start = clockNow;
        while (clockNow - start < 60)
            Frame(0.25);
        EXPECT_NE(kStopped, State("S")) << said.all();
        // Some twelve cycles: those after the runaways complete.
        EXPECT_GE(Float("S", "done"), 8) << said.all();
        EXPECT_EQ(c.endless, said.count("script stopped")) << said.all();
    }
}

// A runaway's made scripts are stopped with it only where their own calls are cut: M makes H,
// which moves a box each tick, and L, whose ticks never end, then loops itself. Once M is stopped
// (with one message), L is stopped by its own cuts and H goes on moving the box.
TEST_F(ScriptRunaways, AMadeScriptWhoseCallsCompleteOutlivesItsMaker)
{
    FrameBudget budget(10, 2, 0.1);
    Load(R"(#VRML V2.0 utf8
DEF C TimeSensor { loop TRUE }
DEF G Group { }
DEF T Transform { translation 30 0 0 children Shape { geometry Box { } } }
DEF M Script { eventIn SFTime tick field SFBool made FALSE field SFNode g USE G field SFNode t USE T
  field SFNode c USE C
  url "vrmlscript: function tick(v) {
    if (!made) {
      made = true;
      var h = Browser.createVrmlFromString('Script { eventIn SFTime tick field SFNode t NULL url \"vrmlscript: function tick(v) { t.translation = new SFVec3f(t.translation.x + 1, 0, 0); }\" }')[0];
      var l = Browser.createVrmlFromString('Script { eventIn SFTime tick url \"vrmlscript: function tick(v) { while (true) { } }\" }')[0];
      h.t = t;
      Browser.addRoute(c, 'time', h, 'tick');
      Browser.addRoute(c, 'time', l, 'tick');
      g.addChildren = new MFNode(h, l);
    }
    while (true) { }
  }" }
ROUTE C.time TO M.tick
)");
    int frames = 0;
    while (frames < 12 && State("M") != kStopped) {
        Frame();
        frames++;
    }
    ASSERT_EQ(kStopped, State("M")) << said.all();
    auto* children = static_cast<SnMFNode*>(Def("G")->getField("children"));
    ASSERT_EQ(2, children->getNum());
    auto* h = dynamic_cast<SnScript*>(children->get1(0));
    auto* l = dynamic_cast<SnScript*>(children->get1(1));
    ASSERT_TRUE(h && l);
    const auto x = [&] {
        return static_cast<SnSFVec3f*>(Def("T")->getField("translation"))->getValue().x;
    };
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_EQ(kStopped, l->getScriptState()) << said.all();
    const float before = x();
    for (int i = 0; i < 5; i++)
        Frame();
    EXPECT_NE(kStopped, h->getScriptState()) << said.all();
    EXPECT_FLOAT_EQ(before + 5, x());
    EXPECT_EQ(1, said.count("script stopped")) << said.all();
}
