// What the scene writer writes reads back the same: node names and declarations that other
// readers accept, the X3D header and Script code kept through X3D XML, both readers giving one
// answer to one declaration, and written worlds that write again to the same text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "player/SnScene.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFString.h"
#include "support/ProcessTempDir.h"
#include "tools/ProbeReporter.h"
#include "tools/ProbeWorld.h"

namespace {

namespace fs = std::filesystem;

// The scene is null exactly when reading failed, so callers test it alone; error is filled only in
// that case and may be empty even then.
struct Reading {
    Ref<SnScene> scene;
    std::string error;  // the first reported error
};

// Reads a world by the probe's road (format detection by the file's name and text).
Reading ReadFromFile(const std::string& path)
{
    Reading read;
    read.scene = new SnScene;
    ProbeReporter reporter;
    GString message;
    if (!ProbeReadWorld(path.c_str(), reporter, read.scene.get(), message)) {
        // The message can hold a null pointer, from which a std::string must not be built.
        read.error = message.getString() ? message.getString() : "";
        // Whatever was read before the error is dropped, so no test goes on with half a world.
        read.scene = nullptr;
    }
    return read;
}

// The file is read in binary mode, so texts are compared byte for byte, line ends included. A file
// that cannot be opened gives an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Save(const std::string& name, const std::string& text)
{
    const std::string path = ProcessTempDir() + name;
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before its path is handed out. Saving under the same name again replaces
    // the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The reader judges the format partly by the file's name, so the ending must fit the encoding.
// Every other encoding name, such as vrml97, gets .wrl.
const char* Extension(const char* encoding)
{
    return std::strcmp(encoding, "x3d") == 0 ? ".x3d"
        : std::strcmp(encoding, "x3dv") == 0 ? ".x3dv"
                                             : ".wrl";
}

// Writes scene in the encoding to a file named after name; answers the file's path.
std::string WriteIn(SnScene* scene, const char* encoding, const std::string& name)
{
    // For example, the name linked in x3dv gives linked-x3dv.x3dv. The same name and encoding
    // overwrite the earlier file, which is why the tests that write twice add "-again" the second
    // time.
    const std::string path = ProcessTempDir() + name + "-" + encoding + Extension(encoding);
    GString message;
    EXPECT_TRUE(ProbeWriteScene(scene, ProbeEncodingFormat(encoding), path.c_str(), message))
        << message.getString();
    return path;
}

// Where a declaration stands that no reader takes in classic text: inside a node, or after the
// first node of the world or of a PROTO body. Empty when every declaration comes first.
std::string MisplacedDeclaration(const std::string& text)
{
    // One entry per open brace or bracket. What matters for a declaration is only the innermost
    // entry: it must be a body, and no node may have started in it yet.
    struct Level {
        bool body;  // the world or a PROTO body: declarations may stand here
        bool nodeSeen;
    };
    // The world itself is the first level. It is never popped, so back() always has an entry, even
    // if the text closes more brackets than it opens.
    std::vector<Level> levels {{true, false}};
    // The flag stays set through the whole interface, also across the braces of a default value
    // such as BooleanFilter {}, until the brace of the body is met.
    bool protoHeader = false;  // between PROTO and the brace of its body
    size_t at = 0;
    // Gives the next token and moves at past it, or answers false at the end of the text.
    // Brackets, braces and commas are tokens of one character, a quoted string is one token with
    // its quotes, and anything else runs up to the next space, quote or bracket.
    auto next = [&](std::string& token) {
        for (;;) {
            while (at < text.size() && std::isspace((unsigned char)text[at]))
                ++at;
            // A comment runs to the end of its line, and the file's header line is skipped in this
            // way too. A # inside a string, as in a URL, never gets here because the string is
            // taken whole.
            if (at < text.size() && text[at] == '#') {
                at = text.find('\n', at);
                at = at == std::string::npos ? text.size() : at;
                continue;
            }
            break;
        }
        if (at >= text.size())
            return false;
        const size_t start = at;
        // Strings are swallowed as one token so that braces or the word PROTO in Script code do
        // not disturb the levels. A backslash skips the character after it, so an escaped quote
        // does not end the string.
        if (text[at] == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at)
                if (text[at] == '\\')
                    ++at;
            ++at;
        } else if (std::strchr("[]{},", text[at])) {
            ++at;
        } else {
            while (at < text.size() && !std::isspace((unsigned char)text[at]) &&
                   !std::strchr("[]{},\"", text[at]))
                ++at;
        }
        token = text.substr(start, at - start);
        return true;
    };
    std::string token, previous;
    while (next(token)) {
        // At this point at stands behind the token, so the newlines before it, plus one, give the
        // line on which the token ends.
        const size_t line = (size_t)std::count(text.begin(), text.begin() + (long)at, '\n') + 1;
        if (token == "PROTO" || token == "EXTERNPROTO") {
            if (!levels.back().body)
                return token + " inside a node, line " + std::to_string(line);
            if (levels.back().nodeSeen)
                return token + " after a node, line " + std::to_string(line);
            // An EXTERNPROTO has no body, only an interface and URLs, so no brace is awaited after
            // it.
            protoHeader = token == "PROTO";
        } else if (token == "{") {
            // The body's brace follows directly on the ] that closes the interface. In PROTO
            // Holder [ initializeOnly SFNode kid BooleanFilter {} ] { the first brace follows
            // BooleanFilter and is a node's; the second follows ] and opens the body.
            const bool body = protoHeader && previous == "]";
            protoHeader = protoHeader && !body;
            // A node's brace marks the level it stands in, so a later declaration there is
            // misplaced. The body's brace does not, so one PROTO may follow another.
            if (!body)
                levels.back().nodeSeen = true;
            levels.push_back({body, false});
        } else if (token == "[") {
            // A list is no place for declarations, whether it holds children or an interface, so
            // its level is not a body.
            levels.push_back({false, false});
        } else if ((token == "]" || token == "}") && levels.size() > 1) {
            levels.pop_back();
        }
        previous = token;
    }
    return std::string();
}

// The node factories must exist before any world is read, so they are made once for the whole
// suite and deleted after its last test. The tests hold their scenes in local references, which
// are gone by then.
class GioRewrite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SnDB::createFactories(); }
    static void TearDownTestSuite() { SnDB::deleteFactories(); }
};

}  // namespace

