// Scripts running in a player's world: initialize, events with value and time, eventOuts through
// routes, eventsProcessed once per tick, SFNode field access, calls between scripts, url
// changes, and scripts that fail or never end.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nodes/grouping/SnMatrixTransform.h"
#include "nodes/grouping/SnTransform.h"
#include "player/GGlobalClock.h"
#include "player/GPlayer.h"
#include "player/GWorldOpening.h"
#include "player/SnScene.h"
#include "player/SnUpdateCommand.h"
#include "resources/GFile.h"
#include "resources/GFileFormat.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFPath.h"
#include "scenegraph/SnSFString.h"
#include "script/SnScript.h"
#include "script/SnScriptHandle.h"
#include "script/VsRunGuard.h"
#include "support/HostWindowDouble.h"
#include "support/LoopbackServer.h"
#include "support/MessageLists.h"
#include "support/RunGuardBudget.h"
#include "view/CDefaultNavigation.h"

namespace {

class ScriptWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        savedCache = GFile::cacheDirectory;
        GFile::cacheDirectory = (folder / "").c_str();
        previous = GReporter::current;
        GReporter::current = &reporter;
        host.reporter = &reporter;
        player = new GPlayer;
        player->AddRef();
        player->SetHostWindow(&host);
    }
    void TearDown() override
    {
        player->Term();
        player->SetHostWindow(nullptr);
        player->Release();
        GReporter::current = previous;
        GFile::cacheDirectory = savedCache;
    }
    void Load(const std::string& body)
    {
        const std::string path = folder / "world.wrl";
        WriteFile(path, "#VRML V2.0 utf8\n" + body);
        ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    }
    SnNode* Def(const char* name) const
    {
        return player->getWorld() ? player->getWorld()->getNode(GName(name)) : nullptr;
    }
    template <class F> F* Field(const char* node, const char* field) const
    {
        SnNode* n = Def(node);
        return n ? dynamic_cast<F*>(n->getField(n->getFieldData()->getFieldIndex(field))) : nullptr;
    }
    float Float(const char* node, const char* field) const
    {
        auto* f = Field<SnSFFloat>(node, field);
        return f ? f->getValue() : -999;
    }
    int Int(const char* node, const char* field) const
    {
        auto* f = Field<SnSFInt32>(node, field);
        return f ? f->getValue() : -999;
    }
    void Send(const char* node, const char* field, float value)
    {
        auto* f = Field<SnSFFloat>(node, field);
        ASSERT_NE(nullptr, f) << node << "." << field;
        f->setValue(value);
    }
    void Tick() { player->OnIdle(); }

    TempDir folder;
    GString savedCache;
    MessageList reporter;
    GReporter* previous = nullptr;
    HostWindowDouble host;
    GPlayer* player = nullptr;
};

}  // namespace

TEST_F(ScriptWorld, EventInDoublesIntoARouteBeforeTheEventReturns)
{
    Load(R"(DEF S Script {
  eventIn SFFloat set_x
  eventOut SFFloat y
  field SFTime when 0
  url "vrmlscript: function set_x(v, t) { y = v * 2; when = t; }"
}
DEF F Fog { }
ROUTE S.y TO F.set_visibilityRange
)");
    Send("S", "set_x", 3);
    EXPECT_FLOAT_EQ(6.0f, Float("F", "visibilityRange"));
    auto* when = Field<SnSFTime>("S", "when");
    ASSERT_NE(nullptr, when);
    EXPECT_EQ(player->time_changed.getValue(), when->getValue());  // the frame's world time
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

// A looping clock feeds a script that starts a one-cycle sensor at the clock's time; a second
// script records what the sensor sends. Declared before the clock or after it, the sensor begins
// its cycle with cycleTime = startTime and fraction 0 at the tick that starts it.
TEST_F(ScriptWorld, ASensorStartedByAScriptAtTheTickTimeBeginsItsCycleWhereverDeclared)
{
    const std::string clock = R"(DEF C TimeSensor { loop TRUE cycleInterval 5 }
)";
    const std::string sensor = R"(DEF X TimeSensor { cycleInterval 2 }
)";
    const std::string scripts = R"(DEF S Script { eventIn SFTime tick eventOut SFTime start
  url "vrmlscript: function tick(v) { if (v == 10) start = v; }" }
DEF L Script { eventIn SFTime cycle eventIn SFFloat fraction field SFString log ""
  url "vrmlscript: function cycle(v) { log = log + ' cycleTime=' + v; }
    function fraction(v) { log = log + ' fraction=' + v; }" }
ROUTE C.time TO S.tick
ROUTE S.start TO X.set_startTime
ROUTE X.cycleTime TO L.cycle
ROUTE X.fraction_changed TO L.fraction
)";
    for (const bool sensorFirst : {true, false}) {
        SCOPED_TRACE(sensorFirst ? "sensor before the clock" : "sensor after the clock");
        Load(sensorFirst ? sensor + clock + scripts : clock + sensor + scripts);
        auto* log = Field<SnSFString>("L", "log");
        ASSERT_NE(nullptr, log);
        const struct {
            double now;
            const char* log;
        } ticks[] = {
            {9, ""},
            {10, " cycleTime=10 fraction=0"},
            {11, " cycleTime=10 fraction=0 fraction=0.5"},
            {12.5, " cycleTime=10 fraction=0 fraction=0.5 fraction=1 cycleTime=12"},
        };
        for (const auto& t : ticks) {
            player->SetTheTime(t.now);
            player->TriggerTimeSensors();
            EXPECT_STREQ(t.log, log->getValue().getString()) << "at " << t.now;
        }
        EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
    }
}

// Each world's check runs after loading and one tick.
struct WorldCase {
    const char* name;
    const char* world;
    std::function<void(ScriptWorld&)> act;  // events sent after the first tick
    const char* node;
    const char* field;
    float expected;
    const char* message;  // a part of an expected message, or null for none at all
};

class ScriptWorldTable : public ScriptWorld {
public:
    void Run(const WorldCase& c)
    {
        SCOPED_TRACE(c.name);
        reporter.messages.clear();
        Load(c.world);
        Tick();
        if (c.act)
            c.act(*this);
        Tick();
        SnNode* n = Def(c.node);
        ASSERT_NE(nullptr, n);
        SnField* f = n->getField(n->getFieldData()->getFieldIndex(c.field));
        ASSERT_NE(nullptr, f);
        GString text;
        f->get(text);
        EXPECT_FLOAT_EQ(c.expected, float(std::atof(text.getString()))) << text.getString();
        if (c.message)
            EXPECT_TRUE(reporter.said(c.message)) << reporter.all();
        else
            EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
    }
    void SendTo(const char* node, const char* field, float v) { Send(node, field, v); }
};

TEST_F(ScriptWorldTable, SmallWorlds)
{
    const WorldCase cases[] = {
        {"initialize sets an eventOut routed to a Switch",
         R"(DEF S Script { eventOut SFInt32 choice
  url "javascript: function initialize() { choice = 1; }" }
DEF W Switch { choice [ Group { } Group { } ] }
ROUTE S.choice TO W.set_whichChoice)",
         nullptr, "W", "whichChoice", 1, nullptr},
        {"an eventIn adds to a field",
         R"(DEF S Script { eventIn SFFloat add field SFFloat total 1
  url "vrmlscript: function add(v) { total += v; }" })",
         [](ScriptWorld& w) {
             static_cast<ScriptWorldTable&>(w).SendTo("S", "add", 2);
             static_cast<ScriptWorldTable&>(w).SendTo("S", "add", 3);
         },
         "S", "total", 6, nullptr},
        {"eventsProcessed runs once for two events of one tick",
         R"(DEF S Script { eventIn SFFloat a field SFInt32 n 0
  url "vrmlscript: function a(v) { } function eventsProcessed() { n = n + 1; }" })",
         [](ScriptWorld& w) {
             static_cast<ScriptWorldTable&>(w).SendTo("S", "a", 1);
             static_cast<ScriptWorldTable&>(w).SendTo("S", "a", 2);
         },
         "S", "n", 1, nullptr},
        {"an SFNode field changes the node's field directly",
         R"(DEF T Transform { }
DEF S Script { field SFNode t USE T directOutput TRUE
  url "vrmlscript: function initialize() { t.set_translation = '1 2 3'; t.scale = '4 4 4'; }" })",
         nullptr, "T", "scale", 4, nullptr},
        {"an SFNode member reads a number",
         R"(DEF F Fog { visibilityRange 7 }
DEF S Script { field SFNode f USE F field SFFloat r 0
  url "vrmlscript: function initialize() { r = f.visibilityRange + 1; }" })",
         nullptr, "S", "r", 8, nullptr},
        {"a cross-script call returns the other script's result",
         R"(DEF A Script { url "vrmlscript: function twice(v) { return v * 2; }" }
DEF B Script { field SFNode other USE A field SFFloat got 0
  url "vrmlscript: function initialize() { got = other.exec.twice(21); }" })",
         nullptr, "B", "got", 42, nullptr},
        {"a call of an undefined function reports and gives undefined",
         R"(DEF A Script { url "vrmlscript: function twice(v) { return v * 2; }" }
DEF B Script { field SFNode other USE A field SFFloat got 5
  url "vrmlscript: function initialize() { other.exec.thrice(1); got = 6; }" })",
         nullptr, "B", "got", 6, "Tried to call undefined function thrice"},
        {"vrmlscript entries are compiled before javascript ones",
         R"(DEF S Script { field SFFloat n 0
  url [ "javascript: function initialize() { n = 1; }"
        "vrmlscript: function initialize() { n = 2; }" ] })",
         nullptr, "S", "n", 2, nullptr},
        {"a failing entry falls through to the next",
         R"(DEF S Script { field SFFloat n 0
  url [ "vrmlscript: function initialize( { n = 1; }"
        "javascript: function initialize() { n = 3; }" ] })",
         nullptr, "S", "n", 3, "Script node S: parse error: line 1"},
        {"a script that does not compile leaves the world running",
         R"(DEF S Script { field SFFloat n 4 url "vrmlscript: function initialize( {" }
DEF F Fog { visibilityRange 9 })",
         nullptr, "S", "n", 4, "Can't load Script node URL in"},
        {"the Browser gives one Navigator node",
         R"(DEF S Script { field SFFloat n 0
  url "vrmlscript: function initialize() {
    if (Browser.getNavigator() == Browser.getNavigator()) n = 1; }" })",
         nullptr, "S", "n", 1, nullptr},
        {"a method call on the GeoNavigator is reported and the script goes on",
         R"(DEF S Script { field SFFloat n 0
  url "vrmlscript: function initialize() {
    g = Browser.getGeoNavigator(); g.setPosition(1); n = 2; }" })",
         nullptr, "S", "n", 2, "Bad GeoNavigator method call setPosition"},
    };
    for (const WorldCase& c : cases)
        Run(c);
}

