/*
 * Feeds small X3D documents to the parser and checks the scene graph, the return code and the
 * reported messages that come out. Most tests wrap a body in a fixed document, parse it while an
 * XMLRead is being constructed, then look nodes up by DEF name and search the recorded errors.
 * Tests that need exact message text, a file path or a stream set up the parser, node factory,
 * reporter and scene by hand. A result of 0 goes with documents that parsed to the end, even when
 * their content drew errors; -1 goes with malformed, refused or unreadable input.
 */
#include "io/SnXMLSAXParser.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <locale.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "base/Ref.h"
#include "player/SnScene.h"
#include "resources/GBufferedInputStream.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"

namespace {

// A scene root that keeps its top-level children.
class XScene : public SnScene {
public:
    // Gives back one reference per entry, matching the AddRef in addChild.
    ~XScene() override
    {
        for (SnNode* child : children)
            child->Release();
    }
    int addChild(SnNode* child) override
    {
        // A USE of a top-level node adds the same pointer a second time, so the reference is taken
        // per entry and not per distinct node.
        child->AddRef();
        children.push_back(child);
        return 1;
    }
    // Holds nodes in document order and may hold duplicates. The tests compare positions and
    // counts against it, so it must not be sorted or made unique.
    std::vector<SnNode*> children;
};

// One complete parse with everything it needs. The parse runs inside the constructor, so a test
// only has to inspect the finished state, and the text passed in may be a temporary.
struct XMLRead {
    explicit XMLRead(const std::string& text)
    {
        // The parser is given raw pointers to sibling members, so a copied or moved XMLRead would
        // still point into the old object.
        parser.reporter = &reporter;
        parser.nodeFactory = &factory;
        parser.fileName = "world.x3d";
        // The scene already exists here because default member initializers run before the
        // constructor body.
        result = parser.LoadString(text.data(), text.size(), scene);
    }
    // Looks the name up in the scene's own scope. The tests rely on null for a name that is
    // unknown there, such as one defined inside a PROTO body.
    SnNode* def(const char* name) const { return scene->getNode(GName(name)); }
    // Matches a fragment of a message, so a test need not repeat the file name and line prefix
    // around it.
    bool reported(const std::string& part) const
    {
        for (const std::string& e : reporter.errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The factory and reporter are declared before the parser so that they are destroyed after it,
    // as it points at both.
    XTestFactory factory;
    RecordingReporter reporter;
    SnXMLSAXParser parser;
    Ref<XScene> scene = new XScene;
    int result = 0;
};

std::string World(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<X3D profile=\"Immersive\" version=\"3.0\">\n<head><meta name=\"a\" "
           "content=\"b\"/></head>\n"
           "<Scene>\n" +
        body + "</Scene>\n</X3D>\n";
}

}  // namespace

TEST(SnXMLSAXParser, NodesDefUseAndNesting)
{
    XMLRead r(World("<Group DEF='T' translation='1 2 3'><Item value='1.5'/></Group>\n"
                    "<Group USE='T' translation='9 9 9'/>\n"));
    EXPECT_EQ(r.result, 0);
    // The streamed errors[0] is evaluated only when the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(r.reporter.errors.empty()) << r.reporter.errors[0];
    // ASSERT is used where later lines index or dereference the result, so a wrong count ends the
    // test instead of reading out of range.
    ASSERT_EQ(r.scene->children.size(), 2u);
    auto* t = static_cast<XGroup*>(r.def("T"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(r.scene->children[0], t);
    EXPECT_EQ(r.scene->children[1], t);  // USE attaches the same node, translation ignored
    EXPECT_EQ(t->translation.getValue().y, 2.0f);
    // One child shows that the USE element added nothing to the shared node.
    ASSERT_EQ(t->children.getNum(), 1);
    EXPECT_EQ(static_cast<XItem*>(t->children.get1(0))->value.getValue(), 1.5f);
}

TEST(SnXMLSAXParser, AttributeValuesInTheClassicSyntax)
{
    // Mixes separators and quoting: commas between vectors, a blank inside a quoted string, and
    // XML entities. The xml:lang attribute and the unknown noSuchField are included because they
    // must pass without an error.
    XMLRead r(World("<Item DEF='I' point='0 0 0, 1 0 0' string='\"a b\" \"c\"' xml:lang='en'"
                    " noSuchField='x'/>\n<Group DEF='G' label='say \"hi\" &amp; &lt;go&gt;'/>\n"));
    EXPECT_TRUE(r.reporter.errors.empty());
    auto* item = static_cast<XItem*>(r.def("I"));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->point.getNum(), 2);
    EXPECT_EQ(item->point[1].x, 1.0f);
    // Reading a value from an attribute has to clear the default mark, not just store the numbers.
    EXPECT_FALSE(item->point.isDefaultValue());
    ASSERT_EQ(item->string.getNum(), 2);
    EXPECT_STREQ(item->string[0].getString(), "a b");
    auto* g = static_cast<XGroup*>(r.def("G"));
    // The label is a single string, so its quotes are content. The string field above is a list,
    // where quotes delimit the entries and are removed.
    EXPECT_STREQ(g->label.getValue().getString(), "say \"hi\" & <go>");  // verbatim, quotes kept
}

TEST(SnXMLSAXParser, ValueMessagesPointAtTheirElementsLine)
{
    // An attribute's values are read in place; the line of its element is looked up only when
    // a message is said, and a character reference for a line break inside the value counts.
    class Messages : public GReporter {
    public:
        // Errors and warnings go into one string with a letter in front and a bar behind, so a
        // single comparison checks text, severity, order and the absence of further messages.
        int Error1(const char* text) override
        {
            said += std::string("E:") + text + "|";
            return 0;
        }
        int Warning1(const char* text) override
        {
            said += std::string("W:") + text + "|";
            return 0;
        }
        // Status text is discarded, since it would otherwise disturb the exact comparison.
        int Status1(const char*) override { return 0; }
        std::string said;
    } messages;
    XTestFactory factory;
    SnXMLSAXParser parser;
    parser.reporter = &messages;
    parser.nodeFactory = &factory;
    parser.fileName = "world.x3d";
    Ref<XScene> scene = new XScene;
    const std::string text = World("<Item point='0 0 0, 1 x 2'/>\n"
                                   "<Group><Item\n point='0 0 0&#10;1e39 0 0&#10;1 x 2'/></Group>\n"
                                   "<Item point='1 2 3 4 5 6' string='\"a\" \"b'/>\n");
    // Unreadable field values are reported but do not fail the load.
    EXPECT_EQ(parser.LoadString(text.data(), text.size(), scene), 0);
    EXPECT_EQ(messages.said,
              "E:X3D syntax error: line   5 in world.x3d:\nItem::Couldn't read value 2 of field\n|"
              "E:X3D syntax error:  in world.x3d:\nCouldn't read value for field \"point\": \"0 0 "
              "0, 1 x 2\"\n|"
              "W:world.x3d: line 7: 1e+39 is beyond the range of a float; 3.40282e+38 taken\n\n|"
              "E:X3D syntax error: line   8 in world.x3d:\nItem::Couldn't read value 3 of field\n|"
              "E:X3D syntax error:  in world.x3d:\nCouldn't read value for field \"point\": \"0 0 "
              "0\n1e39 0 0\n1 x 2\"\n|");
    // Six plain numbers make two vectors. The string list ends with an entry whose closing quote
    // is missing; it is still taken as b, and the exact comparison above shows that no message is
    // said for it.
    const auto* last = static_cast<XItem*>(scene->children.back());
    ASSERT_EQ(last->point.getNum(), 2);
    EXPECT_EQ(last->point[1].z, 6.0f);
    ASSERT_EQ(last->string.getNum(), 2);
    EXPECT_STREQ(last->string[1].getString(), "b");
}

TEST(SnXMLSAXParser, ValuesWrittenOverLinesReadAsOnOneAndLaterMessagesCountTheirLines)
{
    // Long values over several lines, as the writer writes them: their line breaks are blanks, a
    // string keeps the blanks that end it, and a message after them names the document's line.
    std::string points;
    // Writes thirty vectors, each followed by a comma and a line break, so the value also ends in
    // a separator that must not count as a thirty-first vector.
    for (int i = 0; i < 30; ++i)
        points += std::to_string(i) + " 0 0,\n";
    const std::string label(70, 'x');
    XMLRead r(World("<Item point='" + points + "'/>\n<Group DEF='G' label='" + label +
                    "\n\t'/>\n<Item point='1 x 2'/>\n"));
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.scene->children.size(), 3u);
    const auto* item = static_cast<XItem*>(r.scene->children[0]);
    ASSERT_EQ(item->point.getNum(), 30);
    EXPECT_EQ(item->point[29].x, 29.0f);
    // The line break and the tab each become one blank when XML normalizes an attribute, so the 70
    // characters grow to 72.
    EXPECT_EQ(std::string(static_cast<XGroup*>(r.def("G"))->label.getValue().getString()),
              label + "  ");
    // The body starts on line 5, the points take thirty lines more and the label one.
    EXPECT_TRUE(r.reported("line  38")) << r.reporter.errors.at(0);
}

// Runs documents that are well-formed XML but wrong as X3D. Each has to load with result 0 and
// leave its message.
TEST(SnXMLSAXParser, ElementErrors)
{
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"<Group USE='Nope'/>", "Unknown node reference \"Nope\" in tag \"Group\""},
        {"<Group><Item containerField='nothing'/></Group>",
         "Unknown container field 'nothing' for a 'Group' node"},
        {"<Item><Item/></Item>", "Could not add child node 'Item' to 'Item'"},
        {"<Frobnicate/>", "Unknown node class 'Frobnicate'"},
        {"<ROUTE fromNode='A' fromField='value'/>", "Unknown node reference \"A\""},
        {"<IMPORT/>", "Import not implemented"},
    };
    for (const Case& c : cases) {
        XMLRead r(World(c.body));
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.reported(c.message)) << c.body;
        // This only bites for the body with USE: a failed reference must not put anything in the
        // scene. For the other bodies the second half of the condition is true.
        EXPECT_TRUE(r.scene->children.empty() ||
                    std::string(c.body).find("USE") == std::string::npos);
    }
    // Both messages of a failed container field, even from one line.
    XMLRead r(World("<Group><Item containerField='nothing'/></Group>"));
    EXPECT_TRUE(r.reported("Could not add child node 'Item' to 'Group'"));
}

