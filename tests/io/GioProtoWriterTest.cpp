// The scene writer on a tricky world: PROTOs with IS links, instances, scripts with inline code,
// markup characters in strings, DEF/USE inside and outside a PROTO body.

#include <string>

#include <Poco/SAX/DefaultHandler.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>
#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnTextParser.h"
#include "support/NodeRef.h"

namespace {

// Reads a classic text file (with its header) into a new scene; errors go to reporter.
SnScene* ReadClassic(const std::string& text, RecordingReporter& reporter)
{
    // The factory and the parser live only for this call, while the returned scene outlives both,
    // so nothing may go back to them through the scene later.
    XTestFactory factory;
    SnTextParser parser;
    parser.nodeFactory = &factory;
    parser.reporter = &reporter;
    auto* scene = new SnScene;
    // This reference belongs to the caller, who gives it back with Release(). The scene is
    // returned even when the header is refused, so a caller has to look at reporter.errors and not
    // at the pointer.
    scene->AddRef();
    parser.setString(text.c_str(), true);
    if (!parser.checkHeader()) {
        reporter.errors.push_back("header refused");
        return scene;
    }
    // In the X3D classic encoding the PROFILE, COMPONENT and META statements stand between the
    // header line and the first statement. They have to be consumed here, so that scene->read()
    // starts at the world's own statements in both encodings.
    if (parser.x3d)
        SnNode::readX3DHeader(&parser);
    scene->read(&parser);
    return scene;
}

// Writes the scene as a file of that format into memory.
std::string WriteScene(SnScene* scene, GFileFormat format, const char* options = nullptr)
{
    // The raw pointer is kept so that the text can be fetched once the writer has filled the
    // stream. The returned std::string is built while writer is still in scope.
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.writeExternProtos = false;  // the test node types are no extension types
    writer.SetFormat(format);
    // The options are applied after the settings above, so a test's option string has the last
    // word over them.
    if (options)
        writer.SetOptions(options);
    writer.WriteScene(scene, nullptr);
    return memory->getText().getString();
}

// Whether text is a well-formed XML document; error holds the parser's message otherwise.
bool WellFormed(const std::string& text, std::string& error)
{
    // The handler ignores the content; the only thing that counts is whether parsing throws.
    // Catching the base class Poco::Exception covers the SAX parse errors too. On success error
    // stays as the caller left it.
    Poco::XML::SAXParser parser;
    Poco::XML::DefaultHandler handler;
    parser.setContentHandler(&handler);
    try {
        parser.parseMemoryNP(text.data(), text.size());
    } catch (const Poco::Exception& e) {
        error = e.displayText();
        return false;
    }
    return true;
}

const char* const trickyWorld = R"(#VRML V2.0 utf8
PROTO Thing [
  exposedField SFFloat size 2
  field MFString label [ "a & b" "<c>" ]
  eventIn SFFloat set_size2
  eventOut SFFloat out
]
{
  DEF A Group {
    children [
      DEF I Item { value IS size string IS label fraction_changed IS out }
      USE I
    ]
  }
  DEF S Script {
    url "javascript: function go(v) { if (a<b && c>d) x = ']]>'; }"
    eventIn SFFloat go IS set_size2
    field SFFloat f 1
  }
  ROUTE I.fraction_changed TO S.go
}
DEF A Group {
  label "He said \"hi\" & 'bye' <x>"
  children [
    DEF T Thing { size 3 label "q\"uote" }
    Thing { }
    USE T
    DEF I Item { value 7 }
  ]
  geometry USE I
}
)";

// A rough shape of a scene, taken before writing and again after reading back; equal numbers mean
// that no declaration, instance, body node or route was lost or doubled.
struct Counts {
    int protos = 0, instances = 0, bodyNodes = 0, bodyRoutes = 0;
};

