/*
 * Writes small node graphs through GioTraversal into memory and checks the text, in classic VRML
 * and X3D as well as XML. The simpler tests look for fragments of the output, covering options,
 * headers, default fields and the naming of shared or clashing nodes. The round trip tests go
 * further: they feed the text to SnXMLSAXParser or a classic parser, look the nodes up by DEF name
 * in a new SnScene and compare their values. A parser needs its reporter and node factory before
 * it reads, and a classic one also needs its scene and name space.
 */
#include "io/GioTraversal.h"

#include <string>

#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "base/AStream.h"
#include "io/GioStringStream.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"
#include "scenegraph/SnRoute.h"
#include "support/NodeRef.h"

namespace {

// A writer into memory. The test node types are no extension types: no EXTERNPROTO for them.
struct Writer {
    // The stream is created first and then handed to the writer, which works because memory is
    // declared before writer; swapping the two members would pass on an uninitialised pointer.
    Writer() : memory(new GioStringStream), writer(memory) { writer.writeExternProtos = false; }
    // Returns a copy of what has been written so far, so it can be called while the writer is
    // still open.
    std::string text() { return memory->getText().getString(); }
    GioStringStream* memory;
    GioTraversal writer;
};

}  // namespace

TEST(GioTraversal, Options)
{
    GioTraversal w;
    // Neither value is recognised: the format name is case-sensitive, so "x3d" is not "X3D", and
    // "yes" does not count as true.
    w.SetOptions("format=x3d,writeAllFields=yes");
    EXPECT_FALSE(w.xmlEncoding);
    EXPECT_FALSE(w.writeAllFields);
    // Leading space is skipped, ON is accepted as true whatever its case, and the unknown key
    // bogus does no harm. X3D-VRML sets x3d but not xmlEncoding, as it is the classic form of X3D.
    w.SetOptions(" writeAllFields=ON,format=X3D-VRML,expandProtoInstances=TRUE,bogus=1");
    EXPECT_TRUE(w.writeAllFields);
    EXPECT_TRUE(w.x3d);
    EXPECT_FALSE(w.xmlEncoding);
    // Two formats in one string add up: X3D turns on x3d and xmlEncoding without clearing the
    // mpeg4 set before it.
    w.SetOptions("format=MPEG-4,format=X3D,writeExternProtos=false,updateInlineBbox=on");
    EXPECT_TRUE(w.xmlEncoding && w.x3d && w.mpeg4);
    EXPECT_FALSE(w.writeExternProtos);
    EXPECT_TRUE(w.updateInlineBbox);
    // All three flags are on from the call before, so this shows that VRML97 clears them.
    w.SetOptions("format=VRML97");
    EXPECT_FALSE(w.x3d || w.mpeg4 || w.xmlEncoding);
}

TEST(GioTraversal, Headers)
{
    // Each start is matched as a prefix, so a case may stop early. The X3D one runs to the closing
    // tag and thereby fixes the whole layout of an empty scene.
    struct Case {
        const char* options;
        const char* start;
    } cases[] = {
        {"format=VRML97", "#VRML V2.0 utf8\n#made here\n"},
        {"format=MPEG-4", "#VRML V2.0 utf8 MPEG-4 Scene file\n"},
        {"format=X3D-VRML", "#X3D V3.0 utf8\n#made here\nPROFILE Immersive"},
        {"format=X3D",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made here -->\n"
         "<X3D profile=\"Immersive\" version=\"3.0\">\n\t<head>\n\t</head>\n"
         "\t<Scene>\n\t</Scene>\n</X3D>\n"},
    };
    for (const Case& c : cases) {
        // A new writer for each case keeps format flags from carrying over, since formats can add
        // up.
        Writer w;
        w.writer.SetOptions(c.options);
        w.writer.DoFileHeader("made here");
        w.writer.DoBeginScene();
        w.writer.DoEndScene();
        EXPECT_EQ(w.text().rfind(c.start, 0), 0u) << c.options << ":\n" << w.text();
    }
}

