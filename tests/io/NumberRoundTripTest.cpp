// Numbers written by every encoding read back as the same floats: random bit patterns, the
// extremes and small values the fixed format would round away. Strings read back as the same
// bytes, except what XML 1.0 cannot carry, which the XML writer replaces by U+FFFD, and a CR LF
// pair inside a quoted string, which the classic syntax reads as LF.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"

namespace {

class NumberClassicParser : public SnTextParser {
public:
    SnNode* createInstance(const GName& typeName) override
    {
        return factory.createInstance(typeName);
    }
    XTestFactory factory;
};

std::vector<float> SampleFloats()
{
    std::vector<float> values = {0.0f,     -0.0f,   1.0f,       0.1f,         4e-8f,
                                 -4e-8f,   1e-30f,  123456.7f,  16777217.0f,  FLT_MAX,
                                 -FLT_MAX, FLT_MIN, -FLT_MIN,   FLT_TRUE_MIN, 3.4028e38f,
                                 1e-7f,    5e-8f,   0.00001234f};
    std::mt19937 random(46);
    while (values.size() < 300) {
        const uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f))
            values.push_back(f);
    }
    return values;
}

// Writes item in the encoding and reads it back; answers the item read, held by scene.
XItem* WriteAndRead(XItem* item, const char* format, SnScene* scene, std::string& text)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.writeExternProtos = false;
    writer.SetOptions(format);
    const bool xml = writer.xmlEncoding;
    if (xml)
        writer.DoBeginScene();
    writer.Do(item);
    if (xml)
        writer.DoEndScene();
    text = memory->getText().getString();

    RecordingReporter reporter;
    if (xml) {
        XTestFactory factory;
        SnXMLSAXParser parser;
        parser.reporter = &reporter;
        parser.nodeFactory = &factory;
        EXPECT_EQ(parser.LoadString(text.data(), text.size(), scene), 0);
    } else {
        NumberClassicParser parser;
        parser.reporter = &reporter;
        parser.setString(text.c_str(), false);
        parser.scene = scene;
        parser.pushNameSpace(scene->getNameSpace());
        SnMFNode root;
        EXPECT_TRUE(root.readValueList(&parser, -1));
        parser.popNameSpace();
        parser.scene = nullptr;
        root.deleteAll();
    }
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    return static_cast<XItem*>(scene->getNode(GName("N")));
}

const char* const kEncodings[] = {"format=VRML97", "format=X3D-VRML", "format=X3D",
                                  "format=VRML97,format=MPEG-4"};

// UTF-8 of a code point.
std::string Utf8(uint32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Text that every encoding carries: characters of XML 1.0, markup, quotes, backslashes and the
// blanks that attribute values would fold into spaces.
std::string RandomText(std::mt19937& random)
{
    static const char* const pieces[] = {"\"", "\\",   "'",  "&", "<",  ">",     "]]>", "\t",
                                         "\n", "\r\n", "\r", " ", "  ", "&amp;", "#",   "\\\""};
    std::string s;
    const int length = int(random() % 24);
    for (int i = 0; i < length; ++i) {
        switch (random() % 4) {
        case 0:
            s += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            break;
        case 1:
            s += char(0x20 + random() % 0x5F);
            break;
        default: {
            uint32_t c = 0x80 + random() % 0x10FF80;
            if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
                c = 0xE9;
            s += Utf8(c);
        }
        }
    }
    return s;
}

bool IsXML(const char* format)
{
    return std::strstr(format, "format=X3D") && !std::strstr(format, "VRML");
}

// The text a quoted string of the classic syntax reads as: a CR LF pair in it is one LF.
std::string ClassicText(std::string s)
{
    for (size_t at = 0; (at = s.find("\r\n", at)) != std::string::npos; ++at)
        s.erase(at, 1);
    return s;
}

// Writes the strings in an item's MFString and the first in a group's SFString, and reads them
// back. List values are quoted strings of the classic syntax in every encoding; the XML
// encoding writes a single string as the attribute value itself.
void ExpectStringsReadBack(const std::vector<std::string>& strings,
                           std::vector<std::string> expected, const char* format)
{
    std::string expectedLabel = expected.empty() ? "" : expected[0];
    for (std::string& text : expected)
        text = ClassicText(text);
    if (!IsXML(format))
        expectedLabel = ClassicText(expectedLabel);
    auto* item = new XItem;
    item->AddRef();
    item->setName(GName("N"));
    item->string.makeRoom((int)strings.size(), true);
    for (size_t i = 0; i < strings.size(); ++i)
        item->string.set1((int)i, GString(strings[i].c_str()));
    auto* group = new XGroup;
    group->label.setValue(GString(strings.empty() ? "" : strings[0].c_str()));
    group->children.append(item);
    group->AddRef();
    auto* scene = new SnScene;
    scene->AddRef();
    std::string text;
    auto* memory = new GioStringStream;
    {
        GioTraversal writer(memory);
        writer.writeExternProtos = false;
        writer.SetOptions(format);
        group->setName(GName("G"));
        item->setName(GName("N"));
        const bool xml = writer.xmlEncoding;
        if (xml)
            writer.DoBeginScene();
        writer.Do(group);
        if (xml)
            writer.DoEndScene();
        text = memory->getText().getString();
    }
    RecordingReporter reporter;
    if (IsXML(format)) {
        XTestFactory factory;
        SnXMLSAXParser parser;
        parser.reporter = &reporter;
        parser.nodeFactory = &factory;
        EXPECT_EQ(parser.LoadString(text.data(), text.size(), scene), 0);
    } else {
        NumberClassicParser parser;
        parser.reporter = &reporter;
        parser.setString(text.c_str(), false);
        parser.scene = scene;
        parser.pushNameSpace(scene->getNameSpace());
        SnMFNode root;
        EXPECT_TRUE(root.readValueList(&parser, -1));
        parser.popNameSpace();
        parser.scene = nullptr;
        root.deleteAll();
    }
    SCOPED_TRACE(std::string(format) + "\n" + text);
    EXPECT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    auto* back = static_cast<XItem*>(scene->getNode(GName("N")));
    auto* backGroup = static_cast<XGroup*>(scene->getNode(GName("G")));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(backGroup, nullptr);
    ASSERT_EQ(back->string.getNum(), (int)expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::string(back->string[(int)i].getString()), expected[i]) << "string " << i;
    }
    if (!expected.empty()) {
        EXPECT_EQ(std::string(backGroup->label.getValue().getString()), expectedLabel);
    }
    scene->Release();
    group->Release();
    item->Release();
}

}  // namespace

