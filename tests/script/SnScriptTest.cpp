// The Script node: its field table, its interface read from classic text and from X3D XML, and
// what PROTOs and copies need of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnTextParser.h"
#include "script/SnScript.h"

namespace {

// SetUp runs once before the first test and TearDown once after the last, so the tests share one
// set of factories. World and the factory test go through SnDB::OrvaneNodeFactory, which relies on
// this having run.
class Factories : public ::testing::Environment {
public:
    void SetUp() override { SnDB::createFactories(); }
    void TearDown() override { SnDB::deleteFactories(); }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The constant
// exists to make the registration run during static initialization, ahead of the tests.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new Factories);

// Warnings land in the same list as errors, in the order they arrive. A test that expects the list
// to be empty therefore also fails on a mere warning.
class Reporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.emplace_back(text);
        return 0;
    }
    int Warning1(const char* text) override { return Error1(text); }
    // Looks for the part inside one entry at a time, so wording spread over two reported messages
    // is not found. An empty list gives false.
    bool said(const std::string& part) const
    {
        for (const std::string& e : errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Joins the messages one per line, for the failure output of the tests.
    std::string all() const
    {
        std::string s;
        for (const std::string& e : errors)
            s += e + "\n";
        return s;
    }
    std::vector<std::string> errors;
};

// A world read from classic text or X3D XML through the program's node factories.
struct World {
    // Reads the whole text during construction, so a test can inspect the scene, the messages and
    // ok straight away. A failed read does not throw: ok stays false and the messages are kept.
    World(const std::string& text, bool xml) : scene(new SnScene)
    {
        if (xml) {
            SnXMLSAXParser parser;
            parser.reporter = &reporter;
            parser.nodeFactory = SnDB::OrvaneNodeFactory;
            // LoadString signals success with 0, whereas the classic read below signals it with
            // true.
            ok = parser.LoadString(text.data(), text.size(), scene) == 0;
        } else {
            SnTextParser parser;
            parser.reporter = &reporter;
            parser.scene = scene;
            parser.nodeFactory = SnDB::OrvaneNodeFactory;
            parser.setString(text.c_str(), true);
            // The header check comes first, and when it fails the && leaves the body unread.
            ok = parser.checkHeader() && scene->read(&parser);
        }
    }
    SnScript* script(const char* name) const
    {
        // The cast turns a node of another class into null, so callers can use this to test for a
        // Script as well as to fetch one. The pointer carries no reference of its own; the scene
        // has to stay alive while it is used.
        return dynamic_cast<SnScript*>(scene->getNode(GName(name)));
    }

    Reporter reporter;
    Ref<SnScene> scene;
    bool ok = false;
};

std::string text(SnField* field)
{
    GString s;
    if (field)
        field->get(s);
    return s.getString();
}

}  // namespace

TEST(SnScript, FieldTableThroughTheFactory)
{
    SnNode* node = SnDB::OrvaneNodeFactory->createInstance(GName("Script"));
    ASSERT_NE(node, nullptr);
    // Takes a reference for the length of the test, given back by the Release at the end. The
    // script pointer below is the same node and adds no reference.
    node->AddRef();
    auto* script = dynamic_cast<SnScript*>(node);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetType(), "Script");
    // The rows stand in table order, because the loop compares row i with entry i. A new built-in
    // field or a changed order in SnScript needs the same change here, and in the tests that count
    // from index 3.
    struct Row {
        const char* name;
        SnFieldType kind;
        const char* type;
        const char* value;
    } rows[] = {
        {"url", SnFieldKindExposedField, "MFString", "[]"},
        {"directOutput", SnFieldKindField, "SFBool", "FALSE"},
        {"mustEvaluate", SnFieldKindField, "SFBool", "FALSE"},
    };
    SnFieldData* fd = script->getFieldData();
    ASSERT_EQ(fd->getNumFields(), 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(rows[i].name);
        const SnFieldEntry* e = fd->getEntry(i);
        EXPECT_EQ(e->name, GName(rows[i].name));
        EXPECT_EQ(e->kind, rows[i].kind);
        EXPECT_STREQ(e->getType(), rows[i].type);
        EXPECT_EQ(e->flags, 0);
        // Lookup by index and by name must lead to the same field object, not just to equal
        // values.
        EXPECT_EQ(script->getField(i), script->getField(rows[i].name));
        EXPECT_EQ(text(script->getField(i)), rows[i].value);
    }
    EXPECT_NE(fd, SnScript::fieldData);  // each node has a table of its own
    // Valid indices are 0 to 2; the first one past the end must give null.
    EXPECT_EQ(script->getField(3), nullptr);
    node->Release();
}