// Only the first declaration is looked into, which is enough for a world with a single PROTO. A
// node met again through USE counts again, since the entries of the children list are counted and
// not the distinct nodes.
Counts Count(SnScene* scene)
{
    Counts c;
    c.protos = scene->getProtos().getNum();
    if (c.protos) {
        auto* proto = static_cast<SnProto*>(scene->getProtos().get1(0));
        c.bodyNodes = proto->getBody().getNum();
        c.bodyRoutes = proto->getRoutes().getNum();
    }
    // The lookup must give the outer A, not the group of that name in the PROTO body. When there
    // is no such XGroup the loop does not run and instances stays 0.
    auto* group = dynamic_cast<XGroup*>(scene->getNode(GName("A")));
    for (int i = 0; group && i < group->children.getNum(); i++)
        c.instances +=
            group->children.get1(i) && group->children.get1(i)->IsA(SnProtoInstance::info);
    return c;
}

}  // namespace

TEST(GioProtoWriter, TrickyWorldRoundTripsThroughClassicText)
{
    RecordingReporter reporter;
    SnScene* scene = ReadClassic(trickyWorld, reporter);
    // GoogleTest evaluates the streamed message only when the assertion fails, so errors[0] is
    // never read from an empty list.
    ASSERT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    const Counts before = Count(scene);
    // These fixed numbers keep the later comparisons from passing on two equally empty scenes, 0
    // against 0.
    ASSERT_EQ(before.protos, 1);
    ASSERT_EQ(before.instances, 3);

    for (GFileFormat format : {kFormatVrml, kFormatX3DClassic}) {
        const std::string text = WriteScene(scene, format);
        // The PROTO comes once, before the nodes; its IS links are written as such.
        EXPECT_EQ(text.find("PROTO Thing"), text.rfind("PROTO Thing")) << text;
        // The test before this one would also hold if the text had no PROTO at all, both searches
        // giving npos. Here npos, the largest value, is less than nothing, so a missing
        // declaration fails.
        EXPECT_LT(text.find("PROTO Thing"), text.find("DEF A Group")) << text;
        EXPECT_NE(text.find("value IS size"), std::string::npos) << text;
        EXPECT_NE(text.find("fraction_changed IS out"), std::string::npos) << text;
        EXPECT_NE(text.find("go IS set_size2"), std::string::npos) << text;

        RecordingReporter again;
        SnScene* back = ReadClassic(text, again);
        EXPECT_TRUE(again.errors.empty()) << again.errors[0] << "\n" << text;
        const Counts after = Count(back);
        EXPECT_EQ(after.protos, before.protos) << text;
        EXPECT_EQ(after.instances, before.instances) << text;
        EXPECT_EQ(after.bodyNodes, before.bodyNodes) << text;
        EXPECT_EQ(after.bodyRoutes, before.bodyRoutes) << text;

        // DEF/USE on both sides of the PROTO: the outer names stay bound to the outer nodes.
        auto* group = dynamic_cast<XGroup*>(back->getNode(GName("A")));
        ASSERT_NE(group, nullptr) << text;
        EXPECT_STREQ(group->label.getValue().getString(), "He said \"hi\" & 'bye' <x>");
        ASSERT_EQ(group->children.getNum(), 4);
        EXPECT_EQ(group->children.get1(0), group->children.get1(2));
        EXPECT_EQ(group->geometry.getValue(), group->children.get1(3));
        EXPECT_TRUE(group->children.get1(3)->IsA(XItem::info));

        // The instance keeps its values; the default of the other comes from the declaration.
        auto* instance = static_cast<SnProtoInstance*>(group->children.get1(0));
        // The field's value is fetched as text. The declaration gives size the default 2 and T
        // sets 3, so reading "3" shows that the instance's own value was written.
        GString size;
        instance->getField("size")->get(size);
        EXPECT_STREQ(size.getString(), "3") << text;
        back->Release();
    }
    scene->Release();
}