TEST(SnXMLSAXParser, ContainerFields)
{
    // The container field names where a child goes in its parent; without one, an Item in this
    // Group lands in children. A is displaced from geometry by B but keeps its DEF name, so the
    // closing USE can still find it and append it after C and D.
    XMLRead r(World("<Group DEF='G'><Item DEF='A' containerField='geometry'/>"
                    "<Item DEF='B' containerField='geometry'/><Item DEF='C'/>"
                    "<Item DEF='D' containerField='children'/><Item USE='A'/></Group>"));
    EXPECT_TRUE(r.reporter.errors.empty());
    auto* g = static_cast<XGroup*>(r.def("G"));
    EXPECT_EQ(g->geometry.getValue(), r.def("B"));  // a later node replaces the first
    ASSERT_EQ(g->children.getNum(), 3);
    EXPECT_EQ(g->children.get1(0), r.def("C"));
    EXPECT_EQ(g->children.get1(1), r.def("D"));
    EXPECT_EQ(g->children.get1(2), r.def("A"));
    // The label field exists but cannot hold a node, so the failure is about adding the child and
    // not about an unknown container field.
    XMLRead bad(World("<Group><Item containerField='label'/></Group>"));
    EXPECT_TRUE(bad.reported("Could not add child node 'Item' to 'Group'"));
}

