// The script run guard in a world drawn as the window draws it (a tick, then a frame), on the
// guard's test clock, which is also the world's: chains of scripts that make scripts, and a slow
// script among runaways. A frame in which a runaway ran is one that moved the clock by a second
// or more; such frames, calls and messages are counted, no time is waited.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "player/SnScene.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "script/SnScript.h"
#include "script/SnScriptLine.h"
#include "support/MessageLists.h"
#include "support/OffscreenPlayer.h"
#include "support/RunGuardBudget.h"
#include "support/RunGuardWorld.h"

namespace {

constexpr int kStopped = SnScript::scriptStopped;

// A chain of makers: Script A makes, every tick, a Script whose initialize makes the next, the
// makers' field d counting down from makers; the script with d 0 prints "runaway" and never
// ends its initialize.
// Every made script goes into the Group G. Beside them, Script M makes a counter U (into the
// Group H) that a TimeSensor of its own drives. Each made script's text is its maker's, handed on
// in its fields (q a quote, b a backslash, c the code).
std::string MakerChain(int makers)
{
    const std::string make =
        "function make() { var t = 'Script { field SFInt32 d ' + (d - 1) + ' field SFNode g NULL "
        "field SFString q ' + q + b + q + q + ' field SFString b ' + q + b + b + q + ' field "
        "SFString c ' + q + c + q + ' url ' + q + 'vrmlscript:' + c + q + ' }'; var m = "
        "Browser.createVrmlFromString(t); m[0].g = g; g.addChildren = m; }";
    const std::string made =
        "function initialize() { if (d == 0) { print('runaway'); while (true) { } } make(); } " +
        make;
    return R"(#VRML V2.0 utf8
DEF C TimeSensor { loop TRUE }
DEF G Group { }
DEF K Script { eventIn SFTime tick field SFFloat n 0 url "vrmlscript: function tick(v) { n++; }" }
DEF H Group { }
DEF M Script { field SFNode h USE H url "vrmlscript: function initialize() {
  h.addChildren = Browser.createVrmlFromString('DEF T TimeSensor { loop TRUE }
    DEF U Script { eventIn SFTime tick field SFFloat n 0 url \"vrmlscript: function tick(v) { n++; }\" }
    ROUTE T.time TO U.tick'); }" }
DEF A Script { eventIn SFTime tick field SFFloat made 0 field SFInt32 d )" +
        std::to_string(makers) + R"( field SFNode g USE G
  field SFString q "\"" field SFString b "\\" field SFString c ")" +
        made + R"("
  url "vrmlscript: function tick(v) { made++; make(); } )" +
        make + R"(" }
ROUTE C.time TO A.tick
ROUTE C.time TO K.tick
)";
}

}  // namespace

// However long the chain between a script and the runaways it makes in the end, each runaway's
// cut is the script's: it is stopped as a lone maker of runaways is, with one message, and the
// scripts it made are stopped with it, the chains it had started among them, so no runaway runs
// after it. The lone maker (a chain of one) is the measure: as many runaways run in the others.
TEST_F(RunGuardWorld, AChainOfMakersIsStoppedAsOneMakerIsWithAllItMade)
{
    int loneRunaways = 0;
    for (const int makers : {1, 15, 16, 40}) {
        SCOPED_TRACE(std::to_string(makers) + " makers");
        FrameBudget budget(10, 2, 0.01);
        said.messages.clear();
        host.printed.clear();
        Load(MakerChain(makers).c_str());
        const int frames = FramesUntilStopped("A", makers + 20);
        ASSERT_EQ(kStopped, State("A")) << said.all();
        // The first runaway comes once the chain is made, a link a tick; then three cuts.
        EXPECT_LE(frames, makers + 8) << said.all();
        // The chains A had started run on, and end before their runaway.
        const float made = Float("A", "made");
        const float n = Float("K", "n");
        // The counter another script made goes on.
        auto* counters = dynamic_cast<SnGroupingNode*>(Def("H"));
        ASSERT_TRUE(counters && counters->children.getNum() == 2);
        auto* counted = dynamic_cast<SnSFFloat*>(counters->children.get1(1)->getField("n"));
        ASSERT_NE(nullptr, counted);
        const float u = counted->getValue();
        for (int i = 0; i < makers + 5; i++)
            EXPECT_FALSE(Frame()) << "a frame after A, " << i;
        EXPECT_FLOAT_EQ(made, Float("A", "made"));
        EXPECT_FLOAT_EQ(n + makers + 5, Float("K", "n"));
        EXPECT_FLOAT_EQ(u + makers + 5, counted->getValue());
        const int runaways = int(host.printed.size());
        if (makers == 1)
            loneRunaways = runaways;
        EXPECT_EQ(loneRunaways, runaways);
        // Every made script has had its call: it completed before A was stopped, or it is
        // stopped with A (the runaway that stopped it among them).
        auto* group = dynamic_cast<SnGroupingNode*>(Def("G"));
        ASSERT_NE(nullptr, group);
        int stopped = 0, waiting = 0;
        for (int i = 0; i < group->children.getNum(); i++)
            if (auto* script = dynamic_cast<SnScript*>(group->children.get1(i))) {
                stopped += script->getScriptState() == kStopped;
                waiting += script->getScriptState() == SnScript::scriptParsed;
            }
        EXPECT_EQ(0, waiting);
        EXPECT_GE(stopped, makers) << "the last chain, and the chains started after it";
        EXPECT_EQ(1, said.count("script stopped")) << said.all();
        EXPECT_EQ(1, said.count("script cut short")) << said.all();
        EXPECT_EQ(2u, said.messages.size()) << said.all();
    }
}

namespace {

// Smaller bounds of a line of made scripts for one test.
class LineLimits {
public:
    explicit LineLimits(const SnScriptLine::Limits& limits) : saved(SnScriptLine::getLimits())
    {
        SnScriptLine::setLimits(limits);
    }
    ~LineLimits() { SnScriptLine::setLimits(saved); }
    LineLimits(const LineLimits&) = delete;
    LineLimits& operator=(const LineLimits&) = delete;

private:
    const SnScriptLine::Limits saved;
};

SnScriptLine::Limits limitsOf(int64_t scripts, int64_t nodes, int64_t bytes)
{
    SnScriptLine::Limits limits;
    limits.scripts = scripts;
    limits.nodes = nodes;
    limits.bytes = bytes;
    return limits;
}

// The Scripts under a node, through its node fields, each once.
int scriptsUnder(SnNode* root)
{
    std::vector<SnNode*> open {root};
    std::set<SnNode*> seen;
    int scripts = 0;
    while (!open.empty()) {
        SnNode* node = open.back();
        open.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        scripts += dynamic_cast<SnScript*>(node) != nullptr;
        for (int i = 0; i < node->getFieldData()->getNumFields(); i++) {
            SnField* field = node->getField(i);
            if (auto* one = dynamic_cast<SnSFNode*>(field))
                open.push_back(one->getValue());
            else if (auto* list = dynamic_cast<SnMFNode*>(field))
                for (int k = 0; k < list->getNum(); k++)
                    open.push_back(list->get1(k));
        }
    }
    return scripts;
}

}  // namespace

// A chain of 1,000 makers never reaches its runaway: A starts a chain each tick and every chain
// grows a link a tick, so the line A started passes its bound of scripts (or nodes, or heap) long
// before. The make that would pass it is refused, said once, and A is stopped; the line makes
// nothing more, so what it holds stays as it was, and the counter beside it ticks on every frame.
TEST_F(RunGuardWorld, ALineOfMadeScriptsIsBoundedWhateverItsDepth)
{
    const struct {
        const char* name;
        SnScriptLine::Limits limits;
    } cases[] = {
        {"scripts", limitsOf(60, 1000000, int64_t(1) << 30)},
        {"nodes", limitsOf(100000, 40, int64_t(1) << 30)},
        {"heap", limitsOf(100000, 1000000, 64 * 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineLimits limits(c.limits);
        FrameBudget budget(10, 2, 0.01);
        said.messages.clear();
        Load(MakerChain(1000).c_str());
        FramesUntilStopped("A", 40);
        ASSERT_EQ(kStopped, State("A")) << said.all();
        EXPECT_LE(scriptsUnder(Def("G")), c.limits.scripts + 1);
        ExpectQuietFramesAfter("A", 10, "K", [&] { return scriptsUnder(Def("G")); });
        EXPECT_EQ(1, said.count("made, through the scripts it made, more than")) << said.all();
        EXPECT_EQ(1u, said.messages.size()) << said.all();
    }
}

// The same by createVrmlFromURL: each link's initialize asks for the next link's file into a
// Script of its own; the scripts loaded for a script's request are its made scripts.
TEST_F(RunGuardWorld, ALineMadeByUrlIsBoundedAsOneMadeFromText)
{
    LineLimits limits(limitsOf(30, 1000000, int64_t(1) << 30));
    FrameBudget budget(10, 2, 0.01);
    const int makers = 200;
    for (int k = 0; k <= makers; k++) {
        std::ofstream link(dir + "/link-" + std::to_string(k) + ".wrl");
        link << "#VRML V2.0 utf8\nDEF R Script { eventIn MFNode got field MFNode kids [ ]\n"
             << "  url \"vrmlscript: function got(v) { kids = v; }\" }\n"
             << "Script { field SFNode r USE R url \"vrmlscript: function initialize() { "
             << (k == 0 ? std::string("while (true) { }")
                        : "Browser.createVrmlFromURL('link-" + std::to_string(k - 1) +
                         ".wrl', r, 'got');")
             << " }\" }\n";
    }
    Load((R"(#VRML V2.0 utf8
DEF C TimeSensor { loop TRUE }
DEF G Group { }
DEF K Script { eventIn SFTime tick field SFFloat n 0 url "vrmlscript: function tick(v) { n++; }" }
DEF A Script { eventIn SFTime tick field SFNode g USE G
  url "vrmlscript: function tick(v) { Browser.createVrmlFromURL('link-)" +
          std::to_string(makers) + R"(.wrl', g, 'addChildren'); }" }
ROUTE C.time TO A.tick
ROUTE C.time TO K.tick
)")
             .c_str());
    FramesUntilStopped("A", 200);
    ASSERT_EQ(kStopped, State("A")) << said.all();
    for (int i = 0; i < 20; i++)
        Frame();
    EXPECT_LE(scriptsUnder(Def("G")), 2 * 31);
    ExpectQuietFramesAfter("A", 10, "K", [&] { return scriptsUnder(Def("G")); });
    EXPECT_EQ(1, said.count("made, through the scripts it made, more than")) << said.all();
}

namespace {
// A script whose every tick takes `seconds` of the guard's clock (steps a tick read it), and
// a hundred prototype Scripts whose event handler never ends, fed by a TimeSensor from
// runawaysFrom on. That sensor comes first, so in each tick the runaways' calls come before the
// slow script's.
std::string SlowAmongRunaways(double seconds, double step, double runawaysFrom)
{
    // Clock checks come every 20,000 loop steps; the call itself reads the clock twice.
    const int steps = int((seconds / step - 1.5) * 20000);
    std::string world = R"(#VRML V2.0 utf8
PROTO Endless [ eventIn SFTime tick ] {
  Script { eventIn SFTime tick IS tick url "vrmlscript: function tick(v) { while (true) { } }" }
}
DEF R TimeSensor { loop TRUE startTime )" +
        std::to_string(runawaysFrom) + R"( }
DEF C TimeSensor { loop TRUE }
DEF S Script { eventIn SFTime tick field SFFloat done 0 field SFInt32 steps )" +
        std::to_string(steps) + R"(
  url "vrmlscript: function tick(v) { var i = 0; while (i < steps) { i++; } done++; }" }
ROUTE C.time TO S.tick
)";
    for (int i = 0; i < 100; i++) {
        const std::string name = "E" + std::to_string(i);
        world += "DEF " + name + " Endless { }\nROUTE R.time TO " + name + ".tick\n";
    }
    return world;
}
}  // namespace

// A script taking 0.4 s each tick, beside a hundred runaways: the crowded frames that stop
// them give each call a small share, and only a script whose calls completed before keeps what
// they needed. Started before the runaways, it goes on completing its calls among them; started
// with them, it may be stopped with them. Either way every runaway is stopped, each stop is
// said once, and the frames after them are the slow script's alone.
TEST_F(RunGuardWorld, ASlowScriptAmongRunawaysKeepsItsTimeOnceItsCallsCompleted)
{
    const double step = 0.01;
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "started before them" : "started with them");
        FrameBudget budget(10, 2, step);
        said.messages.clear();
        Load(SlowAmongRunaways(0.4, step, clockNow + (before ? 2 : 0)).c_str());
        const auto stopped = [&] {
            int n = 0;
            for (int i = 0; i < 100; i++)
                if (auto* proto =
                        dynamic_cast<SnProtoInstance*>(Def(("E" + std::to_string(i)).c_str())))
                    if (auto* script = dynamic_cast<SnScript*>(proto->getNodes().get1(0)))
                        n += script->getScriptState() == kStopped;
            return n;
        };
        int frames = 0;
        float doneBeforeAStop = 0;
        while (frames < 40 && stopped() < 100) {
            if (stopped() == 0)
                doneBeforeAStop = Float("S", "done");
            Frame();
            frames++;
        }
        EXPECT_EQ(100, stopped()) << said.all();
        EXPECT_LE(frames, 20) << said.all();
        const bool slowStopped = State("S") == kStopped;
        if (before) {
            EXPECT_FALSE(slowStopped) << said.all();
            EXPECT_GT(Float("S", "done"), doneBeforeAStop) << "calls completed among the runaways";
        }
        EXPECT_EQ(100 + slowStopped, said.count("script stopped")) << said.all();
        const float done = Float("S", "done");
        for (int i = 0; i < 5; i++)
            EXPECT_FALSE(Frame()) << "a frame after them, " << i;
        EXPECT_FLOAT_EQ(done + (slowStopped ? 0 : 5), Float("S", "done"));
    }
}