TEST(SnScript, InterfaceFromClassicTextAndXml)
{
    // Both texts describe the same world, so one set of checks serves both. The access types pair
    // up as field with initializeOnly, eventIn with inputOnly, eventOut with outputOnly and
    // exposedField with inputOutput. Here url and directOutput surround the interface fields,
    // which must not disturb the numbering of the latter.
    const char* classic = "#VRML V2.0 utf8\n"
                          "DEF S Script {\n"
                          "  url \"vrmlscript: function go(v) { done = true; }\"\n"
                          "  field SFFloat a 2.5\n"
                          "  eventIn SFTime go\n"
                          "  eventOut SFBool done\n"
                          "  field MFNode kids [ DEF K Script {} USE K ]\n"
                          "  exposedField SFString label \"x & <y> \\\"z\\\" 'w'\"\n"
                          "  directOutput TRUE\n"
                          "}\n"
                          "DEF R Script { eventIn SFBool set_flag }\n"
                          "ROUTE S.done TO R.set_flag\n";
    // The code arrives as CDATA content instead of a url attribute, yet has to end up as the
    // single url entry. The label is written with entities and must read back as the same string
    // as the escaped classic one.
    const char* xml =
        "<X3D><Scene>\n"
        "<Script DEF='S' directOutput='true'>\n"
        " <field name='a' type='SFFloat' accessType='initializeOnly' value='2.5'/>\n"
        " <field name='go' type='SFTime' accessType='inputOnly'/>\n"
        " <field name='done' type='SFBool' accessType='outputOnly'/>\n"
        " <field name='kids' type='MFNode' accessType='initializeOnly'>"
        "<Script DEF='K'/><Script USE='K'/></field>\n"
        " <field name='label' type='SFString' accessType='inputOutput'"
        " value='x &amp; &lt;y&gt; &quot;z&quot; &apos;w&apos;'/>\n"
        "<![CDATA[vrmlscript: function go(v) { done = true; }]]></Script>\n"
        "<Script DEF='R'><field name='set_flag' type='SFBool' accessType='inputOnly'/></Script>\n"
        "<ROUTE fromNode='S' fromField='done' toNode='R' toField='set_flag'/>\n"
        "</Scene></X3D>\n";
    for (bool isXml : {false, true}) {
        SCOPED_TRACE(isXml ? "X3D XML" : "classic");
        World w(isXml ? xml : classic, isXml);
        EXPECT_TRUE(w.ok);
        EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
        SnScript* s = w.script("S");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->url.getNum(), 1);
        EXPECT_STREQ(s->url[0].getString(), "vrmlscript: function go(v) { done = true; }");
        EXPECT_TRUE(s->directOutput.getValue());
        SnFieldData* fd = s->getFieldData();
        // Three built-in fields plus five from the interface. The interface follows in order of
        // declaration, so "a" is entry 3 and "label" is entry 7, which is what 3 + i relies on
        // below.
        ASSERT_EQ(fd->getNumFields(), 8);
        const char* names[] = {"a", "go", "done", "kids", "label"};
        const SnFieldType kinds[] = {SnFieldKindField, SnFieldKindEventIn, SnFieldKindEventOut,
                                     SnFieldKindField, SnFieldKindExposedField};
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(fd->getEntry(3 + i)->name, GName(names[i]));
            EXPECT_EQ(fd->getEntry(3 + i)->kind, kinds[i]);
            ASSERT_NE(s->getField(3 + i), nullptr) << names[i];  // events get objects too
            EXPECT_EQ(s->getField(3 + i), s->getField(names[i]));
            EXPECT_EQ(s->getField(3 + i)->getOwner(), s);
        }
        EXPECT_EQ(text(s->getField("a")), "2.5");
        EXPECT_FALSE(s->getField("a")->isDefaultValue());  // read values are written back
        // An eventIn has no value in the text, so its object still counts as default, unlike "a".
        EXPECT_TRUE(s->getField("go")->isDefaultValue());
        EXPECT_EQ(text(s->getField("label")), "x & <y> \"z\" 'w'");
        auto* kids = static_cast<SnMFNode*>(s->getField("kids"));
        // DEF K and USE K give two entries that are one shared node, not a node and its copy.
        ASSERT_EQ(kids->getNum(), 2);
        EXPECT_EQ(kids->get1(0), w.script("K"));
        EXPECT_EQ(kids->get1(1), w.script("K"));
        EXPECT_EQ(SnScript::fieldData->getNumFields(), 3);  // the class table stays as it was

        // Routes reach the interface events.
        SnScript* r = w.script("R");
        ASSERT_NE(r, nullptr);
        // No frame or tick runs between this call and the check, so the route has to deliver the
        // value within setValue itself.
        static_cast<SnSFBool*>(s->getField("done"))->setValue(true);
        EXPECT_EQ(text(r->getField("set_flag")), "TRUE");
    }
}