TEST(SnXMLSAXParser, NodesOutsideSceneAreDropped)
{
    // A node directly under X3D is dropped with exactly one message, and the empty Scene after it
    // is accepted.
    XMLRead r("<X3D><Group DEF='G'/><Scene/></X3D>");
    EXPECT_TRUE(r.reported("X3D Element should contain a Scene or head element"));
    EXPECT_EQ(r.reporter.errors.size(), 1u);
    EXPECT_TRUE(r.scene->children.empty());

    // Scene may itself be the document element, whereas a node as the document element contributes
    // nothing to the scene.
    XMLRead sceneRoot("<Scene><Group/></Scene>");
    EXPECT_EQ(sceneRoot.scene->children.size(), 1u);
    XMLRead nodeRoot("<Group><Group/></Group>");
    EXPECT_TRUE(nodeRoot.scene->children.empty());
}

TEST(SnXMLSAXParser, Routes)
{
    // Routes are resolved as they are read. The second is an exact repeat of the first, and the
    // third names C, which is only defined further down and so is still unknown.
    XMLRead r(World("<Item DEF='A'/><Item DEF='B'/>\n"
                    "<ROUTE fromNode='A' fromField='value' toNode='B' toField='value'/>\n"
                    "<ROUTE fromNode='A' fromField='value' toNode='B' toField='value'/>\n"
                    "<ROUTE fromNode='A' fromField='value' toNode='C' toField='value'/>\n"
                    "<Item DEF='C'/>"));
    auto* a = static_cast<XItem*>(r.def("A"));
    auto* b = static_cast<XItem*>(r.def("B"));
    // Setting the source field sends the value along the route at once, so B can be checked
    // directly afterwards.
    a->value.set("4");
    EXPECT_EQ(b->value.getValue(), 4.0f);
    EXPECT_TRUE(r.reported("duplicate route"));
    EXPECT_TRUE(r.reported("Unknown node reference \"C\""));
}

TEST(SnXMLSAXParser, ScriptCodeFromTextOrCDATA)
{
    // The first Script takes its code from a CDATA section, where a bare less-than sign is
    // allowed. The second has a url attribute, which wins over its text.
    XMLRead r(World(
        "<Script DEF='S'><![CDATA[\necmascript: function f() { return 1 < 2; }\n]]></Script>\n"
        "<Script DEF='U' url='\"x.js\"'>ignored</Script>"));
    auto* s = static_cast<SnScript*>(r.def("S"));
    ASSERT_EQ(s->url.getNum(), 1);
    // A CDATA section is taken as written, its line breaks too.
    EXPECT_STREQ(s->url[0].getString(), "\necmascript: function f() { return 1 < 2; }\n");
    auto* u = static_cast<SnScript*>(r.def("U"));
    ASSERT_EQ(u->url.getNum(), 1);
    EXPECT_STREQ(u->url[0].getString(), "x.js");

    // A Script held by a field of another keeps its own code apart.
    XMLRead n(World("<Script DEF='Outer'>outer <field name='s' type='SFNode'>"
                    "<Script DEF='Inner'><![CDATA[inner]]></Script></field> code</Script>"));
    auto* outer = static_cast<SnScript*>(n.def("Outer"));
    auto* inner = static_cast<SnScript*>(n.def("Inner"));
    ASSERT_TRUE(outer && inner);
    // The text before and after the field element is joined: the blank after outer and the blank
    // before code both survive, giving two in a row, with nothing of the inner Script in between.
    EXPECT_STREQ(outer->url[0].getString(), "outer  code");
    EXPECT_STREQ(inner->url[0].getString(), "inner");
    EXPECT_EQ(static_cast<SnSFNode*>(outer->getField("s"))->getValue(), inner);
}