TEST_F(GioRewrite, X3DNodesKeepTheirStandardNamesAndClasses)
{
    const std::string source =
        Save("x3d-nodes.x3d",
             "<?xml version='1.0' encoding='UTF-8'?>\n"
             "<X3D profile='Immersive' version='3.0'><Scene>\n"
             "<Transform translation='1 2 3'>\n"
             " <Switch DEF='S' whichChoice='0'><Shape><Box/></Shape></Switch>\n"
             " <LOD DEF='L' range='10'><Group/><Group/></LOD>\n"
             " <Collision DEF='C' enabled='false'><Group/></Collision>\n"
             "</Transform>\n"
             "<KeySensor DEF='K' enabled='false'/>\n"
             "</Scene></X3D>\n");
    const Reading original = ReadFromFile(source);
    ASSERT_TRUE(original.scene) << original.error;
    // Pairs of a DEF name in the source and the node type that must be written for it.
    const char* const names[][2] = {
        {"S", "Switch"}, {"L", "LOD"}, {"C", "Collision"}, {"K", "KeySensor"}};
    for (const char* encoding : {"x3d", "x3dv"}) {
        SCOPED_TRACE(encoding);
        const std::string written = WriteIn(original.scene.get(), encoding, "x3d-nodes");
        const std::string text = FileText(written);
        const Reading back = ReadFromFile(written);
        ASSERT_TRUE(back.scene) << back.error << "\n" << text;
        for (const auto& name : names) {
            SnNode* before = original.scene->getNode(GName(name[0]));
            SnNode* after = back.scene->getNode(GName(name[0]));
            ASSERT_TRUE(before && after) << name[0];
            // The class is compared as well as the text, since a reader could accept the standard
            // name and still build a different class for it.
            EXPECT_STREQ(after->ClassName(), before->ClassName());
            // The expected text is, for the first pair, <Switch DEF="S" in XML and DEF S Switch {
            // in classic text. The XML form stops after the name because other attributes may
            // follow.
            const std::string element = std::strcmp(encoding, "x3d") == 0
                ? std::string("<") + name[1] + " DEF=\"" + name[0] + "\""
                : std::string("DEF ") + name[0] + " " + name[1] + " {";
            EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
            // The X3D suffix belongs to the names that VRML97 output declares, such as SwitchX3D;
            // it must not get into an X3D file.
            EXPECT_EQ(text.find(std::string(name[1]) + "X3D"), std::string::npos) << text;
        }
    }
    // VRML97 has no such nodes: the declaration that stands for them stays.
    const std::string vrml = FileText(WriteIn(original.scene.get(), "vrml97", "x3d-nodes"));
    for (const auto& name : names)
        EXPECT_NE(vrml.find(std::string("EXTERNPROTO ") + name[1] + "X3D"), std::string::npos)
            << name[1] << "\n"
            << vrml;
}