TEST(GioTraversal, ClassicNodesAndValues)
{
    auto item = MakeNode<XItem>();
    item->value.set("2.5");
    item->point.set("[0 0 0, 1 0 0, 2 0 0, 3 0 0, 4 0 0]");
    Writer w;
    w.writer.Do(item.get());
    const std::string text = w.text();
    EXPECT_NE(text.find("Item {"), std::string::npos) << text;
    EXPECT_NE(text.find("value 2.5"), std::string::npos) << text;
    EXPECT_NE(text.find("point ["), std::string::npos) << text;
    EXPECT_EQ(text.find("string"), std::string::npos) << text;  // default, not written

    // With writeAllFields on, even a field still at its default is written, here the empty string
    // list as "string []".
    Writer all;
    all.writer.writeAllFields = true;
    auto fresh = MakeNode<XItem>();
    all.writer.Do(fresh.get());
    EXPECT_NE(all.text().find("string []"), std::string::npos) << all.text();
}

TEST(GioTraversal, DefUseAndUniqueNames)
{
    auto shared = MakeNode<XItem>();
    auto a1 = MakeNode<XItem>();
    auto a2 = MakeNode<XItem>();
    auto a3 = MakeNode<XItem>();
    auto b7 = MakeNode<XItem>();
    auto b = MakeNode<XItem>();
    shared->AddRef();  // referenced twice: needs a name
    a1->setName(GName("A"));
    a2->setName(GName("A"));
    a3->setName(GName("A"));
    b7->setName(GName("B_7"));
    b->setName(GName("B_7"));
    Writer w;
    // The order of writing decides the names. The shared node gets DEF _Item, then USE _Item. The
    // three nodes named A become A, A_1 and A_2. For the second B_7 the number already at the end
    // is raised, giving B_8 and not B_7_1.
    for (SnNode* n : {shared.get(), shared.get(), a1.get(), a2.get(), a3.get(), b7.get(), b.get()})
        w.writer.Do(n);
    shared->Release();
    const std::string text = w.text();
    EXPECT_NE(text.find("DEF _Item Item"), std::string::npos) << text;
    EXPECT_NE(text.find("USE _Item"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF A_1 Item"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF A_2 Item"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF B_8 Item"), std::string::npos) << text;
    // The new name is stored in the node itself, not just in the text, so writing changes the
    // scene it is given.
    EXPECT_STREQ(a3->getName().getString(), "A_2");
}

TEST(GioTraversal, XMLEscapesAndReadsBack)
{
    // Holds both kinds of quote, an ampersand, angle brackets, the CDATA end mark and a two-byte
    // UTF-8 character, so an attribute value has to escape or preserve each of them.
    const char* label = "say \"hi\" & 'bye' <now> ]]> \xC3\xA9";
    auto group = MakeNode<XGroup>();
    group->setName(GName("G"));
    group->label.set(label);
    auto item = MakeNode<XItem>();
    item->setName(GName("I"));
    // Two strings once parsed: a'b and c&d"e. The apostrophe, ampersand and inner double quote
    // must all survive inside one attribute.
    item->string.set("[\"a'b\" \"c&d\\\"e\"]");
    item->point.set("[1 2 3]");

    GString text;
    Writer w;
    w.writer.SetFormat(kFormatX3D);
    w.writer.DoBeginScene();
    w.writer.Do(group.get());
    w.writer.Do(item.get());
    // The item is routed to itself, which is enough to check the names of the fields in the ROUTE
    // element.
    w.writer.DoRoute(item.get(), item->getFieldData()->getFieldIndex("fraction_changed"),
                     item.get(), item->getFieldData()->getFieldIndex("value"));
    w.writer.DoEndScene();
    const std::string xml = w.text();
    EXPECT_NE(xml.find("&amp;"), std::string::npos) << xml;
    EXPECT_NE(xml.find("fromField=\"fraction_changed\""), std::string::npos) << xml;

    XTestFactory factory;
    RecordingReporter reporter;
    SnXMLSAXParser parser;
    parser.reporter = &reporter;
    parser.nodeFactory = &factory;
    auto* scene = new SnScene;
    scene->AddRef();
    EXPECT_EQ(parser.LoadString(xml.data(), xml.size(), scene), 0);
    // The message is evaluated only if the check fails, when the list has at least one entry, so
    // errors[0] is valid there.
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0] << xml;
    // The cast is unchecked, but a name that is not found stays null and is caught by the
    // assertion below.
    auto* g = static_cast<XGroup*>(scene->getNode(GName("G")));
    auto* i = static_cast<XItem*>(scene->getNode(GName("I")));
    ASSERT_TRUE(g && i) << xml;
    EXPECT_STREQ(g->label.getValue().getString(), label);
    ASSERT_EQ(i->string.getNum(), 2);
    EXPECT_STREQ(i->string[0].getString(), "a'b");
    EXPECT_STREQ(i->string[1].getString(), "c&d\"e");
    ASSERT_EQ(i->point.getNum(), 1);
    EXPECT_EQ(i->point[0].z, 3.0f);
    scene->Release();
}

TEST(GioTraversal, StringExportInMemory)
{
    auto item = MakeNode<XItem>();
    item->value.set("3");
    GString text;
    // A string export has no XML declaration and begins directly with the X3D element, yet still
    // has the Scene around the node.
    ASSERT_TRUE(GioTraversal::WriteString(item.get(), kFormatX3D, nullptr, text));
    const std::string s = text.getString();
    EXPECT_EQ(s.find("<?xml"), std::string::npos);
    EXPECT_EQ(s.rfind("<X3D", 0), 0u) << s;
    // The float is written with seven decimals in single quotes, so 3 appears as 3.0000000.
    EXPECT_NE(s.find("\t\t<Item value='3.0000000'>\n\t\t</Item>"), std::string::npos) << s;
    EXPECT_NE(s.find("</Scene>"), std::string::npos) << s;

    ASSERT_TRUE(GioTraversal::WriteString(item.get(), kFormatVrml, "writeAllFields=true", text));
    EXPECT_NE(std::string(text.getString()).find("point []"), std::string::npos)
        << text.getString();
}

TEST(GioTraversal, NodeFieldsRoundTripThroughXML)
{
    auto group = MakeNode<XGroup>();
    group->setName(GName("G"));
    // Neither item has a name. Only a is used twice, so only a needs one made up, _Item; b is
    // written without a DEF.
    auto* a = new XItem;
    a->value.set("1");
    auto* b = new XItem;
    group->children.append(a);
    group->children.append(b);
    group->geometry.set(a, true);  // a is shared: DEF once, USE after

    Writer classic;
    classic.writer.Do(group.get());
    const std::string text = classic.text();
    EXPECT_NE(text.find("DEF _Item Item"), std::string::npos) << text;
    EXPECT_NE(text.find("geometry USE _Item"), std::string::npos) << text;

    Writer w;
    w.writer.SetFormat(kFormatX3D);
    w.writer.DoBeginScene();
    w.writer.Do(group.get());
    w.writer.DoEndScene();
    const std::string xml = w.text();
    // The USE names its field through containerField because geometry is not where an Item goes by
    // default. In children the attribute is left out, as the next check shows.
    EXPECT_NE(xml.find("<Item containerField=\"geometry\" USE=\"_Item\"/>"), std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("containerField=\"children\""), std::string::npos) << xml;

    XTestFactory factory;
    RecordingReporter reporter;
    SnXMLSAXParser parser;
    parser.reporter = &reporter;
    parser.nodeFactory = &factory;
    auto* scene = new SnScene;
    scene->AddRef();
    EXPECT_EQ(parser.LoadString(xml.data(), xml.size(), scene), 0);
    EXPECT_TRUE(reporter.errors.empty()) << xml;
    auto* g = static_cast<XGroup*>(scene->getNode(GName("G")));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->children.getNum(), 2);
    // Comparing pointers proves that USE led back to the same node and not to an equal copy.
    EXPECT_EQ(g->geometry.getValue(), g->children.get1(0));
    EXPECT_EQ(static_cast<XItem*>(g->children.get1(0))->value.getValue(), 1.0f);
    scene->Release();
}