TEST(SnXMLSAXParser, MalformedDocumentKeepsWhatClosedAndReportsTheLine)
{
    XMLRead r(World("<Group DEF='A'/>\n<Group DEF='B'>\n<Item>\n</Group>\n"));
    EXPECT_EQ(r.result, -1);
    ASSERT_EQ(r.scene->children.size(), 1u);
    EXPECT_EQ(r.scene->children[0], r.def("A"));
    EXPECT_TRUE(r.reported("line   8")) << r.reporter.errors[0];
    EXPECT_TRUE(r.reported("column"));
}

TEST(SnXMLSAXParser, ExternalEntitiesAreNotRead)
{
    // This must be a writable array because mkstemp replaces the trailing X characters in place.
    char path[] = "/tmp/orvane-xml-entity-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "SECRET", 6), 6);
    close(fd);
    // The path starts with a slash, so the result is a file URL with an empty host that names a
    // file which really exists.
    const std::string doc =
        std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE X3D [ <!ENTITY e SYSTEM \"file://") + path +
        "\"> ]>\n<X3D><Scene><Script DEF='S'>&e;</Script></Scene></X3D>";
    XMLRead r(doc);
    // The file is removed only after the parse, so that an empty url cannot be explained by the
    // file being absent.
    unlink(path);
    auto* s = static_cast<SnScript*>(r.def("S"));
    ASSERT_NE(s, nullptr);
    // The Script node is made, but the entity reference adds no code to it.
    EXPECT_EQ(s->url.getNum(), 0);
}

TEST(SnXMLSAXParser, DeepNestingIsCut)
{
    std::string body;
    // The tags are balanced, so the document is well formed and any cut comes from the parser's
    // own depth limit. The load still succeeds and the outermost Group is kept.
    for (int i = 0; i < 3000; i++)
        body += "<Group>";
    for (int i = 0; i < 3000; i++)
        body += "</Group>";
    XMLRead r(World(body));
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.reported("nested deeper"));
    EXPECT_EQ(r.scene->children.size(), 1u);
}

TEST(SnXMLSAXParser, LoadsAFileByPath)
{
    char path[] = "/tmp/orvane-xml-world-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = World("<Group DEF='T'/>");
    ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
    XTestFactory factory;
    RecordingReporter reporter;
    SnXMLSAXParser parser;
    parser.reporter = &reporter;
    parser.nodeFactory = &factory;
    auto* scene = new XScene;
    // The scene is held by a plain pointer here, so the test takes its own reference before
    // loading and gives it up at the end.
    scene->AddRef();
    EXPECT_EQ(parser.Load(path, scene), 0);
    unlink(path);
    EXPECT_EQ(scene->children.size(), 1u);
    // The same parser and scene are used again. A file that cannot be opened gives -1 and a
    // message.
    EXPECT_EQ(parser.Load("/nonexistent/world.x3d", scene), -1);
    EXPECT_FALSE(reporter.errors.empty());
    scene->Release();
}

// A world read from a stream in short pieces: a value longer than many pieces and the parser's
// first chunk arrives whole, and a stream that fails part way is a read error, not a syntax error.
TEST(SnXMLSAXParser, StreamedValuesArriveWholeAndAFailingStreamIsAReadError)
{
    // Far longer than the 1000 and 4096 given to the two streams below, so the value has to be put
    // together from many reads.
    const std::string value(300000, 'v');
    const std::string text = World("<Item DEF='I' string='\"" + value + "\" \"end\"'/>\n");
    // SIZE_MAX lies beyond the end of the text, so that run does not fail. 200000 falls inside the
    // long string, before the Item's start tag is complete.
    for (const size_t failAfter : {SIZE_MAX, size_t(200000)}) {
        SCOPED_TRACE(failAfter);
        Ref<MemoryStream> source = new MemoryStream(text, 1000);
        source->failAfter = failAfter;
        Ref<GBufferedInputStream> stream = new GBufferedInputStream(source, 4096);
        XTestFactory factory;
        RecordingReporter reporter;
        SnXMLSAXParser parser;
        parser.reporter = &reporter;
        parser.nodeFactory = &factory;
        parser.fileName = "world.x3d";
        Ref<XScene> scene = new XScene;
        const int result = parser.Load(stream.get(), scene);
        if (failAfter == SIZE_MAX) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0];
            auto* item = static_cast<XItem*>(scene->getNode(GName("I")));
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->string.getNum(), 2);
            EXPECT_EQ(item->string[0].getLength(), int(value.size()));
            EXPECT_STREQ(item->string[1].getString(), "end");
        } else {
            EXPECT_EQ(result, -1);
            ASSERT_FALSE(reporter.errors.empty());
            bool readError = false;
            // Other messages may accompany the read error, so one match among them is enough.
            for (const std::string& e : reporter.errors)
                readError = readError || e.find("File read error") != std::string::npos;
            EXPECT_TRUE(readError) << reporter.errors[0];
            // The stream broke off inside the start tag, so the Item was never created and its
            // name is unknown.
            EXPECT_EQ(scene->getNode(GName("I")), nullptr);
        }
    }
}