TEST_F(GioRewrite, DeclarationsPrecedeTheFirstNodeOfTheirLevel)
{
    // Extension types met inside groups, inside a PROTO body and in an instance's field value;
    // then PROTOs whose interface default is of a type VRML97 lacks, classic and XML: what the
    // default needs is declared before the PROTO statement, and the instance that takes the
    // default writes no field and no DEF name the file never gave.
    const struct {
        const char* name;
        const char* text;
    } sources[] = {
        {"declarations.x3d",
         "<?xml version='1.0' encoding='UTF-8'?>\n"
         "<X3D profile='Immersive' version='3.0'><Scene>\n"
         "<ProtoDeclare name='Choice'>\n"
         " <ProtoInterface><field name='kids' type='MFNode' accessType='initializeOnly'/>"
         "</ProtoInterface>\n"
         " <ProtoBody><Group><Switch whichChoice='0'><Group/></Switch></Group></ProtoBody>\n"
         "</ProtoDeclare>\n"
         "<Transform translation='1 0 0'>\n"
         " <Group><Switch whichChoice='0'><Shape><Box/></Shape></Switch></Group>\n"
         " <ProtoInstance name='Choice'><fieldValue name='kids'><LOD/></fieldValue>"
         "</ProtoInstance>\n"
         "</Transform>\n"
         "</Scene></X3D>\n"},
        {"default-declaration.x3dv",
         "#X3D V3.0 utf8\nPROFILE Immersive\n"
         "PROTO Holder [ initializeOnly SFNode kid BooleanFilter {} ]\n"
         "{ Transform { translation 2 0 0 children Shape { geometry Box {} } } }\n"
         "Transform { translation 1 0 0 children [ Holder {} ] }\n"},
        {"default-declaration.x3d",
         "<?xml version='1.0' encoding='UTF-8'?>\n"
         "<X3D profile='Immersive' version='3.0'><Scene>\n"
         "<ProtoDeclare name='Holder'>\n"
         " <ProtoInterface><field name='kid' type='SFNode' accessType='initializeOnly'>"
         "<Switch whichChoice='0'><Shape><Box/></Shape></Switch></field></ProtoInterface>\n"
         " <ProtoBody><Transform translation='2 0 0'><Shape><Box/></Shape></Transform>"
         "</ProtoBody>\n"
         "</ProtoDeclare>\n"
         "<Transform translation='1 0 0'><ProtoInstance name='Holder'/></Transform>\n"
         "</Scene></X3D>\n"},
    };
    for (const auto& source : sources) {
        const Reading original = ReadFromFile(Save(source.name, source.text));
        ASSERT_TRUE(original.scene) << source.name << ": " << original.error;
        for (const char* encoding : {"vrml97", "x3d", "x3dv"}) {
            SCOPED_TRACE(std::string(source.name) + " in " + encoding);
            const std::string written = WriteIn(original.scene.get(), encoding, source.name);
            const std::string text = FileText(written);
            // The checker splits classic text into tokens, so it has nothing to say about XML.
            if (std::strcmp(encoding, "x3d") != 0) {
                EXPECT_EQ(MisplacedDeclaration(text), "") << text;
            }
            // None of the sources gives a DEF name, so one in the output would be the writer's
            // invention. The whole text is searched, so a source added here must not contain these
            // letters in any other place.
            EXPECT_EQ(text.find("DEF"), std::string::npos) << text;
            const Reading back = ReadFromFile(written);
            ASSERT_TRUE(back.scene) << back.error << "\n" << text;
            const std::string again =
                WriteIn(back.scene.get(), encoding, std::string(source.name) + "-again");
            // The comparison is between the first and the second written text, not with the
            // source, whose layout and spelling the writer need not keep.
            EXPECT_EQ(FileText(again), text);
        }
    }
    // This reads the first source again from the file that the loop above saved.
    const Reading original = ReadFromFile(ProcessTempDir() + sources[0].name);
    ASSERT_TRUE(original.scene) << original.error;
    const std::string vrml = FileText(WriteIn(original.scene.get(), "vrml97", "declarations"));
    // The body declares what it uses in its own scope, and the world again in its own.
    const size_t body = vrml.find("PROTO Choice");
    // Each search starts where the one before it ended, so inBody is the declaration after PROTO
    // Choice and world is a second one further on. The two scopes do not share declarations, so
    // one occurrence is too few.
    const size_t inBody = vrml.find("EXTERNPROTO SwitchX3D", body);
    const size_t world = vrml.find("EXTERNPROTO SwitchX3D", inBody + 1);
    EXPECT_NE(inBody, std::string::npos) << vrml;
    EXPECT_NE(world, std::string::npos) << vrml;
    EXPECT_NE(vrml.find("EXTERNPROTO LODX3D"), std::string::npos) << vrml;
    // The LOD stands only in an instance's field value, deep inside the Transform, yet its
    // declaration must come before that first node.
    EXPECT_LT(vrml.find("EXTERNPROTO LODX3D"), vrml.find("Transform {")) << vrml;

    // The checker itself: a declaration inside a children list is found.
    EXPECT_NE(MisplacedDeclaration("Group { children [ EXTERNPROTO A [] \"a\" A {} ] }"), "");
    // The second misplaced case is a PROTO after a node of the world. The correct text that
    // follows has a PROTO at the start of another's body, a node after it there, and A {} only
    // after the outer body is closed; the answer must be empty.
    EXPECT_NE(MisplacedDeclaration("Group {} PROTO A [] { Group {} }"), "");
    EXPECT_EQ(MisplacedDeclaration("PROTO A [ field SFNode n NULL ] { PROTO B [] { Group {} } "
                                   "B {} }\nA {}"),
              "");
}