TEST_F(ScriptWorld, CodeThatDoesNotCompileIsReportedWhenReadAndWhenLoadedThenGivenUp)
{
    Load(R"(DEF S Script { field SFFloat n 4
  url "vrmlscript: function initialize() {
    var x = ;
  }" }
DEF F Fog { visibilityRange 9 })");
    Tick();
    Tick();
    EXPECT_EQ(2, reporter.count("Script node S: parse error: line 2 ")) << reporter.all();
    EXPECT_EQ(1, reporter.count("Can't load Script node URL in ")) << reporter.all();
    EXPECT_TRUE(reporter.said("world.wrl:  3)")) << reporter.all();
    auto* script = static_cast<SnScript*>(Def("S"));
    ASSERT_NE(nullptr, script);
    EXPECT_EQ(SnScript::scriptFailed, script->getScriptState());
    EXPECT_FLOAT_EQ(4, Float("S", "n"));
}

TEST_F(ScriptWorldTable, AnSFBlobFieldPacksAndUnpacksValues)
{
    const WorldCase blob = {"an SFBlob interface field is written and read back",
                            R"(DEF S Script { field SFBlob data "" field SFFloat n 0
  url "vrmlscript: function initialize() {
    data.write('u16 f', 513, 0.25); data.pos = 0; n = data.read('u16') + data.read('f'); }" })",
                            nullptr,
                            "S",
                            "n",
                            513.25f,
                            nullptr};
    Run(blob);
}

TEST_F(ScriptWorld, EventsBeforeLoadingAreDroppedAndUrlChangesShutDownAndReload)
{
    Load(R"(DEF F Fog { }
DEF S Script {
  eventIn SFFloat a
  field SFNode log USE F
  field SFInt32 starts 0
  url "vrmlscript: function initialize() { starts = starts + 1; }
       function shutdown() { log.set_visibilityRange = 7; }"
}
)");
    auto* script = static_cast<SnScript*>(Def("S"));
    EXPECT_EQ(SnScript::scriptInitialized, script->getScriptState());
    EXPECT_EQ(1, Int("S", "starts"));
    Tick();
    EXPECT_EQ(1, Int("S", "starts"));  // initialize runs once

    ASSERT_TRUE(script->url.set("\"vrmlscript: function initialize() { starts = 10; }\""));
    EXPECT_FLOAT_EQ(7.0f, Float("F", "visibilityRange"));  // the old program's shutdown ran
    EXPECT_EQ(SnScript::scriptNotLoaded, script->getScriptState());
    Send("S", "a", 1);  // dropped: nothing is loaded
    Tick();
    EXPECT_EQ(SnScript::scriptInitialized, script->getScriptState());
    EXPECT_EQ(10, Int("S", "starts"));
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, AScriptReplacingItsOwnCodeFinishesTheRunningFunction)
{
    Load(R"(DEF S Script {
  eventIn SFFloat a
  field SFNode self NULL
  field SFFloat y 0
  url "vrmlscript: function a(v) {
         self.url = 'vrmlscript: function initialize() { y = 9; }';
         y = v + 1;
       }"
}
)");
    auto* script = static_cast<SnScript*>(Def("S"));
    static_cast<SnSFNode*>(script->getField("self"))->set(script, false);
    Send("S", "a", 1);
    EXPECT_FLOAT_EQ(2.0f, Float("S", "y"));  // the statement after the change still ran
    Tick();
    EXPECT_FLOAT_EQ(9.0f, Float("S", "y"));  // then the new program took over
    static_cast<SnSFNode*>(script->getField("self"))->set(nullptr, false);
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, AnEndlessLoopStopsWithAMessageAndTheWorldGoesOn)
{
    const double limit = VsRunGuard::getTimeLimit();
    VsRunGuard::setTimeLimit(0.05);
    Load(R"(DEF S Script {
  eventIn SFFloat a
  field SFFloat n 0
  url "vrmlscript: function initialize() { while (true) { } }
       function a(v) { n = v; }"
}
DEF T Script {
  eventIn SFFloat a
  field SFFloat n 0
  url "vrmlscript: function a(v) { n = v; }"
}
)");
    VsRunGuard::setTimeLimit(limit);
    EXPECT_TRUE(reporter.said("script stopped")) << reporter.all();
    Tick();
    Send("S", "a", 5);
    Send("T", "a", 5);
    EXPECT_FLOAT_EQ(0.0f, Float("S", "n")) << reporter.all();  // the runaway gets no events
    EXPECT_FLOAT_EQ(5.0f, Float("T", "n")) << reporter.all();
}

// A handler that never ends is stopped once, named with its location, and never called again;
// its world keeps running and shuts down without calling it.
TEST_F(ScriptWorld, AnEndlessEventHandlerIsStoppedOnceAndGetsNoMoreEvents)
{
    const double limit = VsRunGuard::getTimeLimit();
    VsRunGuard::setTimeLimit(0.05);
    Load(R"(DEF S Script {
  eventIn SFFloat a
  field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; while (true) { } }
       function eventsProcessed() { while (true) { } }
       function shutdown() { while (true) { } }"
}
DEF T Script { eventIn SFFloat a field SFFloat n 0 url "vrmlscript: function a(v) { n += v; }" }
)");
    Tick();
    for (int i = 0; i < 3; i++) {
        Send("S", "a", 1);
        Send("T", "a", 1);
        Tick();
    }
    VsRunGuard::setTimeLimit(limit);
    EXPECT_FLOAT_EQ(1.0f, Float("S", "n"));
    EXPECT_FLOAT_EQ(3.0f, Float("T", "n"));
    int stops = 0;
    for (const std::string& m : reporter.messages)
        if (m.find("script stopped after running") != std::string::npos) {
            stops++;
            EXPECT_NE(std::string::npos, m.find("function a() in Script S")) << m;
            EXPECT_NE(std::string::npos, m.find("world.wrl:")) << m;
        }
    EXPECT_EQ(1, stops) << reporter.all();
    EXPECT_EQ(SnScript::scriptStopped, static_cast<SnScript*>(Def("S"))->getScriptState());
}

// Each script call may add a limited amount of memory; past it the call ends with a message
// and the next call runs.
TEST_F(ScriptWorld, AScriptCallPastItsMemoryBudgetEndsAndTheScriptGoesOn)
{
    const size_t limit = VsRunGuard::getMemoryLimit();
    VsRunGuard::setMemoryLimit(8 * 1024 * 1024);
    const char* hogs[] = {
        // Long texts kept in an Array.
        "var s = 'x'; while (s.length < 1048576) s = s + s;"
        " var a = new Array(); for (var i = 0; i < 64; i++) a[i] = s + i;",
        // One list grown past the budget at once, and by its last index.
        "var m = new MFFloat(); m.length = 4000000;",
        "var m = new MFVec3f(); m[3000000] = new SFVec3f(1, 2, 3);",
        // Many lists, each under the budget.
        "var a = new Array(); for (var i = 0; i < 64; i++) { var f = new MFFloat();"
        " f.length = 500000; a[i] = f; }",
    };
    for (const char* hog : hogs) {
        SCOPED_TRACE(hog);
        reporter.messages.clear();
        Load(std::string(R"(DEF S Script { eventIn SFFloat a field SFFloat n 0 field SFFloat r 0
  url "vrmlscript: function initialize() { )") +
             hog + R"( r = 1; } function a(v) { n = v; }" })");
        Tick();
        EXPECT_TRUE(reporter.said("script stopped: it needed more than 8 MB of memory"))
            << reporter.all();
        EXPECT_FLOAT_EQ(0.0f, Float("S", "r"));  // the call ended there
        Send("S", "a", 4);
        EXPECT_FLOAT_EQ(4.0f, Float("S", "n"));
    }
    VsRunGuard::setMemoryLimit(limit);
}