TEST(SnXMLSAXParser, ProtoInstancesOfNodeTypes)
{
    // With no PROTO called Item, the instance falls back to the built-in node type. The last two
    // fieldValue elements of the instance, one with an unknown name and one without a value, must
    // leave the 2.5 alone.
    XMLRead r(World("<ProtoInstance name='Item' DEF='P'><fieldValue name='value' value='2.5'/>"
                    "<fieldValue name='nothing' value='1'/><fieldValue name='value'/>"
                    "</ProtoInstance>\n<ProtoInstance name='Nope'/>\n<fieldValue name='value'/>"));
    auto* p = static_cast<XItem*>(r.def("P"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value.getValue(), 2.5f);
    // Neither the unknown type nor the fieldValue outside an instance adds a node.
    ASSERT_EQ(r.scene->children.size(), 1u);
    EXPECT_TRUE(r.reported("Could not set field 'nothing' of 'Item' node"));
    EXPECT_TRUE(r.reported("Could not create ProtoInstance/node of type 'Nope'"));
    EXPECT_TRUE(r.reported("Unknown node class 'Nope'"));
}

TEST(SnXMLSAXParser, ScriptInterfaceFields)
{
    // Covers a good field, an unreadable value, an event without a value, an unknown type and an
    // unknown access type, and lastly a field element inside a node that is not a Script.
    XMLRead r(World(
        "<Script DEF='S'><field name='f' type='SFFloat' accessType='initializeOnly' value='2.5'/>"
        "<field name='bad' type='SFFloat' value='abc'/>"
        "<field name='go' type='SFTime' accessType='inputOnly'/>"
        "<field name='x' type='SFFoo'/><field name='y' type='SFBool' accessType='sideways'/>"
        "</Script><Group><field name='z' type='SFBool'/></Group>"));
    auto* s = static_cast<SnScript*>(r.def("S"));
    ASSERT_NE(s, nullptr);
    // This is the Script's own table, which grows with the fields it declares; the class table
    // checked at the end is shared by the type.
    SnFieldData* fd = s->getFieldData();
    const int f = fd->getFieldIndex("f");
    ASSERT_GE(f, 0);
    GString text;
    ASSERT_NE(s->getField("f"), nullptr);
    s->getField("f")->get(text);
    EXPECT_STREQ(text.getString(), "2.5");
    EXPECT_EQ(fd->getEntry(f)->kind, SnFieldKindField);
    ASSERT_GE(fd->getFieldIndex("bad"), 0);  // declared with the type's default
    EXPECT_TRUE(r.reported("Could not set field 'bad' of 'Script'"));
    EXPECT_EQ(fd->getEntry(fd->getFieldIndex("go"))->kind, SnFieldKindEventIn);
    EXPECT_TRUE(r.reported("Unknown field type \"SFFoo\" for \"x\""));
    // An unknown access type leaves the field undeclared, unlike a bad value, which only costs the
    // value.
    EXPECT_LT(fd->getFieldIndex("y"), 0);
    EXPECT_EQ(SnScript::fieldData->getFieldIndex("f"), -1);  // the class table is untouched
}

TEST(SnXMLSAXParser, IsAndConnectOutsidePrototypes)
{
    // IS and connect have a meaning only inside a PROTO. The two documents show that each is
    // reported in its own words, also when connect stands without IS around it.
    XMLRead r(World("<Group><IS><connect nodeField='label' protoField='l'/></IS></Group>"));
    EXPECT_TRUE(r.reported("IS Element only expected in ProtoDeclare"));
    XMLRead c(World("<Group><connect nodeField='label' protoField='l'/></Group>"));
    EXPECT_TRUE(c.reported("IS connect Element only expected in ProtoDeclare"));
}

TEST(SnXMLSAXParser, EntityExpansionBombIsRefused)
{
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE X3D [\n<!ENTITY a0 \"xxxxxxxxxx\">\n";
    // Each entity holds ten references to the one before. With ten characters in a0, a1 expands to
    // 100 and a9 to ten thousand million, from a document of a few hundred bytes.
    for (int i = 1; i < 10; i++) {
        doc += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; k++)
            doc += "&a" + std::to_string(i - 1) + ";";
        doc += "\">\n";
    }
    doc += "]>\n<X3D><Scene><Group label='&a9;'/></Scene></X3D>";
    XMLRead r(doc);
    // Refusal counts as a failed load, unlike the cut of deep nesting, which returns 0.
    EXPECT_EQ(r.result, -1);
    EXPECT_FALSE(r.reporter.errors.empty());
}

namespace {

// A PROTO with every kind of interface value, IS links, a body route, a nested PROTO and DEF
// names on both sides of the declaration; then instances of it.
const char* const protoWorld =
    "<Item DEF='Outside' value='7'/>\n"
    "<ProtoDeclare name='Widget'>\n"
    " <ProtoInterface>\n"
    "  <field name='size' type='SFFloat' accessType='inputOutput' value='3'/>\n"
    "  <field name='kids' type='MFNode' accessType='initializeOnly'>"
    "<Item DEF='K1' value='1'/><Item value='2'/></field>\n"
    "  <field name='geo' type='SFNode' accessType='inputOutput'><Item USE='Outside'/></field>\n"
    "  <field name='bad' type='SFFloat' value='abc'/>\n"
    "  <field name='changed' type='SFFloat' accessType='outputOnly'/>\n"
    " </ProtoInterface>\n"
    " <ProtoBody>\n"
    "  <Group DEF='Inner' label='a &amp; b &lt; c &quot;d&quot; &apos;e&apos;'>\n"
    "   <IS><connect nodeField='children' protoField='kids'/></IS>\n"
    "   <Item DEF='Val'><IS><connect nodeField='value' protoField='size'/>"
    "<connect nodeField='fraction_changed' protoField='changed'/></IS></Item>\n"
    "  </Group>\n"
    "  <Item USE='Outside'/>\n"
    "  <Item DEF='Val2'/>\n"
    "  <ROUTE fromNode='Val' fromField='value' toNode='Val2' toField='value'/>\n"
    "  <ProtoDeclare name='Nested'><ProtoBody><Item value='4'/></ProtoBody></ProtoDeclare>\n"
    "  <ProtoInstance name='Nested' DEF='N'/>\n"
    " </ProtoBody>\n"
    "</ProtoDeclare>\n"
    "<ProtoInstance name='Widget' DEF='W'>\n"
    " <fieldValue name='size' value='5'/>\n"
    " <fieldValue name='kids'><Item DEF='K3' value='9'/><Item USE='Outside'/></fieldValue>\n"
    "</ProtoInstance>\n"
    "<Group DEF='Holder'><ProtoInstance name='Widget' containerField='geometry'/></Group>\n"
    "<Widget DEF='ByElement'/>\n"
    "<Item USE='Outside'/>\n"
    "<Item USE='Val'/>\n"
    "<ProtoInstance name='Nested'/>\n";

}  // namespace

// Checks one large document from the declaration inwards: first the registered PROTO, then its
// interface, its body, the name scopes and finally the instances.
TEST(SnXMLSAXParser, ProtoDeclareWithInterfaceBodyAndIs)
{
    XMLRead r(World(protoWorld));
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.scene->getProtos().getNum(), 1);  // the nested one lives in the body's scope
    auto* widget = static_cast<SnProto*>(r.scene->getProtos().get1(0));
    EXPECT_STREQ(widget->GetType(), "Widget");
    EXPECT_EQ(widget->getName(), GName("Widget"));

    // Interface: kinds, values, node-valued defaults; a bad value is reported, still declared.
    SnFieldData& in = widget->getInterface();
    // Entries follow document order: size, kids, geo, bad, changed. The indexes used below depend
    // on that order.
    ASSERT_EQ(in.getNumFields(), 5);
    EXPECT_EQ(in.getEntry(0)->kind, SnFieldKindExposedField);
    GString text;
    in.getEntry(0)->defaultValue->get(text);
    EXPECT_STREQ(text.getString(), "3");
    auto* kids = static_cast<SnMFNode*>(in.getEntry(1)->defaultValue);
    ASSERT_EQ(kids->getNum(), 2);
    EXPECT_EQ(kids->get1(0), r.def("K1"));  // interface values are read in the outer scope
    EXPECT_EQ(static_cast<SnSFNode*>(in.getEntry(2)->defaultValue)->getValue(), r.def("Outside"));
    EXPECT_TRUE(r.reported("Could not set field 'bad' of 'ProtoDeclare'"));
    EXPECT_EQ(in.getEntry(4)->kind, SnFieldKindEventOut);
    EXPECT_EQ(in.getEntry(4)->defaultValue, nullptr);

    // Body: its nodes in order, its route, IS links marking the linked nodes.
    SnMFNode& body = widget->getBody();
    // The three are the Group Inner, the Item Val2 and the instance of Nested. The USE of Outside
    // fails inside the body, the ROUTE is stored with the routes, and the nested declaration is
    // not a body node.
    ASSERT_EQ(body.getNum(), 3);
    auto* inner = static_cast<XGroup*>(body.get1(0));
    EXPECT_STREQ(inner->label.getValue().getString(), "a & b < c \"d\" 'e'");
    // Both nodes with an IS link carry the flag, the Group for its children and the Item inside it
    // for its value.
    EXPECT_TRUE(inner->getFlags() & SnNode::copyOnInstance);
    ASSERT_EQ(inner->children.getNum(), 1);
    EXPECT_TRUE(inner->children.get1(0)->getFlags() & SnNode::copyOnInstance);
    EXPECT_EQ(widget->getRoutes().getNum(), 1);
    EXPECT_STREQ(body.get1(2)->GetType(), "Nested");

    // DEF names do not cross the body in either direction; nor do nested PROTO names.
    EXPECT_TRUE(r.reported("Unknown node reference \"Outside\" in tag \"Item\""));
    EXPECT_TRUE(r.reported("Unknown node reference \"Val\" in tag \"Item\""));
    EXPECT_EQ(r.def("Inner"), nullptr);
    EXPECT_TRUE(r.reported("Could not create ProtoInstance/node of type 'Nested'"));

    // Instances: by ProtoInstance and by element name, with field values, also node-valued.
    ASSERT_EQ(r.scene->children.size(), 5u);
    auto* w = dynamic_cast<SnProtoInstance*>(r.def("W"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getDeclaration(), widget);
    w->getField("size")->get(text);
    EXPECT_STREQ(text.getString(), "5");
    auto* wKids = static_cast<SnMFNode*>(w->getField("kids"));
    ASSERT_EQ(wKids->getNum(), 2);  // the value replaces the default
    // Nodes given in a fieldValue are read in the scope of the instance, so K3 becomes visible
    // outside and Outside can be used.
    EXPECT_EQ(wKids->get1(0), r.def("K3"));
    EXPECT_EQ(wKids->get1(1), r.def("Outside"));
    auto* holder = static_cast<XGroup*>(r.def("Holder"));
    ASSERT_NE(holder->geometry.getValue(), nullptr);
    EXPECT_STREQ(holder->geometry.getValue()->GetType(), "Widget");
    EXPECT_NE(dynamic_cast<SnProtoInstance*>(r.def("ByElement")), nullptr);
    EXPECT_EQ(r.scene->children[4], r.def("Outside"));
}

TEST(SnXMLSAXParser, ProtoDeclareErrors)
{
    // Each body triggers one particular message about declaring, linking or instancing a PROTO,
    // and the load still returns 0.
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"<ProtoDeclare/>", "Missing attribute \"name\""},
        {"<ProtoDeclare name='P'><ProtoInterface><field name='a' type='SFFoo'/></ProtoInterface>"
         "</ProtoDeclare>",
         "Unknown field type \"SFFoo\" for \"a\""},
        {"<ProtoDeclare name='P'><ProtoInterface><field name='a' type='SFFloat'/>"
         "<field name='a' type='SFBool'/></ProtoInterface></ProtoDeclare>",
         "already defined"},
        {"<ProtoDeclare name='P'><ProtoBody><Item><IS><connect nodeField='value' protoField='x'/>"
         "</IS></Item></ProtoBody></ProtoDeclare>",
         "no such event in PROTO interface"},
        {"<ProtoDeclare name='P'><ProtoBody><Item><IS><connect nodeField='value'/>"
         "</IS></Item></ProtoBody></ProtoDeclare>",
         "Missing attribute \"protoField\""},
        {"<ProtoDeclare name='P'><ProtoInterface><field name='a' type='SFBool'/></ProtoInterface>"
         "<ProtoBody><Item><IS><connect nodeField='value' protoField='a'/></IS></Item></ProtoBody>"
         "</ProtoDeclare>",
         "type mismatch"},
        {"<ProtoDeclare name='P'/><ProtoDeclare name='P'/>",
         "Warning: duplicate PROTO in context P"},
        {"<ProtoDeclare name='P'/><ProtoInstance name='P'><fieldValue name='x' value='1'/>"
         "</ProtoInstance>",
         "Could not set field 'x' of 'P' node"},
        {"<ProtoDeclare name='P'><ProtoInterface><field name='f' type='SFFloat'/></ProtoInterface>"
         "</ProtoDeclare><ProtoInstance name='P'><fieldValue name='f'><Item/></fieldValue>"
         "</ProtoInstance>",
         "Could not add child node 'Item' to field"},
    };
    for (const Case& c : cases) {
        XMLRead r(World(c.body));
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.reported(c.message))
            << c.body << "\n"
            << (r.reporter.errors.empty() ? "" : r.reporter.errors[0]);
    }
    // A declaration outside Scene is not registered.
    XMLRead outside("<X3D><ProtoDeclare name='P'/><Scene><ProtoInstance name='P'/></Scene></X3D>");
    EXPECT_TRUE(outside.reported("X3D Element should contain a Scene or head element"));
    EXPECT_TRUE(outside.reported("Unknown node class 'P'"));
}

