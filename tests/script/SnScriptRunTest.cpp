// Scripts running in a player's world: initialize, events with value and time, eventOuts through
// routes, eventsProcessed once per tick, SFNode field access, calls between scripts, url
// changes, and scripts that fail or never end.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nodes/grouping/SnTransform.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "resources/GFile.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnSFNumber.h"
#include "script/SnScript.h"
#include "script/VsRunGuard.h"
#include "support/HostWindowDouble.h"

namespace {

class RunReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        messages.push_back(text ? text : "");
        return 0;
    }
    int Warning1(const char* text) override { return Error1(text); }
    int Status1(const char*) override { return 0; }
    bool said(const std::string& part) const
    {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string& m : messages)
            s += m + "\n";
        return s;
    }
    std::vector<std::string> messages;
};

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
    RunReporter reporter;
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
         nullptr, "S", "n", 3, nullptr},  // quiet: the world reads
        {"a script that does not compile leaves the world running",
         R"(DEF S Script { field SFFloat n 4 url "vrmlscript: function initialize( {" }
DEF F Fog { visibilityRange 9 })",
         nullptr, "S", "n", 4, "Can't load Script node URL in"},
    };
    for (const WorldCase& c : cases)
        Run(c);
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
)");
    VsRunGuard::setTimeLimit(limit);
    EXPECT_TRUE(reporter.said("script stopped")) << reporter.all();
    Send("S", "a", 5);
    EXPECT_FLOAT_EQ(5.0f, Float("S", "n")) << reporter.all();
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