// Field objects reached through a node, or passed from one Script to another, stay valid for as
// long as a script holds them and always stand for the field they were made for.
TEST_F(ScriptWorld, FieldObjectsOutliveTheirNodesAndKeepTheirScript)
{
    const std::pair<const char*, float> cases[] = {
        {"var v = Browser.createVrmlFromString('Transform { translation 1 2 3 }')[0].translation;"
         " v.x = 5; r = v.x + v.y;",
         7},
        {"r = new SFNode('Transform { translation 0.5 0 0 }').translation.x;", 0.5f},
        {"var t = new SFNode('Transform { }').translation; t.x = 7; r = t.x;", 7},
        {"var c = new SFNode('Material { diffuseColor 0.5 0 0 }').diffuseColor; r = c.r;", 0.5f},
        {"var q = new SFNode('Transform { rotation 0 1 0 2 }').rotation; r = q.angle;", 2},
        {"var p = new SFNode('Coordinate { point [ 1 2 3, 4 5 6 ] }').point; r = p[1].y;", 5},
        {"var k = new SFNode('Group { children [ Group { } Group { } ] }').children;"
         " r = k.length;",
         2},
        {"var s = new SFNode('WorldInfo { title \\\"abc\\\" }').title; r = s.length;", 3},
        {"r = Browser.computeRayHit(new SFVec3f(0, 0, 10), new SFVec3f(0, 0, -10)).hitNormal.z;",
         1},
        // The other script reads and writes this one's field, never its own of that number.
        {"r = other.exec.get(vec); other.exec.put(vec); r += vec.x;", 2 + 9},
        {"var w = other.exec.own(); r = w.z;", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        reporter.messages.clear();
        Load(std::string(R"(Shape { geometry Box { } }
DEF O Script { field SFFloat n 0 field SFString text "" field SFVec3f mine 4 5 6
  url "vrmlscript: function get(v) { return v.y; } function put(v) { v.x = 9; }
       function own() { return mine; }" }
DEF S Script { field SFNode other USE O field SFVec3f vec 1 2 3 field SFFloat r -99
  url "vrmlscript: function initialize() { )") +
             c.first + " }\" }\n");
        Tick();
        EXPECT_FLOAT_EQ(c.second, Float("S", "r")) << reporter.all();
    }
}

TEST_F(ScriptWorld, ScriptFilesLoadFromDiskAndAPageIsRefused)
{
    WriteFile(folder / "double.js", "function initialize() { n = 5; }\n");
    WriteFile(folder / "page.html", "<html><body>Not found</body></html>\n");
    Load(R"(DEF S Script { field SFFloat n 0 url [ "missing.js" "double.js" ] }
DEF H Script { field SFFloat n 1 url "page.html" }
)");
    Tick();
    EXPECT_FLOAT_EQ(5.0f, Float("S", "n")) << reporter.all();
    EXPECT_EQ(SnScript::scriptFailed, static_cast<SnScript*>(Def("H"))->getScriptState());
    EXPECT_FLOAT_EQ(1.0f, Float("H", "n"));
    EXPECT_TRUE(reporter.said("Can't load Script node URL in")) << reporter.all();
}

TEST_F(ScriptWorld, VectorAndListFieldsAreGlobalsThatDriveRoutes)
{
    Load(R"(DEF S Script {
  eventIn SFFloat set_fraction
  eventOut SFVec3f value_changed
  eventOut MFVec3f spine_changed
  eventOut MFString string_changed
  field SFString label "fraction"
  url "javascript: function set_fraction(f, t) {
         value_changed[0] = f; value_changed[1] = 0.0; value_changed[2] = -f;
         spine_changed[2] = new SFVec3f(f, f, f);
         string_changed[0] = label + ':';
       }"
}
DEF T Transform { }
DEF C Coordinate { }
ROUTE S.value_changed TO T.set_translation
ROUTE S.spine_changed TO C.set_point
)");
    Tick();
    Send("S", "set_fraction", 0.5f);
    const Point3<float> t = static_cast<SnTransform*>(Def("T"))->translation.getValue();
    EXPECT_FLOAT_EQ(0.5f, t.x);
    EXPECT_FLOAT_EQ(-0.5f, t.z);
    auto* points = Field<SnMFVec3f>("C", "point");
    ASSERT_NE(nullptr, points);
    ASSERT_EQ(3, points->getNum());
    EXPECT_FLOAT_EQ(0.5f, (*points)[2].y);
    auto* text = Field<SnMFString>("S", "string_changed");
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(1, text->getNum());
    EXPECT_STREQ("fraction:", (*text)[0].getString());
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, MatrixFieldsAndPointMethodsDriveRoutes)
{
    Load(R"(DEF S Script {
  eventIn SFFloat set_fraction
  eventOut SFMatrix matrix_changed
  eventOut MFVec3f point_changed
  field MFVec3f rest [1 0 0, 2 0 0]
  url "javascript: function set_fraction(f, t) {
         matrix_changed.setTransform(new SFVec3f(f, 0, 0));
         matrix_changed[13] = 2 * f;
         point_changed.setByVertexTransform(rest, new MFInt32(0, 0, 2),
                                            new MFVec3f(new SFVec3f(0, 0, f)));
         var when = new Date(t);
       }"
}
DEF M MatrixTransform { }
DEF C Coordinate { }
ROUTE S.matrix_changed TO M.set_matrix
ROUTE S.point_changed TO C.set_point
)");
    Tick();
    Send("S", "set_fraction", 0.5f);
    const Matrix m = static_cast<SnMatrixTransform*>(Def("M"))->matrix.getValue();
    EXPECT_FLOAT_EQ(0.5f, m.m[3][0]);
    EXPECT_FLOAT_EQ(1.0f, m.m[3][1]);
    auto* points = Field<SnMFVec3f>("C", "point");
    ASSERT_NE(nullptr, points);
    ASSERT_EQ(2, points->getNum());
    EXPECT_FLOAT_EQ(2.0f, (*points)[1].x);
    EXPECT_FLOAT_EQ(0.5f, (*points)[1].z);
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, PrototypeInstancesShareTheirFunctionsAndWriteTheirOwnOutputs)
{
    Load(R"(PROTO Doubler [ eventIn SFFloat set_x eventOut SFFloat y ] {
  Script { eventIn SFFloat set_x IS set_x eventOut SFFloat y IS y
           url "vrmlscript: function set_x(v) { y = v * 2; }" }
}
DEF A Doubler { }
DEF B Doubler { }
DEF R Script {
  eventIn SFFloat fromA eventIn SFFloat fromB field SFFloat a 0 field SFFloat b 0
  url "vrmlscript: function fromA(v) { a = v; } function fromB(v) { b = v; }"
}
ROUTE A.y TO R.fromA
ROUTE B.y TO R.fromB
)");
    Tick();
    Send("A", "set_x", 3);
    Send("B", "set_x", 5);
    EXPECT_FLOAT_EQ(6.0f, Float("R", "a"));
    EXPECT_FLOAT_EQ(10.0f, Float("R", "b"));
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, BrowserCreatesNodesFromTextAndReplacesTheWorld)
{
    Load(R"(DEF S Script {
  field MFNode nodes [ ]
  field SFInt32 count -1
  field SFInt32 failed 0
  field SFInt32 added 0
  eventIn SFBool replace
  url "vrmlscript:
    function initialize() {
      nodes = Browser.createVrmlFromString('Transform { } DEF G Group { }');
      count = nodes.length;
      failed = Browser.createVrmlFromString('Transform { children [') == null;
      added = Browser.addVrmlFromString('DEF Added Transform { }');
    }
    function replace(v) { Browser.replaceWorld(nodes); }"
}
)");
    Tick();
    EXPECT_EQ(2, Int("S", "count")) << reporter.all();
    EXPECT_EQ(1, Int("S", "failed"));
    EXPECT_EQ(1, Int("S", "added"));
    EXPECT_NE(nullptr, Def("Added"));
    auto* replace = Field<SnSFBool>("S", "replace");
    ASSERT_NE(nullptr, replace);
    replace->setValue(true);
    EXPECT_NE(nullptr, Def("S"));  // replaced on the next tick, not during the call
    Tick();
    ASSERT_NE(nullptr, player->getWorld());
    EXPECT_EQ(nullptr, Def("S"));
    EXPECT_EQ(2, player->getWorld()->children.getNum());
}

// Text a script reads that is cut inside a loop of nodes (one holding itself inside a Group, a
// ring of two or of three, each holding the world's K, or one inside a PROTO body) leaves
// nothing held: K is held as before, and nothing stays named.
TEST_F(ScriptWorld, CutTextAScriptReadsFreesTheLoopsItDrops)
{
    Load(R"(DEF K WorldInfo { }
DEF S Script {
  eventIn SFBool go
  field SFInt32 failed 0
  url "vrmlscript:
    function go(v) {
      var cuts = new Array(
        'DEF G Group { children [ DEF L Script { field SFNode k USE K field SFNode m USE L } ]',
        'DEF A Script { field SFNode k USE K field SFNode b DEF B Script { field SFNode a USE A }',
        'DEF A Script { field SFNode k USE K field SFNode b DEF B Script { field SFNode c ' +
          'DEF C Script { field SFNode a USE A } }',
        'PROTO P [ ] { Group { children [ DEF L Script { field SFNode m USE L } ] } ');
      for (var i = 0; i < cuts.length; i++)
        if (Browser.createVrmlFromString(cuts[i]) == null)
          failed++;
      Browser.addVrmlFromString(cuts[0]);
    }"
}
)");
    Tick();
    SnNode* k = Def("K");
    ASSERT_NE(nullptr, k);
    const int before = k->getRefCount();
    auto* go = Field<SnSFBool>("S", "go");
    ASSERT_NE(nullptr, go);
    go->setValue(true);
    Tick();
    EXPECT_EQ(4, Int("S", "failed")) << reporter.all();
    EXPECT_EQ(before, k->getRefCount());
    for (const char* name : {"G", "L", "A", "B", "C"})
        EXPECT_EQ(nullptr, Def(name)) << name;
}

// The replacing world keeps the names of the world it replaces: its textures and Inlines
// resolve against the world's folder, whatever the working folder is.
TEST_F(ScriptWorld, AReplacedWorldKeepsTheWorldsUrlAndBase)
{
    Load(R"(DEF S Script {
  eventIn SFBool replace
  url "vrmlscript:
    function replace(v) { Browser.replaceWorld(Browser.createVrmlFromString('Group { }')); }"
}
)");
    Tick();
    const std::string url = player->getWorld()->GetUrl();
    const std::string base = player->getWorld()->GetHomeUrl();
    ASSERT_FALSE(url.empty());
    ASSERT_FALSE(base.empty());
    Field<SnSFBool>("S", "replace")->setValue(true);
    Tick();
    ASSERT_NE(nullptr, player->getWorld());
    EXPECT_EQ(nullptr, Def("S"));
    EXPECT_EQ(url, player->getWorld()->GetUrl());
    EXPECT_EQ(base, player->getWorld()->GetHomeUrl());
}

TEST_F(ScriptWorld, TheBrowserObjectHoldsNoReferenceOnThePlayer)
{
    Load(R"(DEF S Script { field SFString name "" url "vrmlscript:
  function initialize() { name = Browser.getName(); }" })");
    Tick();
    auto* script = static_cast<SnScript*>(Def("S"));
    ASSERT_EQ(SnScript::scriptInitialized, script->getScriptState());
    const int held = player->getRefCount();
    script->ReleaseScript();
    EXPECT_EQ(held, player->getRefCount());
    auto* name = Field<SnSFString>("S", "name");
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ(player->getName(), name->getValue().getString());
}