TEST(SnXMLSAXParser, MalformedDocumentInsideAProtoBodyLeavesItsScope)
{
    // The wrapper's closing Scene tag arrives while Group, ProtoBody and ProtoDeclare are still
    // open, so parsing stops in the middle of the body's scope.
    XMLRead r(World("<ProtoDeclare name='P'><ProtoBody><Group DEF='X'>"));
    EXPECT_EQ(r.result, -1);
    // The parser must come back to its state outside a PROTO even though the end tags that would
    // normally leave it were not reached.
    EXPECT_EQ(r.parser.proto, nullptr);
    EXPECT_EQ(r.parser.getNameSpace(), nullptr);
    EXPECT_EQ(r.def("X"), nullptr);
    // A declaration that does not reach its end tag is not registered with the scene.
    EXPECT_EQ(r.scene->getProtos().getNum(), 0);
}

TEST(SnXMLSAXParser, NumbersReadTheSameUnderADecimalCommaLocale)
{
    // In this locale the C library expects a comma as decimal separator, so strtod would read 1.5
    // as 1. The locale may not be installed, in which case the test is skipped.
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", (locale_t)0);
    if (!comma)
        GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    // uselocale changes the locale of this thread only and returns the previous one for restoring.
    locale_t before = uselocale(comma);
    {
        XMLRead r(World("<Item DEF='I' value='1.5' point='0.25 0.5 1.75'/>"));
        auto* item = static_cast<XItem*>(r.def("I"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->value.getValue(), 1.5f);
        ASSERT_EQ(item->point.getNum(), 1);
        EXPECT_EQ(item->point[0].z, 1.75f);
        // Passing a null locale only asks for the current one and changes nothing.
        EXPECT_EQ(uselocale((locale_t)0), comma);  // the reader left the thread's locale alone
    }
    uselocale(before);
    // The locale may be freed only once the thread has stopped using it, hence the order of these
    // two calls.
    freelocale(comma);
}

TEST(SnXMLSAXParser, ExternProtoDeclareWithSeveralUrls)
{
    // The three url strings are separated once by a blank and once by a comma, and one holds an
    // escaped ampersand. A second Lamp follows after the instance, and another external
    // declaration sits inside a PROTO body.
    XMLRead r(
        World("<ExternProtoDeclare name='Lamp' nodeType='Group'"
              " url='\"lib.wrl#Lamp\" \"http://example.org/a &amp; b.x3d#Lamp\",\"urn:x\"'>\n"
              " <field name='on' type='SFBool' accessType='inputOutput'/>\n"
              " <field name='level' type='SFFloat' accessType='initializeOnly' value='2'/>\n"
              " <field name='kids' type='MFNode'><Item DEF='Dropped'/></field>\n"
              "</ExternProtoDeclare>\n"
              "<ProtoInstance name='Lamp' DEF='L'><fieldValue name='level' "
              "value='0.5'/></ProtoInstance>\n"
              "<ExternProtoDeclare name='Lamp' url='\"other.wrl\"'/>\n"
              "<ProtoDeclare name='Outer'><ProtoBody>"
              "<ExternProtoDeclare name='Inner' url='\"in.wrl\"'/><ProtoInstance name='Inner'/>"
              "</ProtoBody></ProtoDeclare>\n"));
    // A duplicate name is reported but still registered. Inner is not counted, since it belongs to
    // the body of Outer.
    ASSERT_EQ(r.scene->getProtos().getNum(), 3);  // both of the same name, and Outer
    auto* lamp = dynamic_cast<SnExternProto*>(r.scene->getProtos().get1(0));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->getName(), GName("Lamp"));
    ASSERT_EQ(lamp->url.getNum(), 3);
    EXPECT_STREQ(lamp->url[1].getString(), "http://example.org/a & b.x3d#Lamp");
    EXPECT_STREQ(lamp->url[2].getString(), "urn:x");
    EXPECT_FALSE(lamp->url.isDefaultValue());
    SnFieldData& in = lamp->getInterface();
    ASSERT_EQ(in.getNumFields(), 3);
    EXPECT_EQ(in.getEntry(0)->kind, SnFieldKindExposedField);
    EXPECT_EQ(in.getEntry(1)->defaultValue, nullptr);  // an EXTERNPROTO declares no values
    EXPECT_TRUE(
        r.reported("ExternProtoDeclare Field should not specify a value for field 'level'"));
    EXPECT_TRUE(r.reported("Warning: duplicate EXTERNPROTO in context Lamp"));

    auto* instance = dynamic_cast<SnProtoInstance*>(r.def("L"));
    ASSERT_NE(instance, nullptr);
    // The instance is bound to the first Lamp, the only one declared when it was read.
    EXPECT_EQ(instance->getDeclaration(), lamp);
    GString text;
    // The declaration refuses a default for level, yet an instance can still set it.
    instance->getField("level")->get(text);
    EXPECT_STREQ(text.getString(), "0.5");

    auto* outer = static_cast<SnProto*>(r.scene->getProtos().get1(2));
    // Only the instance counts as a body node; the external declaration beside it does not.
    ASSERT_EQ(outer->getBody().getNum(), 1);
    auto* inner = dynamic_cast<SnProtoInstance*>(outer->getBody().get1(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<SnExternProto*>(inner->getDeclaration()), nullptr);

    XMLRead missing(World("<ExternProtoDeclare url='\"a.wrl\"'/>"));
    EXPECT_TRUE(missing.reported("Missing attribute \"name\""));
    EXPECT_EQ(missing.scene->getProtos().getNum(), 0);
}