namespace {

// Classic parser that gets its nodes from the test factory, so that type names such as Item and
// Group in the text become the test classes.
class XClassicParser : public SnTextParser {
public:
    SnNode* createInstance(const GName& typeName) override
    {
        return factory.createInstance(typeName);
    }
    XTestFactory factory;
};

}  // namespace

TEST(GioTraversal, ClassicRoundTripWithRoute)
{
    auto group = MakeNode<XGroup>();
    group->setName(GName("G"));
    auto* a = new XItem;
    a->setName(GName("A"));
    a->string.set("[\"x y\" \"q\\\"uote\"]");
    auto* b = new XItem;
    b->setName(GName("A"));  // taken: written as A_1
    group->children.append(a);
    group->children.append(b);
    auto route = MakeNode<SnRoute>();
    route->set(a, a->getFieldData()->getFieldIndex("fraction_changed"), b,
               b->getFieldData()->getFieldIndex("value"));

    // The same nodes are written in both rounds. The first renames b to A_1, so in the second the
    // names no longer clash and the expected ROUTE is the same.
    for (GFileFormat format : {kFormatVrml, kFormatX3DClassic}) {
        Writer w;
        w.writer.SetFormat(format);
        // The group goes first, so both nodes have their final names by the time the ROUTE refers
        // to them.
        w.writer.Do(group.get());
        w.writer.Do(route.get());
        const std::string text = w.text();
        // The route was set with the exposed field "value", but as a target it is written in its
        // event form, set_value.
        EXPECT_NE(text.find("ROUTE A.fraction_changed TO A_1.set_value"), std::string::npos)
            << text;

        RecordingReporter reporter;
        XClassicParser parser;
        parser.reporter = &reporter;
        auto* scene = new SnScene;
        scene->AddRef();
        // The text, the scene and the scene's name space must be in place before reading; the DEF
        // names then land where getNode looks for them below.
        parser.setString(text.c_str(), false);
        parser.scene = scene;
        parser.pushNameSpace(scene->getNameSpace());
        SnMFNode root;
        EXPECT_TRUE(root.readValueList(&parser, -1)) << text;
        // Undoes the setup, so the parser keeps no pointer to the scene released at the end of the
        // loop.
        parser.popNameSpace();
        parser.scene = nullptr;
        EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0] << text;
        auto* g = static_cast<XGroup*>(scene->getNode(GName("G")));
        auto* ra = static_cast<XItem*>(scene->getNode(GName("A")));
        auto* rb = static_cast<XItem*>(scene->getNode(GName("A_1")));
        ASSERT_TRUE(g && ra && rb) << text;
        EXPECT_EQ(g->children.getNum(), 2);
        ASSERT_EQ(ra->string.getNum(), 2);
        EXPECT_STREQ(ra->string[1].getString(), "q\"uote");
        // Checks that the ROUTE is live and not merely parsed: setting fraction on A must send
        // 0.25 on to the value of A_1. The number is exact in binary, so plain equality holds.
        ra->fraction.set("0.25");
        EXPECT_EQ(rb->value.getValue(), 0.25f);
        root.deleteAll();
        scene->Release();
    }
}