TEST_F(ScriptWorld, AScriptFileFromALoopbackServerLoadsWithReducedPermission)
{
    LoopbackServer server([](LoopbackServer&, Poco::Net::StreamSocket& peer) {
        const std::string body = "function initialize() { n = 7; }\n";
        LoopbackServer::Send(peer,
                             "HTTP/1.0 200 OK\r\nContent-Type: application/javascript\r\n"
                             "Content-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    Load("DEF S Script { field SFFloat n 0 url \"" + server.Url("/script.js") + "\" }\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (Float("S", "n") != 7.0f && std::chrono::steady_clock::now() < deadline) {
        Tick();
        std::this_thread::yield();
    }
    EXPECT_FLOAT_EQ(7.0f, Float("S", "n")) << reporter.all();
    EXPECT_EQ(0, static_cast<SnScript*>(Def("S"))->permissionLevel);
}

TEST_F(ScriptWorld, NodeListMethodsAndElements)
{
    Load(R"(DEF S Script {
  field MFNode kids [ DEF A Transform { } DEF B Group { } ]
  field SFInt32 foundB -1
  field SFInt32 missing 0
  field SFInt32 removed -1
  field SFInt32 count -1
  field SFInt32 addedTwice -1
  url "vrmlscript: function initialize() {
    foundB = kids.find(kids.findByName('B'));
    missing = kids.findByType('Transform') == undefined;
    var a = kids[0];
    addedTwice = kids.add(a) + kids.add(a);
    removed = kids.remove(a);
    kids[3] = a;
    count = kids.length;
  }"
}
)");
    Tick();
    EXPECT_EQ(1, Int("S", "foundB")) << reporter.all();
    EXPECT_EQ(1, Int("S", "missing"));
    EXPECT_EQ(2, Int("S", "addedTwice"));
    EXPECT_EQ(1, Int("S", "removed"));
    EXPECT_EQ(4, Int("S", "count"));
    auto* kids = Field<SnMFNode>("S", "kids");
    ASSERT_NE(nullptr, kids);
    EXPECT_EQ(Def("A"), kids->get1(3));
    EXPECT_EQ(nullptr, kids->get1(2));
}

// A path to a grouping node places that node's parent: the query applies the node's own
// transform when it walks it. A path to a geometry node places it whole.
TEST_F(ScriptWorld, ComputeCollisionTakesPathsInArgumentOrder)
{
    Load(
        R"(DEF PA Transform { translation 2 0 0 children Shape { geometry DEF AB Box { size 1 1 1 } } }
DEF P Transform { translation 2 0 0
  children DEF G Transform { translation 0.6 0 0 children Shape { geometry DEF GB Box { size 1 1 1 } } } }
DEF S Script {
  field SFNode a USE AB
  field SFNode g USE G
  field SFNode gb USE GB
  field SFInt32 order 0
  field SFInt32 throughGroup -1
  field SFInt32 throughGeometry -1
  field SFInt32 unplaced -1
  url "vrmlscript:
    function t(i, v) { order = order * 10 + i; return v; }
    function initialize() {
      var placeA = Browser.findNode(a);
      throughGroup = Browser.computeCollision(t(1, a), t(2, placeA), t(3, g),
                                              t(4, Browser.findNode(g)), t(5, 0)) != null;
      throughGeometry = Browser.computeCollision(a, placeA, gb, Browser.findNode(gb)) != null;
      unplaced = Browser.computeCollision(a, placeA, g) != null;
    }"
}
)");
    Tick();
    EXPECT_EQ(12345, Int("S", "order")) << reporter.all();
    // A's box spans 1.5 to 2.5 along x; G's meets it at 2.6, not at 3.2 (its own translation
    // twice) nor at 0.6 (without the path).
    EXPECT_EQ(1, Int("S", "throughGroup")) << reporter.all();
    EXPECT_EQ(1, Int("S", "throughGeometry"));
    EXPECT_EQ(0, Int("S", "unplaced"));
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, FindNodeAnswersTheNodesPathAsAnSFPathObject)
{
    Load(
        R"(DEF T Transform { translation 1 2 3 children DEF G Group { children DEF L Transform { } } }
DEF S Script {
  field SFNode leaf USE L
  field SFNode first NULL
  field SFNode last NULL
  field SFNode beyond USE T
  field SFInt32 length -1
  field SFInt32 outside 0
  field SFInt32 undefinedNode 0
  field SFVec3f placed 0 0 0
  url "vrmlscript: function initialize() {
    var p = Browser.findNode(leaf);
    placed = p.getGlobalMatrix().multVecMatrix(new SFVec3f(0, 0, 0));
    length = p.length;
    first = p[0];
    last = p[p.length - 1];
    beyond = p[p.length];
    var loose = Browser.createVrmlFromString('Group { }');
    outside = Browser.findNode(loose[0]) == null;
    undefinedNode = Browser.findNode(undefined) == null;
    Browser.findNode();
  }"
}
)");
    Tick();
    SnPath path;
    ASSERT_TRUE(player->FindNodePath(Def("L"), path, nullptr));
    EXPECT_EQ(path.getLength(), Int("S", "length")) << reporter.all();
    EXPECT_GE(path.getLength(), 3);
    EXPECT_EQ(path[0]->node.get(), Field<SnSFNode>("S", "first")->getValue());
    EXPECT_EQ(Def("L"), Field<SnSFNode>("S", "last")->getValue());
    EXPECT_EQ(nullptr, Field<SnSFNode>("S", "beyond")->getValue());  // a null node, not undefined
    EXPECT_EQ(1, Int("S", "outside"));
    EXPECT_EQ(1, Int("S", "undefinedNode"));
    // The path's matrix carries the leaf's origin to where the outer Transform puts it.
    EXPECT_EQ(Point3<float>(1, 2, 3), Field<SnSFVec3f>("S", "placed")->getValue());
    EXPECT_TRUE(reporter.said("Browser.findNode(): node undefined.")) << reporter.all();
    EXPECT_TRUE(reporter.said("Browser method findNode was called with wrong number of parameters"))
        << reporter.all();

    std::unique_ptr<SnSFPath> found(player->findNode(Def("G")));
    ASSERT_NE(nullptr, found);
    EXPECT_TRUE(found->IsA(SnEventOutSFPath::info));
    const SnPathElement* last = found->getValue()[found->getValue().getLength() - 1];
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(Def("G"), last->node.get());
}

TEST_F(ScriptWorld, PathsBuiltByNewReadWriteAndRefuseQuietly)
{
    Load(R"(DEF A Transform { } DEF B Group { } DEF C Transform { }
DEF S Script {
  field MFNode three [ USE A USE B USE C ]
  field SFInt32 length -1
  field SFNode second NULL
  field SFNode beyond USE A
  field SFNode cleared USE A
  field SFNode kept NULL
  field SFInt32 notGrown 0
  field SFInt32 emptyIsTrue 0
  field SFInt32 noMatrix 0
  field SFInt32 fromOneNode -1
  field SFInt32 fromNodes -1
  url "vrmlscript: function initialize() {
    var p = new SFPath(three);
    length = p.length;
    second = p[1];
    beyond = p[3];
    p[0] = null;
    cleared = p[0];
    p[1] = 5;
    kept = p[1];
    p[3] = three[0];
    notGrown = p.length == 3;
    var e = new SFPath();
    if (e) emptyIsTrue = 1;
    noMatrix = e.getGlobalMatrix() == null;
    fromOneNode = new SFPath(three[0]).length;
    fromNodes = new SFPath(three[2], three[1]).length;
    p.toString();
  }"
}
)");
    Tick();
    EXPECT_EQ(3, Int("S", "length")) << reporter.all();
    EXPECT_EQ(Def("B"), Field<SnSFNode>("S", "second")->getValue());
    EXPECT_EQ(nullptr, Field<SnSFNode>("S", "beyond")->getValue());
    EXPECT_EQ(nullptr, Field<SnSFNode>("S", "cleared")->getValue());
    EXPECT_EQ(Def("B"), Field<SnSFNode>("S", "kept")->getValue());
    EXPECT_EQ(1, Int("S", "notGrown"));
    EXPECT_EQ(1, Int("S", "emptyIsTrue"));
    EXPECT_EQ(1, Int("S", "noMatrix"));
    EXPECT_EQ(0, Int("S", "fromOneNode"));
    EXPECT_EQ(2, Int("S", "fromNodes"));
    EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
}

TEST_F(ScriptWorld, LoadUrlRelFollowsFromTheScriptsBaseAndTargetsAreDropped)
{
    Load(R"(DEF S Script {
  eventIn SFFloat go
  url "vrmlscript: function go(v) {
    if (v == 1) Browser.loadURL('next.wrl');
    if (v == 2) Browser.loadURL('next.wrl', 'target=_blank');
    if (v == 3) Browser.loadURL(new MFString('OnEvent:x'));
    if (v == 4) Browser.loadURLrel('next.wrl');
  }"
}
)");
    Tick();
    Send("S", "go", 1);
    EXPECT_TRUE(host.followed.empty());  // followed on the next tick, not during the call
    Tick();
    ASSERT_EQ(1u, host.followed.size());
    EXPECT_EQ("next.wrl", host.followed[0]);
    EXPECT_STREQ(player->GetHomeUrl(), host.followedFrom[0].c_str());

    Send("S", "go", 2);
    Send("S", "go", 3);
    Tick();
    EXPECT_EQ(1u, host.followed.size());  // nothing was waiting: both dropped

    // loadURLrel follows from the calling script's base URL, which the player passes on; an
    // inline script takes the world's home URL as its base.
    Send("S", "go", 4);
    Tick();
    ASSERT_EQ(2u, host.followed.size());
    EXPECT_STREQ(player->GetHomeUrl(), static_cast<SnScript*>(Def("S"))->GetBaseUrl());
    EXPECT_STREQ(player->GetHomeUrl(), host.followedFrom[1].c_str());
    SnMFString urls;
    urls.makeRoom(1, true);
    urls.set1(0, GString("next.wrl"));
    player->loadURL(urls, nullptr, "file:///elsewhere/");
    Tick();
    ASSERT_EQ(3u, host.followed.size());
    EXPECT_EQ("file:///elsewhere/", host.followedFrom[2]);
}