TEST(SnScript, BadInterfaceIsReported)
{
    // The first field is valid, so the message has to single out the second by both its type and
    // its name.
    World w("#VRML V2.0 utf8\nDEF S Script { field SFFloat a 1 field SFFoo b }\n", false);
    // One message per line: the first says what went wrong.
    EXPECT_TRUE(w.reporter.said("Unknown field type \"SFFoo\" for \"b\"")) << w.reporter.all();
}

TEST(SnScript, AnUnfinishedInterfaceNamesTheScript)
{
    // Cut off inside the body: nothing else said what went wrong.
    World w("#VRML V2.0 utf8\nDEF S Script { field SFFloat a 1\n", false);
    // The text ends after a complete field but before the closing brace, so the message can point
    // only to the node, by its DEF name.
    EXPECT_TRUE(w.reporter.said("Bad interface specification for Script S")) << w.reporter.all();
}

TEST(SnScript, InlineCodeThatDoesNotCompileIsReportedWhileTheWorldIsRead)
{
    World w("#VRML V2.0 utf8\n"
            "DEF S Script {\n"
            "  field SFFloat n 0\n"
            "  url [ \"vrmlscript:\n"
            "function initialize() {\n"
            "  var x = ;\n"
            "}\" \"javascript: function initialize() { n = 1; }\" ]\n"
            "}\n",
            false);
    // The line within the code, and where the url was read.
    EXPECT_TRUE(w.reporter.said("Script node S: parse error: line 3 ")) << w.reporter.all();
    EXPECT_TRUE(w.reporter.said(":  4)")) << w.reporter.all();
    SnScript* s = w.script("S");
    // Reading the world is enough to reach this state; the test makes no Load call. A broken entry
    // is reported and passed over, not fatal to the script.
    ASSERT_NE(s, nullptr);
    // The next entry compiled.
    EXPECT_EQ(SnScript::scriptParsed, s->getScriptState());
    GString location;
    ASSERT_TRUE(s->getScriptLocation(location));
    EXPECT_STREQ(":  4", location.getString());
}

TEST(SnScript, InlineCodeMayFollowBlanks)
{
    // X3D XML keeps a CDATA section as written, the line break after its opening too.
    World w("<X3D><Scene><Script DEF='S'>"
            "<field name='n' type='SFFloat' accessType='initializeOnly' value='0'/><![CDATA[\n"
            "  \tecmascript:\nfunction initialize() { n = 1; }\n]]></Script></Scene></X3D>\n",
            true);
    SnScript* s = w.script("S");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->url.getNum(), 1);
    // Shows that the parser left the leading line break in place, so skipping the blanks before
    // "ecmascript:" is up to the script.
    EXPECT_EQ(s->url[0].getString()[0], '\n');
    // Here 1 means that an entry was loaded.
    EXPECT_EQ(s->Load(nullptr), 1) << w.reporter.all();
    EXPECT_EQ(SnScript::scriptParsed, s->getScriptState());
}

TEST(SnScript, AProgramSharedWithACopyKeepsItsLocation)
{
    World w("#VRML V2.0 utf8\nDEF S Script { url \"vrmlscript: function f() { }\" }\n", false);
    SnScript* s = w.script("S");
    ASSERT_NE(s, nullptr);
    // A fresh instance has no program yet, so it has no location to give until InitializeFromOther
    // has run. The Ref keeps it alive independently of the scene.
    Ref<SnScript> copy(static_cast<SnScript*>(s->newInstance()));
    ASSERT_TRUE(copy);
    GString location;
    EXPECT_FALSE(copy->getScriptLocation(location));
    copy->InitializeFromOther(s);
    // The copy is in the parsed state right after InitializeFromOther, without a Load of its own.
    ASSERT_EQ(SnScript::scriptParsed, copy->getScriptState());
    // The program's copy of the location outlives the node it was compiled for.
    w.scene = nullptr;
    ASSERT_TRUE(copy->getScriptLocation(location));
    EXPECT_STREQ(":  2", location.getString());
}