TEST(GioTraversal, ScriptsReadBackWithCodeAndInterface)
{
    // The piece a[b[0]]>1 contains the CDATA end mark, and &&, < and the quotes would each need
    // care in an attribute or a classic string.
    const char* code = "javascript: function f(a) { if (a[b[0]]>1 && a < 2) return '\"'; }";
    // The script is read from XML so that it starts with two declared fields of its own, one with
    // a value and one that only takes events.
    const std::string source =
        "<X3D><Scene><Script DEF='S'>"
        "<field name='f' type='SFFloat' accessType='initializeOnly' value='2.5'/>"
        "<field name='go' type='SFTime' accessType='inputOnly'/>"
        "</Script></Scene></X3D>";
    XTestFactory factory;
    RecordingReporter reporter;
    SnXMLSAXParser first;
    first.reporter = &reporter;
    first.nodeFactory = &factory;
    auto* scene = new SnScene;
    scene->AddRef();
    ASSERT_EQ(first.LoadString(source.data(), source.size(), scene), 0);
    auto* script = static_cast<XScript*>(scene->getNode(GName("S")));
    ASSERT_NE(script, nullptr);
    // The url is filled element by element, so its default flag is cleared by hand; a field still
    // marked as default would be left out of the output.
    script->url.makeRoom(1, false);
    script->url.set1String(code, 0);
    script->url.setDefault(false);

    // X3D XML: the code in a CDATA section, split where it holds "]]>".
    Writer w;
    w.writer.SetFormat(kFormatX3D);
    w.writer.DoBeginScene();
    w.writer.Do(script);
    w.writer.DoEndScene();
    const std::string xml = w.text();
    // The section is closed after the first two brackets and a new one opened for the rest: "b[0"
    // and "]]" end one section, ">1" starts the next. A reader joining them gets the code back
    // unchanged.
    EXPECT_NE(xml.find("]]]]><![CDATA[>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find(" url="), std::string::npos) << xml;
    // The pattern stops at 2.5 because more decimals follow in the text.
    EXPECT_NE(
        xml.find("<field accessType=\"initializeOnly\" name=\"f\" type=\"SFFloat\" value='2.5"),
        std::string::npos)
        << xml;

    SnXMLSAXParser second;
    second.reporter = &reporter;
    second.nodeFactory = &factory;
    auto* back = new SnScene;
    back->AddRef();
    ASSERT_EQ(second.LoadString(xml.data(), xml.size(), back), 0) << xml;
    auto* s2 = static_cast<XScript*>(back->getNode(GName("S")));
    ASSERT_NE(s2, nullptr);
    // The split sections must come back as one url string, not as one string for each section.
    ASSERT_EQ(s2->url.getNum(), 1);
    EXPECT_STREQ(s2->url[0].getString(), code);
    SnFieldData* fd = s2->getFieldData();
    ASSERT_GE(fd->getFieldIndex("f"), 0);
    ASSERT_GE(fd->getFieldIndex("go"), 0);
    // The XML access type inputOnly has to map back to the VRML eventIn kind.
    EXPECT_EQ(fd->getEntry(fd->getFieldIndex("go"))->kind, SnFieldKindEventIn);
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0];

    // Classic text: the interface declarations and the url read back.
    Writer c;
    // No format is set, so this is the writer's default, classic VRML. The script still belongs to
    // the first scene, which is why that scene is released only at the end.
    c.writer.Do(script);
    const std::string text = c.text();
    XClassicParser parser;
    parser.reporter = &reporter;
    auto* third = new SnScene;
    third->AddRef();
    parser.setString(text.c_str(), false);
    parser.scene = third;
    parser.pushNameSpace(third->getNameSpace());
    SnMFNode root;
    EXPECT_TRUE(root.readValueList(&parser, -1)) << text;
    parser.popNameSpace();
    parser.scene = nullptr;
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0] << text;
    auto* s3 = static_cast<XScript*>(third->getNode(GName("S")));
    ASSERT_NE(s3, nullptr) << text;
    EXPECT_STREQ(s3->url[0].getString(), code);
    EXPECT_GE(s3->getFieldData()->getFieldIndex("f"), 0) << text;
    // The list's hold on the nodes read is dropped before the scene they belong to is released.
    root.deleteAll();
    third->Release();
    back->Release();
    scene->Release();
}