namespace {

class HandClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return now; }
    double now = 1000;
};

}  // namespace

TEST_F(ScriptWorld, AddFieldReplaceSendsOrMovesAFieldAtAWorldTime)
{
    HandClock clock;
    player->SetGlobalClock(&clock);
    Load(R"(DEF T Transform { }
DEF F Fog { }
DEF S Script {
  field SFNode t USE T
  field SFNode f USE F
  field SFNode command NULL
  eventIn SFFloat go
  url "vrmlscript: function go(v) {
    var now = Browser.getTime();
    command = Browser.addFieldReplace(now, t, 'set_translation', new SFVec3f(1, 2, 3));
    Browser.addFieldReplace(now, t, 'scale', new SFVec3f(1, 1, 1), new SFVec3f(3, 3, 3));
    Browser.addFieldReplace(now + 5, f, 'set_visibilityRange', 7);
    Browser.addFieldReplace(now, t, 'set_nothing', 1);
    Browser.addFieldReplace(now, t, 'set_translation', new SFRotation(0, 1, 0, 1));
    Browser.addFieldReplace(now, new SFNode(), 'set_translation', new SFVec3f(9, 9, 9));
  }"
}
)");
    Tick();
    Send("S", "go", 1);
    SnNode* command = Field<SnSFNode>("S", "command")->getValue();
    ASSERT_NE(nullptr, command) << reporter.all();
    EXPECT_TRUE(command->IsA(SnUpdateCommand::info));
    EXPECT_EQ(3, player->getWorld()->updates.getNum());
    EXPECT_TRUE(reporter.said("Node Transform has no eventIn set_nothing")) << reporter.all();
    EXPECT_TRUE(reporter.said("type mismatch for member set_translation")) << reporter.all();
    EXPECT_TRUE(reporter.said("bad node for member set_translation")) << reporter.all();

    auto* t = static_cast<SnTransform*>(Def("T"));
    clock.now += 0.5;
    Tick();
    EXPECT_FLOAT_EQ(2.0f, t->translation.getValue().y);
    EXPECT_NEAR(2.0f, t->scale.getValue().x, 1e-4f);  // half way through its one second
    EXPECT_FLOAT_EQ(0.0f, Float("F", "visibilityRange"));
    EXPECT_EQ(2, player->getWorld()->updates.getNum());

    clock.now += 5;
    Tick();
    EXPECT_FLOAT_EQ(3.0f, t->scale.getValue().x);
    EXPECT_FLOAT_EQ(7.0f, Float("F", "visibilityRange"));
    EXPECT_EQ(0, player->getWorld()->updates.getNum());
    player->SetGlobalClock(nullptr);
}

TEST_F(ScriptWorld, AHandleRecordHolderOutlivingTheScriptNodeSeesNull)
{
    auto* script = new SnScript;
    script->AddRef();
    Ref<SnScriptHandle> holder(script->getHandle());
    EXPECT_EQ(holder.get(), script->getHandle());  // one record per node
    EXPECT_EQ(script, holder->getNode());
    EXPECT_EQ(2, holder->getCount());  // the node's count and the holder's
    script->Release();
    EXPECT_EQ(nullptr, holder->getNode());
    EXPECT_EQ(1, holder->getCount());
}

// Browser methods of the navigation, display and cache groups, each run in initialize; r holds
// the answer the case checks.
struct BrowserCase {
    const char* code;
    float expected;
    const char* message;  // a part of an expected message, or null for none at all
};