TEST_F(GioRewrite, TheX3DHeaderIsWrittenAgain)
{
    const std::string source = Save("header.x3d",
                                    "<?xml version='1.0' encoding='UTF-8'?>\n"
                                    "<X3D profile='Interactive' version='3.0'>\n"
                                    "<head>\n"
                                    " <component name='Navigation' level='2'/>\n"
                                    " <meta name='title' content='A &amp; B'/>\n"
                                    "</head>\n"
                                    "<Scene><Group/></Scene></X3D>\n");
    const Reading original = ReadFromFile(source);
    ASSERT_TRUE(original.scene) << original.error;
    // The same three header facts in both notations. The source's &amp; stands for a plain &, so
    // XML must escape it again while classic text shows it bare.
    const struct {
        const char* encoding;
        const char* profile;
        const char* component;
        const char* meta;
    } forms[] = {
        {"x3d", "<X3D profile=\"Interactive\"", "<component name=\"Navigation\" level=\"2\"/>",
         "<meta name=\"title\" content=\"A &amp; B\"/>"},
        {"x3dv", "PROFILE Interactive\n", "COMPONENT Navigation:2\n", "META \"title\" \"A & B\""},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.encoding);
        const std::string written = WriteIn(original.scene.get(), form.encoding, "header");
        // The loop covers the file written from the original and one written from reading that
        // file back, so a header part that is written but not read again is noticed as well.
        for (const std::string& path :
             {written, WriteIn(ReadFromFile(written).scene.get(), form.encoding, "header-again")}) {
            const std::string text = FileText(path);
            EXPECT_NE(text.find(form.profile), std::string::npos) << text;
            EXPECT_NE(text.find(form.component), std::string::npos) << text;
            EXPECT_NE(text.find(form.meta), std::string::npos) << text;
        }
    }
}