TEST(GioProtoWriter, TrickyWorldAsXML)
{
    RecordingReporter reporter;
    SnScene* scene = ReadClassic(trickyWorld, reporter);
    ASSERT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    const std::string xml = WriteScene(scene, kFormatX3D);
    std::string error;
    EXPECT_TRUE(WellFormed(xml, error)) << error << "\n" << xml;
    EXPECT_NE(xml.find("<ProtoDeclare name=\"Thing\">"), std::string::npos) << xml;
    // The search text stops right after the digit, so how the writer ends the number or the
    // attribute does not matter here.
    EXPECT_NE(xml.find("<field accessType=\"inputOutput\" name=\"size\" type=\"SFFloat\" value='2"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<connect nodeField=\"value\" protoField=\"size\"/>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<ProtoInstance name=\"Thing\" DEF=\"T\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<fieldValue name=\"size\" value='3"), std::string::npos) << xml;
    EXPECT_NE(xml.find("label=\"He said &quot;hi&quot; &amp; &apos;bye&apos; &lt;x&gt;\""),
              std::string::npos)
        << xml;
    // The code's ]]> has to be split over two CDATA sections: the first ends after the two
    // brackets, giving ]] and then ]]>, and the next opens with <![CDATA[ and takes the >. A
    // parser joins the pieces to the original text.
    EXPECT_NE(xml.find("]]]]><![CDATA[>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ROUTE fromNode=\"I\" fromField=\"fraction_changed\" toNode=\"S\" "
                       "toField=\"go\"/>"),
              std::string::npos)
        << xml;

    // It reads back with the same PROTO, instances and shared nodes.
    XTestFactory factory;
    RecordingReporter again;
    SnXMLSAXParser parser;
    parser.reporter = &again;
    parser.nodeFactory = &factory;
    auto* back = new SnScene;
    back->AddRef();
    // LoadString answers 0 on success and fills the scene it is given; the length is passed along
    // with the data.
    EXPECT_EQ(parser.LoadString(xml.data(), xml.size(), back), 0);
    EXPECT_TRUE(again.errors.empty()) << again.errors[0] << "\n" << xml;
    const Counts before = Count(scene), after = Count(back);
    EXPECT_EQ(after.protos, before.protos);
    EXPECT_EQ(after.instances, before.instances);
    EXPECT_EQ(after.bodyNodes, before.bodyNodes);
    EXPECT_EQ(after.bodyRoutes, before.bodyRoutes);
    auto* group = dynamic_cast<XGroup*>(back->getNode(GName("A")));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->label.getValue().getString(), "He said \"hi\" & 'bye' <x>");
    EXPECT_EQ(group->children.get1(0), group->children.get1(2));
    back->Release();
    scene->Release();
}

TEST(GioProtoWriter, DeclarationOnceAndBeforeALoneInstance)
{
    RecordingReporter reporter;
    SnScene* scene = ReadClassic(trickyWorld, reporter);
    auto* group = dynamic_cast<XGroup*>(scene->getNode(GName("A")));
    ASSERT_NE(group, nullptr);
    GString text;
    // Only the instance is written, not the scene, so the writer has to find the declaration
    // through the instance and put it first.
    ASSERT_TRUE(GioTraversal::WriteString(group->children.get1(0), kFormatVrml, nullptr, text));
    const std::string s = text.getString();
    EXPECT_LT(s.find("PROTO Thing"), s.find("DEF T Thing")) << s;
    // The order test above would also hold if the instance were missing, since its search would
    // give npos; this line rules that out.
    EXPECT_NE(s.find("DEF T Thing"), std::string::npos) << s;
    // Without writeProtos the instance stands alone.
    ASSERT_TRUE(
        GioTraversal::WriteString(group->children.get1(0), kFormatVrml, "writeProtos=false", text));
    EXPECT_EQ(std::string(text.getString()).find("PROTO"), std::string::npos) << text.getString();
    scene->Release();
}