TEST_F(ScriptWorld, BrowserNavigationDisplayAndCacheMethods)
{
    const BrowserCase cases[] = {
        {"Browser.setGroundDetection(0); r = Browser.getGroundDetection();", 0, nullptr},
        {"Browser.setGravity(0); r = Browser.getGravity() + 2 * Browser.getCollisionDetection();",
         2, nullptr},
        {"Browser.setVisibilityLimit(5); Browser.setVisibilityLimit(-1);"
         " r = Browser.getVisibilityLimit();",
         5, nullptr},
        {"Browser.setVisibilityLimit(5); Browser.setVisibilityLimit(0);"
         " r = Browser.getVisibilityLimit();",
         0, nullptr},
        {"Browser.setAvatarHeight(2); r = Browser.getAvatarHeight();", 2, nullptr},
        {"Browser.setCollisionDistance(0.5); r = Browser.getCollisionDistance();", 0.5f, nullptr},
        {"Browser.setHeadlight(0); r = Browser.getHeadLight();", 0, nullptr},
        {"Browser.setViewpointAnimation(0); r = Browser.getViewpointAnimation();", 0, nullptr},
        {"Browser.setWalkSpeed(3); r = Browser.getWalkSpeed();", 3, nullptr},
        {"r = Browser.getWalkSpeed(1) == undefined;", 1,
         "Browser method getWalkSpeed was called with wrong number of parameters"},
        {"r = Browser.setViewpointByNode();", -1, nullptr},
        {"r = Browser.computeRayHit(new SFVec3f(0, 0, 100), new SFVec3f(0, 0, 90)) == null;", 1,
         nullptr},
        {"r = Browser.computeRayHit(new SFVec3f(0, 0, 10), new SFVec3f(0, 0, -10)).hitNormal.z;", 1,
         nullptr},
        {"r = Browser.computeRayHit(5, new SFVec3f(0, 0, 1)) == undefined;", 1, "bad argument"},
        {"Browser.setNavigationMode('FLY'); r = Browser.getNavigationMode() == 'fly';", 1, nullptr},
        {"r = Browser.getZFar() > Browser.getZNear();", 1, nullptr},
        {"r = Browser.screen2world(1) == undefined;", 1,
         "Browser method screen2world was called with wrong number of parameters"},
        {"Browser.setUiMode('simple'); r = Browser.getUiMode() == 'NONE';", 1, nullptr},
        {"Browser.setUiMode(4); r = 1;", 1, "UI Mode \")4\" not supported."},
        {"r = Browser.getUiMode(1) == undefined;", 1,
         "Browser.getUiMode(): Method does not expect parameters."},
        {"r = Browser.getHwnd() == undefined;", 1, "window identifier 'orvane' not supported."},
        {"r = Browser.renderToBitmap('x.png', 10, 10);", 0, nullptr},
        {"r = Browser.setResolution(1) == undefined;", 1, "Method setResolution must have 2"},
        {"r = Browser.getKeyState() == undefined;", 1,
         "Browser.getKeyState(): Wrong number of parameters."},
        {"r = Browser.GetKeyState(65) + Browser.isKeyPressed(65);", 0, nullptr},
        {"r = Browser.setCursor();", 0, "Bad number of arguments for setCursor()"},
        {"r = Browser.getCap('x') == undefined;", 1, "bad argument"},
        {"Browser.setSoundEnabled(0); r = Browser.getSoundEnabled();", 0, nullptr},
        {"r = Browser.setAntialiasingQualityLevel();", 0, "Expects 1 arguments"},
        {"r = Browser.debug_Block('x') == undefined;", 1,
         "Method debug_Block: argument is not a number."},
        {"r = Browser.setCookie('n', 'v');", 0, "Browser.setCookie() failed."},
        {"r = Browser.getCookie('n') == undefined;", 1, nullptr},
        {"r = Browser.getCookie() == undefined;", 1,
         "Browser.getCookie(): Wrong number of parameters."},
        {"r = Browser.cleanCache('http://example.com/never.wrl');", 0,
         "cleanCache for url:http://example.com/never.wrl"},
        {"r = Browser.getOption('noSuchOption') == '';", 1, nullptr},
        // The user's avatar file is missing, so the default avatar that ships with the program
        // stands in; without workers it arrives at once and shows.
        {"r = Browser.setThirdPersonView(1) + 2 * Browser.getThirdPersonView();", 3, nullptr},
        {"Browser.setThirdPersonView(1); Browser.showMyAvatar(0);"
         " r = Browser.getThirdPersonView();",
         0, nullptr},
        {"r = Browser.showMyAvatar() == undefined;", 1,
         "Browser method showMyAvatar was called with wrong number of parameters"},
        // A small box placed by a matrix across the world box's front face touches it; placed
        // far off, or wholly inside (no faces cross), it does not.
        {"var b = Browser.createVrmlFromString('Box { size 0.5 0.5 0.5 }')[0];"
         " var near = new VrmlMatrix(); near.setTransform(new SFVec3f(0, 0, 1));"
         " var far = new VrmlMatrix(); far.setTransform(new SFVec3f(0, 0, 50));"
         " r = (Browser.computeCollision(b, near) != null) + 2 * (Browser.computeCollision(b, far)"
         " == null) + 4 * (Browser.computeCollision(b) == null);",
         7, nullptr},
        // world2cam answers x right and y down while cam2world reads the camera's own axes, so
        // their round trip turns the point half a turn about the view axis (the z axis here);
        // the screen round trip comes back.
        {"var p = new SFVec3f(1, 2, -3); var w = Browser.cam2world(Browser.world2cam(p));"
         " r = Math.round(w.x * 100 + w.y * 10 - w.z);",
         -117, nullptr},
        {"var p = new SFVec3f(1, 2, -3); var w = Browser.screen2world(Browser.world2screen(p));"
         " r = Math.round(w.x * 100 + w.y * 10 - w.z);",
         123, nullptr},
        {"r = Browser.computeCollision() == undefined;", 1,
         "Browser method computeCollision was called with wrong number of parameters"},
    };
    reporter.verbose = true;
    for (const BrowserCase& c : cases) {
        SCOPED_TRACE(c.code);
        reporter.messages.clear();
        Load(std::string(R"(Shape { geometry Box { } }
DEF S Script { field SFFloat r -99 url "vrmlscript: function initialize() { )") +
             c.code + " }\" }\n");
        Tick();
        EXPECT_FLOAT_EQ(c.expected, Float("S", "r")) << reporter.all();
        if (c.message) {
            EXPECT_TRUE(reporter.said(c.message)) << reporter.all();
        }
    }
}

TEST_F(ScriptWorld, BrowserStepAvatarModeAndLoadingMethods)
{
    const BrowserCase cases[] = {
        {"Browser.setStepOverSize(0.4); r = Browser.getStepOverSize();", 0.4f, nullptr},
        {"Browser.setStepOverSize(0.4); Browser.setStepOverSize('x');"
         " r = Browser.getStepOverSize();",
         0.4f, nullptr},
        {"r = Browser.setStepOverSize() == undefined;", 1,
         "Browser method setStepOverSize was called with wrong number of parameters"},
        {"Browser.setStepFallAngle(0.5); r = Browser.getStepFallAngle();", 0.5f, nullptr},
        {"r = Browser.getCurrentSpeed();", 0, nullptr},
        {"r = Browser.disableNavigation_internal(1, 2) == undefined;", 1,
         "Browser method disableNavigation_internal was called with wrong number of parameters"},
        {"r = Browser.setMyAvatar() == undefined;", 1,
         "Browser method setMyAvatar was called with wrong number of parameters"},
        {"r = Browser.prefetch() == undefined;", 1,
         "Browser method prefetch was called with wrong number of parameters"},
        {"r = Browser.prefetch(new SFNode('Group { }'));", 0, nullptr},
        {"r = Browser.unloadTextures() == undefined;", 1,
         "Browser method unloadTextures was called with wrong number of parameters"},
        {"r = Browser.unloadTextures(1);", 0, nullptr},
        {"r = Browser.unloadUnusedProto() == undefined;", 1, nullptr},
        {"r = Browser.setUnloadMode(5) == undefined;", 1, nullptr},
        {"r = Browser.setBspMode(1) == undefined;", 1, nullptr},
    };
    reporter.verbose = true;
    for (const BrowserCase& c : cases) {
        SCOPED_TRACE(c.code);
        reporter.messages.clear();
        Load(std::string(R"(Shape { geometry Box { } }
DEF S Script { field SFFloat r -99 url "vrmlscript: function initialize() { )") +
             c.code + " }\" }\n");
        Tick();
        EXPECT_FLOAT_EQ(c.expected, Float("S", "r")) << reporter.all();
        if (c.message) {
            EXPECT_TRUE(reporter.said(c.message)) << reporter.all();
        }
    }
}

// The Browser methods that reach the host window, the window's cursor control, the CAD user
// interface and the world's names: the host here declines to quit, the player has neither a
// cursor control nor a CAD interface, and the window values agree with the Browser's fields.
TEST_F(ScriptWorld, BrowserHostWindowInterfaceAndSceneMethods)
{
    const BrowserCase cases[] = {
        {"r = Browser.quitPlayer();", 0, nullptr},
        {"r = Browser.setCadUIMode('EXPERT') + 2 * (Browser.getCadUIMode() == undefined);", 2,
         nullptr},
        {"Browser.hideCursor(); Browser.hideCursor(false); r = 1;", 1, nullptr},
        {"r = Browser.hideCursor(1, 2) == undefined;", 1,
         "Browser method hideCursor was called with wrong number of parameters"},
        {"r = Browser.getWindowAspect() == Browser.windowAspect;", 1, nullptr},
        {"r = Browser.getDbgId().length > 2;", 1, nullptr},
        {"r = Browser.getWorld().listAllNodes().length;", 1, nullptr},
        {"r = Browser.getWorld().getNode('S').q;", 7, nullptr},
    };
    reporter.verbose = true;
    for (const BrowserCase& c : cases) {
        SCOPED_TRACE(c.code);
        reporter.messages.clear();
        Load(std::string(R"(Shape { geometry Box { } }
DEF S Script { field SFFloat r -99 field SFFloat q 7 url "vrmlscript: function initialize() { )") +
             c.code + " }\" }\n");
        Tick();
        EXPECT_FLOAT_EQ(c.expected, Float("S", "r")) << reporter.all();
        if (c.message) {
            EXPECT_TRUE(reporter.said(c.message)) << reporter.all();
        }
    }
    EXPECT_EQ(1, host.quits);
}

// What these methods leave in the player: the avatar, the scripts' disable count, the stored
// modes and the unload request.
TEST_F(ScriptWorld, BrowserMethodsLeaveTheirValuesInThePlayer)
{
    Load(R"(DEF AV Transform { }
DEF S Script { field SFNode av USE AV url "vrmlscript: function initialize() {
    Browser.setMyAvatar(av); Browser.disableNavigation_internal();
    Browser.setBspMode(1); Browser.setBspLoadingMode(0); Browser.setRenderBeep(880, 5);
    Browser.setUnloadMode(7, 30); }" })");
    Tick();
    // Binding takes the node out of the world's names; the script's field still holds it.
    auto* av = dynamic_cast<SnSFNode*>(Def("S")->getField("av"));
    ASSERT_TRUE(av);
    EXPECT_EQ(av->getValue(), player->myAvatar.getValue());
    EXPECT_NE(nullptr, player->boundAvatar.getValue()) << "bound, in its wrappers";
    EXPECT_FALSE(player->avatarShown) << "hidden outside the third-person view";
    EXPECT_EQ(1, player->navigationDisabled[1]);
    EXPECT_FALSE(player->defaultNavigation->IsEnabled());
    EXPECT_EQ(1, player->bspMode);
    EXPECT_EQ(0, player->bspLoadingMode);
    EXPECT_EQ(880, player->renderBeepFrequency);
    EXPECT_EQ(5, player->renderBeepDuration);
    EXPECT_EQ(7, player->loads.inactiveInlinesLimit);
    EXPECT_FLOAT_EQ(30, player->loads.inlineUnloadAge);
    EXPECT_TRUE(player->loads.inlineUnloadPending);
    // A release without a request keeps the input off; the matching request brings it back.
    player->DisableNavigation(false, true);
    player->DisableNavigation(false, true);
    EXPECT_FALSE(player->defaultNavigation->IsEnabled());
    player->DisableNavigation(true, true);
    EXPECT_TRUE(player->defaultNavigation->IsEnabled());
}

// getCurrentTime reads the global clock, getTime the world's; a script read with the world
// keeps the world's URL as its base.
TEST_F(ScriptWorld, CurrentTimeIsTheGlobalClockAndInlineScriptsKnowTheirBase)
{
    class FixedClock : public GGlobalClock {
    public:
        double GetGlobalTime() override { return 5000.5; }
    } clock;
    player->SetGlobalClock(&clock);
    Load(R"(DEF S Script { field SFFloat r -99 field SFString base ""
    url "vrmlscript: function initialize() {
        r = Browser.getCurrentTime() == 5000.5; base = Browser.getBaseURL(); }" })");
    Tick();
    EXPECT_FLOAT_EQ(1, Float("S", "r")) << reporter.all();
    auto* base = Field<SnSFString>("S", "base");
    ASSERT_NE(nullptr, base);
    // The folder's name is random: finding it in the base shows the base is the world's.
    const std::string folderName = std::filesystem::path(folder.path).filename().string();
    EXPECT_NE(std::string::npos, std::string(base->getValue().getString()).find(folderName))
        << base->getValue().getString();
    player->SetGlobalClock(nullptr);
}

// print and trace write one console line each through the player's host window; a wrong count
// prints nothing and is reported.
TEST_F(ScriptWorld, PrintAndTraceReachTheConsole)
{
    Load(R"(DEF S Script { url "vrmlscript: function initialize() {
    print('a' + 1); trace(2.5); Browser.print('b'); print('x', 'y'); }" })");
    Tick();
    ASSERT_EQ(3u, host.printed.size()) << reporter.all();
    EXPECT_EQ("a1\n", host.printed[0]);
    EXPECT_EQ("2.5\n", host.printed[1]);
    EXPECT_EQ("b", host.printed[2]);
    EXPECT_TRUE(reporter.said("script error: function print with 2 arguments not defined in "
                              "function initialize()"))
        << reporter.all();
}

// Node methods, member rules and lookups: each world's Script leaves its answer in S.n.
TEST_F(ScriptWorldTable, NodeMethodsMembersAndLookups)
{
    auto world = [](const char* scene, const char* body) {
        return std::string(scene) +
            "\nDEF S Script { field SFFloat n 0 field SFNode t USE T directOutput TRUE\n"
            "  url \"vrmlscript: function initialize() { " +
            body + " }\" }";
    };
    const char* transform = "DEF T Transform { translation 1 2 3 children [ DEF Door Group { } "
                            "Shape { } ] }";
    struct Case {
        const char* name;
        std::string world;
        float expected;
        const char* message;
    };
    const Case cases[] = {
        {"getType names the node's type",
         world(transform, "if (t.getType() == 'Transform') n = 1;"), 1, nullptr},
        {"getName answers the DEF name", world(transform, "if (t.getName() == 'T') n = 1;"), 1,
         nullptr},
        {"getNumFields and getFieldInfo of the first entry",
         world(transform,
               "i = t.getFieldInfo(0); if (t.getNumFields() > 5 && i.length == 3 && "
               "i[2] == t.getFieldInfo(0)[2]) n = 1;"),
         1, nullptr},
        {"getFieldInfo out of range is undefined without a message",
         world(transform, "if (!t.getFieldInfo(-1) && !t.getFieldInfo(t.getNumFields())) n = 1;"),
         1, nullptr},
        {"hasField, hasEventIn and hasEventOut follow the access kinds",
         world(transform,
               "n = t.hasField('translation') + 2 * t.hasEventIn('addChildren') + 4 * "
               "t.hasEventOut('translation_changed') + 8 * t.hasEventIn('translation_changed');"),
         7, nullptr},
        {"getField reads a live vector",
         world(transform, "v = t.getField('translation'); v.x = 5; n = t.translation.x;"), 5,
         nullptr},
        {"setEventIn sets the field and answers the object",
         world(transform, "o = t.setEventIn('translation', new SFVec3f(7, 0, 0)); n = o.x;"), 7,
         nullptr},
        {"a missing name is a bad argument", world(transform, "t.getField(); n = 1;"), 1,
         "SFNode:Bad Argument for function getField"},
        {"getEventOut excludes plain fields",
         world(transform, "if (!t.getEventOut('addChildren')) n = 1;"), 1, nullptr},
        {"getMatrix holds the translation",
         world(transform, "m = t.getMatrix(); n = m[12] + m[13] + m[14];"), 6, nullptr},
        {"setMatrix moves a Transform and refuses a Group",
         world(transform,
               "m = new SFMatrix(); m.setTransform(new SFVec3f(4, 0, 0)); "
               "n = t.setMatrix(m) + t.getSubNodeById('@Door').setMatrix(m) + "
               "t.translation.x;"),
         5, nullptr},
        {"getBBox of a Box answers its two corners",
         world("DEF T Transform { children Shape { geometry Box { size 2 4 6 } } }",
               "b = t.getBBox(); n = b[1].y - b[0].y;"),
         4, nullptr},
        {"getBBox of an empty group answers false",
         world("DEF T Group { }", "if (t.getBBox() == 0) n = 1;"), 1, nullptr},
        {"copy makes a new node with the values",
         world(transform,
               "c = t.copy(); c.translation = new SFVec3f(9, 9, 9); "
               "n = c.translation.x + t.translation.x;"),
         10, nullptr},
        {"getSubNodeById follows index, DEF name and fails past the end",
         world(transform,
               "if (t.getSubNodeById('0').getName() == 'Door' && "
               "t.getSubNodeById('2') == null && t.getSubNodeById('0,0') == null && "
               "t.getSubNodeById('Door') == null) n = 1;"),
         1, nullptr},
        {"toVrmlString and toX3DString write the node",
         world(transform,
               "v = t.toVrmlString(); x = t.toX3DString(); "
               "if (v.indexOf('Transform') >= 0 && x.indexOf('<X3D') == 0 && "
               "x.indexOf('Immersive') > 0) n = 1;"),
         1, nullptr},
        {"an eventOut cannot be assigned",
         world("DEF T TimeSensor { }", "t.isActive = true; n = 1;"), 1,
         "Node TimeSensor has no eventIn isActive"},
        {"a field object of another type is a mismatch",
         world("DEF T Material { }", "t.diffuseColor = new SFVec3f(1, 0, 0); n = 1;"), 1,
         "type mismatch for member diffuseColor"},
        {"a missing member reports the node's type", world(transform, "x = t.nothing; n = 1;"), 1,
         "Node Transform has no eventOut nothing"},
        {"a member of a NULL node is undefined without a message",
         "DEF T Group { }\nDEF S Script { field SFFloat n 0 field SFNode e NULL\n"
         "  url \"vrmlscript: function initialize() { if (!e.x) n = 1; }\" }",
         1, nullptr},
        {"getNode and listAllNodes of the scene object",
         world(transform,
               "w = Browser.getWorld(); if (w.getNode('Door').getName() == 'Door' && "
               "w.listAllNodes().length == 3 && w.getNode('None').getType() == null) n = 1;"),
         1, nullptr},
        {"another scene method is reported", world(transform, "Browser.getWorld().nodes(); n = 1;"),
         1, "Bad method call on NameSpace object: nodes"},
    };
    for (const Case& c : cases) {
        const WorldCase w {c.name, c.world.c_str(), nullptr, "S", "n", c.expected, c.message};
        Run(w);
    }
}

namespace {

int Count(const MessageList& reporter, const std::string& part)
{
    int n = 0;
    for (const std::string& m : reporter.messages)
        n += m.find(part) != std::string::npos;
    return n;
}

const char* const kCut = "script cut short: a call ran for more than 0.2 seconds in";
const char* const kCutStop = "script stopped: its calls ran past their time";
const char* const kPostponed = "script postponed: the scripts of one frame ran for more than 0.4";

}  // namespace

// Five endless initialize functions hold the load for two shares, not five calls' worth: the
// first is cut short at its share, the others find the frame's time (nearly) spent and are
// postponed; none is stopped for one frame, and a short script among them still runs.
TEST_F(ScriptWorld, EndlessInitializeFunctionsShareOneFrameBudget)
{
    FrameBudget budget;
    std::string world;
    for (int i = 0; i < 5; i++)
        world += "Script { url \"vrmlscript: function initialize() { while (true) { } }\" }\n";
    world += "DEF T Script { field SFFloat n 0 url \"vrmlscript: function initialize() { n = 1; "
             "}\" }\n";
    Load(world);
    Tick();
    EXPECT_EQ(1, Count(reporter, kCut)) << reporter.all();
    EXPECT_EQ(4, Count(reporter, kPostponed)) << reporter.all();
    EXPECT_EQ(0, Count(reporter, "script stopped")) << reporter.all();
    EXPECT_FLOAT_EQ(1.0f, Float("T", "n"));
}

// A handler of 30,000 steps that runs after two endless ones spent the frame's time is cut short
// with a warning, said once, but keeps its events; the endless ones, cut in one frame only, are
// not stopped yet (the second, postponed, does not count at all).
TEST_F(ScriptWorld, AHandlerAfterTheFrameIsSpentIsPostponedNotStopped)
{
    FrameBudget budget;
    Load(R"(DEF R Script { eventIn SFFloat a url "vrmlscript: function a(v) { while (true) { } }" }
DEF Q Script { eventIn SFFloat a url "vrmlscript: function a(v) { while (true) { } }" }
DEF H Script { eventIn SFFloat a field SFFloat n 0 field SFFloat done 0
  url "vrmlscript: function a(v) { n = n + 1; var i = 0; while (i < 30000) { i++; } done++; }" }
)");
    {
        VsRunGuard::FrameScope frame;
        Send("R", "a", 1);
        Send("Q", "a", 1);
        Send("H", "a", 1);
        Send("H", "a", 1);
    }
    EXPECT_FLOAT_EQ(0.0f, Float("H", "done"));
    {
        VsRunGuard::FrameScope frame;
        Send("H", "a", 1);
    }
    EXPECT_FLOAT_EQ(3.0f, Float("H", "n"));
    EXPECT_FLOAT_EQ(1.0f, Float("H", "done"));
    EXPECT_EQ(SnScript::scriptInitialized, static_cast<SnScript*>(Def("H"))->getScriptState());
    EXPECT_EQ(SnScript::scriptInitialized, static_cast<SnScript*>(Def("R"))->getScriptState());
    EXPECT_EQ(1, Count(reporter, kCut)) << reporter.all();
    EXPECT_EQ(2, Count(reporter, kPostponed)) << reporter.all();
    EXPECT_EQ(0, Count(reporter, "script stopped")) << reporter.all();
}

// A handler that stays within its call's limit but runs past its share of a frame is cut short
// in each of its frames, whatever other scripts' frames lie between, and stopped at the third
// with one message; one that fits its share runs every time.
TEST_F(ScriptWorld, AHandlerPastItsShareIsStoppedAfterThreeFramesAndTheShareRenews)
{
    FrameBudget budget;
    // About 0.3 s and 0.15 s of the stepping clock: 30 and 15 clock checks.
    Load(R"(DEF S Script { eventIn SFFloat a field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; var i = 0; while (i < 600000) { i++; } }" }
DEF T Script { eventIn SFFloat a field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; var i = 0; while (i < 300000) { i++; } }" }
)");
    // Each event in a frame of its own, as a tick's time sensors would send it.
    for (int i = 0; i < 4; i++)
        for (const char* name : {"S", "T"}) {
            VsRunGuard::FrameScope frame;
            Send(name, "a", 1);
        }
    EXPECT_FLOAT_EQ(3.0f, Float("S", "n"));
    EXPECT_FLOAT_EQ(4.0f, Float("T", "n"));
    EXPECT_EQ(1, Count(reporter, kCut)) << reporter.all();
    EXPECT_EQ(1, Count(reporter, kCutStop)) << reporter.all();
    EXPECT_EQ(2u, reporter.messages.size()) << reporter.all();
    EXPECT_EQ(SnScript::scriptStopped, static_cast<SnScript*>(Def("S"))->getScriptState());
}

// Calls judged by their own run time, with the default limits (a share of 2 s a frame) on a
// clock of 0.1 s a read. A script A and a script B get, in every frame, calls of a given length
// in order (-1: endless); the endless script is stopped at its third frame, in a few seconds,
// while every finite call completes, however long the calls before it in the frame ran.
TEST_F(ScriptWorld, AnEndlessScriptIsStoppedWithinAFewFramesWhileSlowCallsComplete)
{
    const double second = 200000;  // loop steps to a simulated second
    struct Call {
        const char* script;
        double seconds;
    };
    const struct Case {
        const char* name;
        std::vector<Call> frame;
        int stoppedAfter;  // frames until A is stopped (0: never)
        int bCalls;        // calls of B per frame
    } cases[] = {
        {"an endless script before a slow one", {{"A", -1}, {"B", 1.2}}, 3, 1},
        {"an endless script after a slow one", {{"B", 1.2}, {"A", -1}}, 3, 1},
        {"two slow calls in a frame", {{"B", 1.2}, {"B", 1.2}}, 0, 2},
        {"a long call and a short one", {{"B", 1.9}, {"B", 0.1}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBudget budget(10, 2, 0.1);
        reporter.messages.clear();
        Load(R"(DEF A Script { eventIn SFFloat a field SFFloat done 0
  url "vrmlscript: function a(v) { var i = 0; while (v < 0 || i < v) { i++; } done++; }" }
DEF B Script { eventIn SFFloat a field SFFloat done 0
  url "vrmlscript: function a(v) { var i = 0; while (v < 0 || i < v) { i++; } done++; }" }
)");
        const auto* a = static_cast<SnScript*>(Def("A"));
        const double start = clockNow;
        const int frames = 6;
        int stoppedAfter = 0;
        double stoppedAt = 0;
        for (int f = 1; f <= frames; f++) {
            VsRunGuard::FrameScope frame;
            for (const Call& call : c.frame)
                Send(call.script, "a", float(call.seconds < 0 ? -1 : call.seconds * second));
            if (!stoppedAfter && a->getScriptState() == SnScript::scriptStopped) {
                stoppedAfter = f;
                stoppedAt = clockNow - start;
            }
        }
        EXPECT_EQ(c.stoppedAfter, stoppedAfter);
        if (c.stoppedAfter) {
            // Three frames of a share and a slow call each, with the clock reads between.
            EXPECT_LT(stoppedAt, 12) << reporter.all();
            EXPECT_EQ(1, Count(reporter, "script stopped")) << reporter.all();
            EXPECT_EQ(2u, reporter.messages.size()) << reporter.all();
        } else {
            EXPECT_TRUE(reporter.messages.empty()) << reporter.all();
        }
        EXPECT_FLOAT_EQ(float(frames * c.bCalls), Float("B", "done")) << reporter.all();
    }
}

// The same through the player: a clock feeds an endless script and a slow one every tick. Each
// tick is one frame; the endless script is stopped at the third, and the ticks after it last no
// longer than the slow call.
TEST_F(ScriptWorld, AnEndlessScriptFedByAClockIsStoppedAtItsThirdTick)
{
    FrameBudget budget(10, 2, 0.1);
    Load(R"(DEF C TimeSensor { loop TRUE }
DEF E Script { eventIn SFTime a url "vrmlscript: function a(v) { while (true) { } }" }
DEF S Script { eventIn SFTime a field SFFloat done 0
  url "vrmlscript: function a(v) { var i = 0; while (i < 240000) { i++; } done++; }" }
ROUTE C.time TO E.a
ROUTE C.time TO S.a
)");
    const auto* endless = static_cast<SnScript*>(Def("E"));
    const float before = Float("S", "done");  // the clock may have run while the world loaded
    int ticks = 0;
    for (; ticks < 6; ticks++) {
        Tick();
        if (endless->getScriptState() == SnScript::scriptStopped)
            break;
    }
    EXPECT_EQ(2, ticks) << reporter.all();  // stopped in the third
    const double start = clockNow;
    Tick();
    EXPECT_LT(clockNow - start, 2) << "a tick runs the slow call alone";
    EXPECT_FLOAT_EQ(before + float(ticks + 2), Float("S", "done")) << reporter.all();
    EXPECT_EQ(1, Count(reporter, "script stopped")) << reporter.all();
}

// A runaway beside calls of the same script that complete, fed by a clock every tick: whatever
// its other functions complete in between, it is stopped within a few shares of its cuts, with
// one message, and its other functions stop with it; a steady script beside it runs every tick.
TEST_F(ScriptWorld, ARunawayIsStoppedWhateverCallsOfItsScriptComplete)
{
    const struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"an endless eventsProcessed after a fast handler",
         R"(DEF E Script { eventIn SFTime a field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; } function eventsProcessed() { while (true) { } }" }
ROUTE C.time TO E.a)"},
        {"an endless tick beside a fast frac handler",
         R"(DEF E Script { eventIn SFTime tick eventIn SFFloat frac field SFFloat n 0
  url "vrmlscript: function tick(v) { while (true) { } } function frac(v) { n = n + 1; }" }
ROUTE C.time TO E.tick
ROUTE C.fraction_changed TO E.frac)"},
        {"a handler endless every second call",
         R"(DEF E Script { eventIn SFTime a field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; if (n % 2 == 0) { while (true) { } } }" }