TEST_F(GioRewrite, BothReadersAnswerALinkedDeclarationThatClashesAlike)
{
    // The Script's own url implies an event url_changed; declaring one, linked to the
    // interface, clashes with it as an unlinked declaration does.
    const std::string classic = Save("clash-linked.wrl",
                                     "#VRML V2.0 utf8\n"
                                     "PROTO P [ eventOut MFString url_changed ] {\n"
                                     "  Script { eventOut MFString url_changed IS url_changed }\n"
                                     "}\n"
                                     "P {}\n");
    const std::string xml =
        Save("clash-linked.x3d",
             "<?xml version='1.0' encoding='UTF-8'?>\n"
             "<X3D profile='Immersive' version='3.0'><Scene>\n"
             "<ProtoDeclare name='P'><ProtoInterface>"
             "<field name='url_changed' type='MFString' accessType='outputOnly'/>"
             "</ProtoInterface><ProtoBody>"
             "<Script><field name='url_changed' type='MFString' accessType='outputOnly'/>"
             "<IS><connect nodeField='url_changed' protoField='url_changed'/></IS></Script>"
             "</ProtoBody></ProtoDeclare>\n"
             "<ProtoInstance name='P'/>\n"
             "</Scene></X3D>\n");
    const Reading fromClassic = ReadFromFile(classic);
    const Reading fromXml = ReadFromFile(xml);
    // This holds too if both readers take the declaration. The search of the messages below
    // settles that both refuse it, since error is filled only when reading fails.
    EXPECT_EQ(bool(fromClassic.scene), bool(fromXml.scene))
        << "classic: " << fromClassic.error << "\nxml: " << fromXml.error;
    for (const Reading* read : {&fromClassic, &fromXml})
        EXPECT_NE(read->error.find("url_changed , event/field with this name already defined"),
                  std::string::npos)
            << read->error;

    // Without the clash the linked event reads in both, and what is written reads back.
    const std::string renamed =
        Save("linked.wrl",
             "#VRML V2.0 utf8\n"
             "PROTO P [ eventOut MFString code_changed ] {\n"
             "  Script { eventOut MFString code_changed IS code_changed url \"javascript:\" }\n"
             "}\n"
             "P {}\n");
    // Here the event is called code_changed, which does not collide with what url implies, so the
    // IS link itself is shown to work in both readers.
    const Reading linked = ReadFromFile(renamed);
    ASSERT_TRUE(linked.scene) << linked.error;
    for (const char* encoding : {"vrml97", "x3d", "x3dv"}) {
        const std::string written = WriteIn(linked.scene.get(), encoding, "linked");
        const Reading back = ReadFromFile(written);
        EXPECT_TRUE(back.scene) << encoding << ": " << back.error << "\n" << FileText(written);
    }
}