TEST(GioProtoWriter, ProtosAsGroups)
{
    RecordingReporter reporter;
    SnScene* scene = ReadClassic(trickyWorld, reporter);
    // Each instance is to be replaced by a Group that keeps the DEF name, so neither the keyword
    // nor the type name may be left anywhere. Searching for PROTO covers EXTERNPROTO as well.
    const std::string text = WriteScene(scene, kFormatVrml, "protosAsGroups=true");
    EXPECT_EQ(text.find("PROTO"), std::string::npos) << text;
    EXPECT_EQ(text.find("Thing"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF T Group {"), std::string::npos) << text;
    EXPECT_NE(text.find("children ["), std::string::npos) << text;
    RecordingReporter again;
    SnScene* back = ReadClassic(text, again);
    EXPECT_TRUE(again.errors.empty()) << again.errors[0] << "\n" << text;
    back->Release();
    scene->Release();
}

TEST(GioProtoWriter, ExtensionTypesAreDeclaredOnce)
{
    auto group = MakeNode<XGroup>();
    // Two nodes of one type are needed to show that the declaration is written once per type and
    // not once per node.
    group->children.append(new XItem);
    group->children.append(new XItem);
    for (const char* options : {"", "writeExternProtos=false"}) {
        auto* memory = new GioStringStream;
        GioTraversal writer(memory);
        writer.SetOptions(options);
        // The node is traversed directly, without WriteScene() above, because that helper switches
        // extern declarations off.
        group->Traverse(writer);
        const std::string text = memory->getText().getString();
        if (*options) {
            EXPECT_EQ(text.find("EXTERNPROTO"), std::string::npos) << text;
            continue;
        }
        // Equal first and last positions allow one occurrence or none; the field line and the URLs
        // looked for next rule out none.
        EXPECT_EQ(text.find("EXTERNPROTO Item"), text.rfind("EXTERNPROTO Item")) << text;
        EXPECT_NE(text.find("\texposedField SFFloat value\n"), std::string::npos) << text;
        EXPECT_NE(text.find("[\"urn:inet:"), std::string::npos) << text;
        EXPECT_NE(text.find("/vrml/protos/nodes.wrl#Item\",\"nodes.wrl#Item\"]"), std::string::npos)
            << text;
        EXPECT_EQ(text.find("EXTERNPROTO Group"), std::string::npos) << text;
    }
}

TEST(GioProtoWriter, ExternProtoWithSeveralUrls)
{
    const char* world = R"(#VRML V2.0 utf8
EXTERNPROTO Ext [ exposedField SFFloat value eventOut SFFloat changed field MFString text ]
  [ "lib.wrl#Ext" "http://example.org/lib.wrl#Ext" "urn:x-none:Ext" ]
DEF E Ext { value 2 }
Ext { }
)";
    RecordingReporter reporter;
    SnScene* scene = ReadClassic(world, reporter);
    ASSERT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    ASSERT_EQ(scene->getProtos().getNum(), 1);
    for (GFileFormat format : {kFormatVrml, kFormatX3DClassic}) {
        const std::string text = WriteScene(scene, format);
        EXPECT_EQ(text.find("EXTERNPROTO Ext ["), text.rfind("EXTERNPROTO Ext [")) << text;
        EXPECT_NE(
            text.find("[\"lib.wrl#Ext\",\"http://example.org/lib.wrl#Ext\",\"urn:x-none:Ext\"]"),
            std::string::npos)
            << text;
        // The access type is spelled by the encoding: exposedField in VRML97 is inputOutput in X3D
        // classic.
        EXPECT_NE(text.find(format == kFormatVrml ? "\texposedField SFFloat value\n"
                                                  : "\tinputOutput SFFloat value\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("DEF E Ext {value 2"), std::string::npos) << text;
        RecordingReporter again;
        SnScene* back = ReadClassic(text, again);
        EXPECT_TRUE(again.errors.empty()) << again.errors[0] << "\n" << text;
        ASSERT_EQ(back->getProtos().getNum(), 1) << text;
        // The cast tells an extern declaration from a PROTO with a body, so a writer that turned
        // one into the other would fail here. The three URLs must survive as separate values, and
        // the interface its three fields: value, changed and text.
        auto* ext = dynamic_cast<SnExternProto*>(back->getProtos().get1(0));
        ASSERT_NE(ext, nullptr) << text;
        EXPECT_EQ(ext->url.getNum(), 3);
        EXPECT_EQ(ext->getInterface().getNumFields(), 3);
        EXPECT_EQ(back->children.getNum(), 2);
        back->Release();
    }
    const std::string xml = WriteScene(scene, kFormatX3D);
    std::string error;
    EXPECT_TRUE(WellFormed(xml, error)) << error << "\n" << xml;
    // The attribute stands in single quotes and holds a list of quoted strings, so each double
    // quote inside appears as &quot;.
    EXPECT_NE(xml.find("<ExternProtoDeclare name=\"Ext\" "
                       "url='&quot;lib.wrl#Ext&quot;,&quot;http://example.org/"
                       "lib.wrl#Ext&quot;,&quot;urn:x-none:Ext&quot;'>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<field accessType=\"outputOnly\" name=\"changed\" type=\"SFFloat\"/>"),
              std::string::npos)
        << xml;
    scene->Release();
}