ROUTE C.time TO E.a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBudget budget(10, 2, 0.1);
        reporter.messages.clear();
        Load(std::string(R"(DEF C TimeSensor { loop TRUE }
DEF S Script { eventIn SFTime a field SFFloat done 0
  url "vrmlscript: function a(v) { done++; }" }
ROUTE C.time TO S.a
)") + c.script);
        const auto* endless = static_cast<SnScript*>(Def("E"));
        const double start = clockNow;
        int ticks = 0;
        while (ticks < 12 && endless->getScriptState() != SnScript::scriptStopped) {
            Tick();
            ticks++;
        }
        ASSERT_EQ(SnScript::scriptStopped, endless->getScriptState()) << reporter.all();
        // Three shares cut, and the short calls between them (two clock reads each, 0.1 s a read).
        EXPECT_LT(clockNow - start, 10) << ticks << " ticks";
        const float n = Float("E", "n"), done = Float("S", "done");
        for (int i = 0; i < 3; i++)
            Tick();
        EXPECT_FLOAT_EQ(n, Float("E", "n")) << "its other functions stopped with it";
        EXPECT_FLOAT_EQ(done + 3, Float("S", "done"));
        EXPECT_EQ(1, Count(reporter, kCutStop)) << reporter.all();
        EXPECT_EQ(1, Count(reporter, "script cut short")) << reporter.all();
        EXPECT_EQ(2u, reporter.messages.size()) << reporter.all();
    }
}