TEST(StringRoundTrip, TextReadsBackInEveryEncoding)
{
    std::mt19937 random(4646);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> strings;
        for (int i = 0; i < 4; ++i)
            strings.push_back(RandomText(random));
        for (const char* format : kEncodings)
            ExpectStringsReadBack(strings, strings, format);
    }
}

TEST(StringRoundTrip, XMLReplacesWhatItCannotCarry)
{
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* text;
        std::string xml;
    };
    const Case cases[] = {
        {"a\x01"
         "b",
         "a" + r + "b"},
        {"\x1F\x0B\x0C", r + r + r},
        {"\x7F", "\x7F"},                          // allowed in XML 1.0
        {"caf\xC3\xA9", "caf\xC3\xA9"},            // two-byte character kept
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte character kept
        {"a\xFF"
         "b",
         "a" + r + "b"},              // not UTF-8
        {"\xC0\xAF", r + r},          // overlong '/'
        {"\xED\xA0\x80", r + r + r},  // a surrogate
        {"\xEF\xBF\xBF", r + r + r},  // U+FFFF is no XML character
        {"\xE2\x82", r + r},          // cut short at the end
        {"\xE2\x82"
         "x",
         r + r + "x"},                        // cut short before a character
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectStringsReadBack({c.text}, {c.xml}, "format=X3D");
        // The classic encodings carry every byte.
        ExpectStringsReadBack({c.text}, {c.text}, "format=X3D-VRML");
        ExpectStringsReadBack({c.text}, {c.text}, "format=VRML97");
    }
}

TEST(NumberRoundTrip, FloatsReadBackBitForBitInEveryEncoding)
{
    const std::vector<float> values = SampleFloats();
    for (const char* format : kEncodings) {
        for (size_t first = 0; first < values.size(); first += 3) {
            auto* item = new XItem;
            item->AddRef();
            item->setName(GName("N"));
            item->value.setValue(values[first]);
            std::vector<Point3<float>> points;
            for (size_t i = first; i + 2 < values.size() && i < first + 30; i += 3)
                points.emplace_back(values[i], values[i + 1], values[i + 2]);
            item->point.makeRoom((int)points.size(), false);
            for (size_t i = 0; i < points.size(); ++i)
                item->point.editValues().getData()[i] = points[i];
            item->point.setDefault(false);
            auto* scene = new SnScene;
            scene->AddRef();
            std::string text;
            XItem* back = WriteAndRead(item, format, scene, text);
            SCOPED_TRACE(std::string(format) + "\n" + text);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->value.getValue(), item->value.getValue());
            ASSERT_EQ(back->point.getNum(), item->point.getNum());
            for (int i = 0; i < item->point.getNum(); ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(back->point[i][k], item->point[i][k]) << "point " << i;
            scene->Release();
            item->Release();
        }
    }
}

TEST(NumberRoundTrip, SmallValuesKeepTheFixedLayoutWhereItLosesNothing)
{
    auto* item = new XItem;
    item->AddRef();
    item->setName(GName("N"));
    item->point.makeRoom(1, false);
    item->point.editValues().getData()[0] = Point3<float>(0.5f, 4e-8f, 1.25f);
    item->point.setDefault(false);
    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(item, kFormatVrml, nullptr, text));
    EXPECT_NE(std::string(text.getString()).find("0.5000000 4e-08 1.2500000"), std::string::npos)
        << text.getString();
    item->Release();
}