TEST_F(GioRewrite, ScriptCodeInCDataIsKeptByteForByte)
{
    // The code starts and ends with line breaks and spaces and has a tab inside, so trimming or
    // normalising of white space would show.
    const std::string code = "\n  ecmascript:\nfunction initialize() {\n\tvalue = 1;\n}\n  ";
    // There is white space between the field element and the CDATA section, and a line break after
    // it. Neither may become part of the code.
    const std::string source = Save("cdata.x3d",
                                    "<?xml version='1.0' encoding='UTF-8'?>\n"
                                    "<X3D profile='Immersive' version='3.0'><Scene>\n"
                                    "<Script DEF='S'>"
                                    "<field name='value' type='SFInt32' accessType='outputOnly'/>"
                                    "\n  <![CDATA[" +
                                        code + "]]>\n</Script>\n</Scene></X3D>\n");
    const Reading original = ReadFromFile(source);
    ASSERT_TRUE(original.scene) << original.error;
    // Answers the code only if the Script S exists and its url holds exactly one string.
    // Everything else gives "(none)", which cannot equal the code, so no separate null tests are
    // needed below.
    auto url = [](const Reading& read) {
        SnNode* script = read.scene ? read.scene->getNode(GName("S")) : nullptr;
        auto* field = script ? dynamic_cast<SnMFString*>(script->getField("url")) : nullptr;
        return field && field->getNum() == 1 ? std::string((*field)[0].getString())
                                             : std::string("(none)");
    };
    // The first reading is settled here, so a difference in the loop comes from writing or from
    // reading back.
    EXPECT_EQ(url(original), code);
    for (const char* encoding : {"x3d", "x3dv", "vrml97"}) {
        SCOPED_TRACE(encoding);
        const std::string written = WriteIn(original.scene.get(), encoding, "cdata");
        // Only XML can hold the code literally, in a CDATA section. The classic encodings put it
        // into a quoted string, so for them just the value read back is compared.
        if (std::strcmp(encoding, "x3d") == 0) {
            EXPECT_NE(FileText(written).find("<![CDATA[" + code + "]]>"), std::string::npos)
                << FileText(written);
        }
        const Reading back = ReadFromFile(written);
        EXPECT_EQ(url(back), code) << back.error;
    }
}

#ifdef ORVANE_SHARED_DIR

TEST_F(GioRewrite, WrittenWorldsWriteAgainToTheSameText)
{
    const fs::path corpus = fs::path(ORVANE_SHARED_DIR) / "corpus" / "sourcebook";
    // The corpus is optional at run time: without the directory the test is reported as skipped
    // and not as failed.
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    // Worlds of every kind, each in its three encodings: X3D Switch, LOD and Collision nodes and
    // their VRML97 forms, PROTOs and EXTERNPROTOs, Scripts with inline code, profiles and META.
    const char* const worlds[] = {
        "Chapter11-Grouping/Figure11.1CafeSignSwitchResolutions",
        "Chapter25-LevelOfDetail/Figure25.05ThreeTorchesSingleLOD",
        "Chapter27-SensingVisibilityProximityCollision/Figure27.3CollisionDetectionSpinningOrb",
        "Chapter30-Scripts/Figure30.5ScriptTorusBuilder",
        "Chapter31-Prototypes/Figure31.6DonutPrototype",
        "Chapter31-Prototypes/Figure31.2MaterialPrototypesLibrary",
        "Chapter10-Materials/Figure10.08BlinkingSphere",
    };
    int compared = 0;
    for (const char* world : worlds) {
        for (const char* kind : {".wrl", ".x3d", ".x3dv"}) {
            const std::string path = (corpus / (std::string(world) + kind)).string();
            const Reading original = ReadFromFile(path);
            if (!original.scene) {
                // A world that cannot be read is noted as a failure, but the loop goes on, so one
                // run reports all the troubled files.
                ADD_FAILURE() << path << ": " << original.error;
                continue;
            }
            for (const char* encoding : {"vrml97", "x3d", "x3dv"}) {
                // The name keeps the source's ending, so the three kinds of one world do not
                // overwrite each other: Figure30.5ScriptTorusBuilder.wrl written as XML becomes
                // Figure30.5ScriptTorusBuilder.wrl-x3d.x3d.
                const std::string name = fs::path(path).filename().string();
                const std::string first = WriteIn(original.scene.get(), encoding, name);
                const Reading again = ReadFromFile(first);
                if (!again.scene) {
                    ADD_FAILURE() << encoding << " of " << path
                                  << " does not read back: " << again.error;
                    continue;
                }
                const std::string second = WriteIn(again.scene.get(), encoding, name + "-again");
                // The first written text is the measure, not the source file: whatever the writer
                // settles on once, it must repeat after a round through the reader.
                EXPECT_EQ(FileText(second), FileText(first)) << encoding << " of " << path;
                ++compared;
            }
        }
    }
    // Seven worlds in three source kinds, each written in three encodings, make 63 comparisons.
    // The count follows the length of the list and fails if any combination was left out by a
    // continue above.
    EXPECT_EQ(compared, 3 * 3 * (int)(sizeof worlds / sizeof worlds[0]));
}

#endif