TEST(SnScript, CopiesKeepTheirOwnInterfaceValues)
{
    World w("#VRML V2.0 utf8\nDEF S Script { field SFFloat a 2.5 eventIn SFBool go }\n", false);
    SnScript* s = w.script("S");
    ASSERT_NE(s, nullptr);
    SnNode* copy = s->copy(nullptr);
    ASSERT_NE(copy, nullptr);
    copy->AddRef();
    // Three built-in fields plus "a" and "go", so "go" is entry 4, as in the original.
    ASSERT_EQ(copy->getFieldData()->getNumFields(), 5);
    // Separate field objects with equal values: a later write to one node must not show up in the
    // other.
    EXPECT_NE(copy->getField("a"), s->getField("a"));
    EXPECT_EQ(text(copy->getField("a")), "2.5");
    EXPECT_EQ(copy->getFieldData()->getEntry(4)->kind, SnFieldKindEventIn);
    copy->Release();
}

TEST(SnScript, ScriptsInsidePrototypesAreLinkedAndCopiedPerInstance)
{
    // P is declared but not instantiated. The test looks at the Script in the body of the
    // declaration, where the links and the copy flag must already be in place.
    const char* classic = "#VRML V2.0 utf8\n"
                          "PROTO P [ field SFFloat speed 1 eventOut SFBool ready ] {\n"
                          "  Script { field SFFloat s IS speed eventOut SFBool ready IS ready }\n"
                          "}\n";
    // The fields "speed" and "s" leave out accessType, and the read must still report nothing.
    const char* xml = "<X3D><Scene><ProtoDeclare name='P'><ProtoInterface>"
                      "<field name='speed' type='SFFloat' value='1'/>"
                      "<field name='ready' type='SFBool' accessType='outputOnly'/></ProtoInterface>"
                      "<ProtoBody><Script><field name='s' type='SFFloat'/>"
                      "<field name='ready' type='SFBool' accessType='outputOnly'/>"
                      "<IS><connect nodeField='s' protoField='speed'/><connect nodeField='ready' "
                      "protoField='ready'/>"
                      "</IS></Script></ProtoBody></ProtoDeclare></Scene></X3D>";
    for (bool isXml : {false, true}) {
        SCOPED_TRACE(isXml ? "X3D XML" : "classic");
        World w(isXml ? xml : classic, isXml);
        EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
        ASSERT_EQ(w.scene->getProtos().getNum(), 1);
        auto* proto = static_cast<SnProto*>(w.scene->getProtos().get1(0));
        auto* body = dynamic_cast<SnScript*>(proto->getFirstNode());
        ASSERT_NE(body, nullptr);
        // This flag stands for the per-instance part of the test: it marks the body node as one to
        // be copied when P is instantiated.
        EXPECT_TRUE(body->getFlags() & SnNode::copyOnInstance);
        // The link sits on the field (XML connect) or on the node (classic IS); either way there.
        ASSERT_NE(body->getField("s"), nullptr);
        EXPECT_TRUE(body->getConnections() || body->getField("s")->getConnections());
    }
}

TEST(SnScript, CorpusWorldsWithScriptsRead)
{
    const std::filesystem::path corpus =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
    // The corpus is optional, so a missing directory skips the test instead of failing it.
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no shared corpus at " << corpus;
    // Both counters must end above zero; otherwise a corpus without suitable files would let the
    // test pass without checking anything.
    int worlds = 0, scripts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".wrl" && extension != ".x3d")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        // A plain text search that saves parsing files without scripts. The word may also stand in
        // a comment, so a counted world need not contain a Script node.
        if (content.find("Script") == std::string::npos)
            continue;
        SCOPED_TRACE(entry.path().string());
        ++worlds;
        World w(content, extension == ".x3d");
        // Other messages, and a read that fails, are tolerated here. What counts is that the
        // Script class is known to the factory.
        EXPECT_FALSE(w.reporter.said("Unknown node class 'Script'")) << w.reporter.all();
        // The named Scripts are Script nodes with their interface after their own three fields.
        // (Only in XML worlds: after a classic read, names of nodes dropped with a failed parent
        // are left behind in the scope.)
        if (extension != ".x3d")
            continue;
        // The list holds names of nodes of every class; w.script gives null for those that are not
        // Scripts, and they are passed over.
        Array<GName> names;
        w.scene->getNameSpace()->listAllNames(names);
        for (int i = 0; i < names.getLength(); i++)
            if (SnScript* s = w.script(names[i].getString())) {
                ++scripts;
                // More than three fields means at least one was declared in the file. A named
                // Script without any interface would fail here, so the corpus must not contain one
                // in its XML worlds.
                EXPECT_GT(s->getFieldData()->getNumFields(), 3) << names[i].getString();
            }
    }
    EXPECT_GT(worlds, 0);
    EXPECT_GT(scripts, 0);
}