// A cut is forgotten once its script has gone some seconds without another: an endless call in
// frames far apart (a script cut once a day) is cut short each time and never stopped, while
// the same frames close together stop it at the third.
TEST_F(ScriptWorld, CutsFarApartNeverStopAScript)
{
    const struct Case {
        double pause;  // seconds of the budget clock between two frames
        bool stopped;
    } cases[] = {{20, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        FrameBudget budget(10, 2, 0.1);
        reporter.messages.clear();
        Load(R"(DEF R Script { eventIn SFFloat a field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; while (v < 0) { } }" })");
        for (int i = 0; i < 6; i++) {
            {
                VsRunGuard::FrameScope frame;
                Send("R", "a", -1);
                Send("R", "a", 1);  // completes, which never clears the cuts
            }
            clockNow += c.pause;
        }
        const auto* script = static_cast<SnScript*>(Def("R"));
        EXPECT_EQ(c.stopped, script->getScriptState() == SnScript::scriptStopped);
        EXPECT_FLOAT_EQ(c.stopped ? 5.0f : 12.0f, Float("R", "n"));
        EXPECT_EQ(1, Count(reporter, "script cut short")) << reporter.all();
        EXPECT_EQ(c.stopped ? 1 : 0, Count(reporter, kCutStop)) << reporter.all();
    }
}

namespace {
// A host whose console is slow: each printed line takes seconds of the budget clock.
class SlowConsoleHost : public HostWindowDouble {
public:
    void Print(const char* text) override
    {
        clockNow += seconds;
        HostWindowDouble::Print(text);
    }
    double seconds = 0;
};
}  // namespace

// The time a script's call spends in the host's services is the script's: a short handler whose
// Browser call takes more than its share is cut short there, and stopped at its third frame; one
// whose Browser call fits runs every time.
TEST_F(ScriptWorld, TimeInTheHostsServicesCountsAgainstTheCallingScript)
{
    for (const double seconds : {3.0, 0.5}) {
        SCOPED_TRACE(seconds);
        FrameBudget budget(10, 2, 0.1);
        SlowConsoleHost slow;
        slow.reporter = &reporter;
        player->SetHostWindow(&slow);
        reporter.messages.clear();
        Load(R"(DEF P Script { eventIn SFFloat a field SFFloat n 0 field SFFloat after 0
  url "vrmlscript: function a(v) { n = n + 1; Browser.print('line'); after = after + 1; }" })");
        slow.seconds = seconds;
        for (int i = 0; i < 5; i++) {
            VsRunGuard::FrameScope frame;
            Send("P", "a", 1);
        }
        const bool slowHost = seconds > 2;
        const auto* script = static_cast<SnScript*>(Def("P"));
        EXPECT_EQ(slowHost, script->getScriptState() == SnScript::scriptStopped);
        EXPECT_FLOAT_EQ(slowHost ? 3.0f : 5.0f, Float("P", "n"));
        // A cut call ends where the service returns.
        EXPECT_FLOAT_EQ(slowHost ? 0.0f : 5.0f, Float("P", "after"));
        EXPECT_EQ(slowHost ? 1 : 0, Count(reporter, kCutStop)) << reporter.all();
        player->SetHostWindow(&host);
    }
}

// Six endless initialize functions cost every road that reads a world the same: the reading by
// URL (the probe's), by a fetched file (the window's) and by a path; each within one frame's two
// shares, with the same guard messages.
TEST_F(ScriptWorld, EveryRoadThatReadsAWorldGivesItsScriptsOneFrameBudget)
{
    std::string world = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 6; i++)
        world += "Script { url \"vrmlscript: function initialize() { while (true) { } }\" }\n";
    const std::string path = folder / "six.wrl";
    WriteFile(path, world);
    const std::function<int()> roads[] = {
        [&] { return player->LoadUrl(path.c_str()); },
        [&] {
            Ref<GFile> file = new GFile;
            const int fetched = FetchWorld(file.get(), path.c_str(), &reporter);
            return fetched < 0 ? fetched : player->ReadModel(file.get());
        },
        [&] {
            return player->ReadModel(path.c_str(), GetFileType(path.c_str(), nullptr), nullptr);
        },
    };
    double firstCost = -1;
    std::vector<std::string> firstMessages;
    for (const auto& road : roads) {
        FrameBudget budget(10, 2, 0.1);
        reporter.messages.clear();
        const double start = clockNow;
        ASSERT_GE(road(), 0) << reporter.all();
        const double cost = clockNow - start;
        // Two shares, and a few clock reads for each call that finds them spent.
        EXPECT_LT(cost, 6) << reporter.all();
        EXPECT_EQ(1, Count(reporter, "script cut short")) << reporter.all();
        EXPECT_EQ(0, Count(reporter, "script stopped")) << reporter.all();
        if (firstCost < 0) {
            firstCost = cost;
            firstMessages = reporter.messages;
            continue;
        }
        EXPECT_NEAR(firstCost, cost, 0.25);
        EXPECT_EQ(firstMessages, reporter.messages);
    }
}

// A text doubled until it is too long: the call ends at the first refusal with one message, and
// the script still gets its next event.
TEST_F(ScriptWorld, ATextTooLongEndsTheCallWithOneMessage)
{
    Load(R"(DEF S Script { eventIn SFFloat a field SFFloat n 0
  url "vrmlscript: function a(v) { n = n + 1; var s = 'x'; while (true) { s += s; } }" }
)");
    Send("S", "a", 1);
    Send("S", "a", 1);
    EXPECT_FLOAT_EQ(2.0f, Float("S", "n"));
    EXPECT_EQ(2, Count(reporter, "text too long")) << reporter.all();
    EXPECT_EQ(2u, reporter.messages.size()) << reporter.all();
}
