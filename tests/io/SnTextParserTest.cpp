// The classic text lexer over text in memory, and read-error posting.

#include <gtest/gtest.h>

#include <string>

#include "base/GReporter.h"
#include "io/SnReadError.h"
#include "io/SnTextParser.h"

namespace {

class Errors : public GReporter {
public:
    int Error1(const char* text) override
    {
        text_ += text;
        count++;
        return 0;
    }
    std::string text_;
    int count = 0;
};

TEST(SnTextParser, Integers)
{
    struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {",,, 1", true, 1},   {"-0x1F", true, -31},      {"0123", true, 123},
        {"010", true, 10},    {"0xFFFFFFFF", true, 2147483647},
        {"-99999999999", true, -2147483647 - 1},         {"+7", true, 7},
        {"0x", false, 0},     {"x", false, 0},          {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SnTextParser p;
        p.setString(c.text, false);
        int v = 0;
        EXPECT_EQ(p.read(v), c.ok);
        EXPECT_EQ(v, c.value);
    }
    SnTextParser p;
    p.setString(" 1 2", false);
    int a = 0, b = 0;
    EXPECT_TRUE(p.read(a) && p.read(b));
    EXPECT_EQ(a + b * 10, 21);
    uint32_t u;
    p.setString("0xFF0000", false);
    EXPECT_TRUE(p.read(u));
    EXPECT_EQ(u, 0xFF0000u);
}

TEST(SnTextParser, Reals)
{
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1e5", true, 1e5}, {"1.5E-3", true, 1.5e-3}, {"5.", true, 5}, {".5", true, 0.5},
        {"-2.25", true, -2.25}, {"1e", false, 0}, {"1e12345", false, 0}, {".", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SnTextParser p;
        p.setString(c.text, false);
        double v = 0;
        EXPECT_EQ(p.read(v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

TEST(SnTextParser, CommentsNamesAndStrings)
{
    SnTextParser p;
    p.setString("/* a **/ Group # note\n DEF 1ab \"x\\\"y\\q\" \"open", false);
    GName name;
    EXPECT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "Group");
    EXPECT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "DEF");
    EXPECT_EQ(p.line, 2);
    EXPECT_TRUE(p.readNodeName(name));     // a DEF name may start with a digit
    EXPECT_STREQ(name.getString(), "1ab");
    GString s;
    EXPECT_TRUE(p.read(s));
    EXPECT_STREQ(s.getString(), "x\"y\\q");
    EXPECT_TRUE(p.read(s));                // unterminated at the end of input: accepted
    EXPECT_STREQ(s.getString(), "open");
    EXPECT_TRUE(p.eof());

    std::string longName(300, 'n');
    p.setString((longName + " next").c_str(), false);
    EXPECT_TRUE(p.read(name, true));
    EXPECT_EQ(std::string(name.getString()), std::string(255, 'n'));
    EXPECT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "next");
}

TEST(SnTextParser, PutBackReturnsCharactersInOrder)
{
    SnTextParser p;
    p.setString("abc", false);
    char a, b, c;
    ASSERT_TRUE(p.get(a) && p.get(b));
    p.putBack(b);
    p.putBack(a);
    ASSERT_TRUE(p.get(a) && p.get(b) && p.get(c));
    EXPECT_EQ(std::string() + a + b + c, "abc");
    EXPECT_FALSE(p.get(c));
    EXPECT_EQ(c, (char)0xFF);
    p.putBack(c);                          // the end of input is never put back
    EXPECT_TRUE(p.eof());
    p.putBack("xy");
    ASSERT_TRUE(p.get(a) && p.get(b));
    EXPECT_EQ(std::string() + a + b, "xy");
    char buffer[4];
    EXPECT_FALSE(p.readBinary(buffer, 4, 1));   // text in memory has no byte stream
}

TEST(SnTextParser, Headers)
{
    struct {
        const char* text;
        bool ok;
        bool x3d;
        const char* message;
    } cases[] = {
        {"#VRML V2.0 utf8 produced by something\nGroup", true, false, nullptr},
        {"#X3D V3.0 utf8\nGroup", true, true, nullptr},
        {"#X3D V3.2 utf8\nGroup", true, false, nullptr},
        {"# just a comment\nGroup", true, false, nullptr},
        {"#MPEG-4\nGroup", true, false, nullptr},
        {"#VRML V1.0 ascii\n", false, false, "VRML 1.0 support is not available in this version"},
        {"#VRML V1.1 utf8\n", false, false, "VRML 1.0 support is not available in this version"},
        {"Transform {", false, false, "File does not have a valid header string"},
        {"\n#VRML V2.0 utf8", false, false, "File does not have a valid header string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Errors errors;
        SnTextParser p;
        p.reporter = &errors;
        p.fileName = "world.wrl";
        p.setString(c.text, true);
        EXPECT_EQ(p.checkHeader(), c.ok);
        EXPECT_EQ(p.x3d, c.x3d);
        if (c.ok) {
            GName name;
            EXPECT_TRUE(p.read(name, true));
            EXPECT_STREQ(name.getString(), "Group");
        } else {
            EXPECT_EQ(p.lastErrorCode, SnReadErrorHeader);
            EXPECT_NE(errors.text_.find(c.message), std::string::npos) << errors.text_;
        }
    }
    Errors errors;
    SnTextParser p;
    p.reporter = &errors;
    p.fileName = "data/blank.qz3";
    p.setString("Group {}", true);
    EXPECT_FALSE(p.checkHeader());
    EXPECT_EQ(errors.count, 0);
}

TEST(SnReadError, OnePerLineAndVerboseOnlyAboveFourteen)
{
    Errors errors;
    SnTextParser p;
    p.reporter = &errors;
    p.fileName = "a.wrl";
    p.line = 3;
    SnReadError::post(&p, SnReadErrorSyntax, "first %d", 1);
    SnReadError::post(&p, SnReadErrorSyntax, "second");
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(errors.text_, "VRML syntax error: line   3 in a.wrl:\nfirst 1\n");
    p.line = 4;
    SnReadError::post(&p, SnReadErrorDEF, "DEF '%s' already defined", "A");
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(p.lastErrorCode, SnReadErrorDEF);
    errors.verbose = true;
    p.line = 5;
    p.x3d = true;
    p.fileName = nullptr;
    SnReadError::post(&p, SnReadErrorDEF, "DEF '%s' already defined", "A");
    EXPECT_NE(errors.text_.find("X3D syntax error: line   5\nDEF 'A' already defined"),
              std::string::npos);
    p.report = false;
    p.line = 6;
    SnReadError::post(&p, SnReadErrorNode, "quiet");
    EXPECT_EQ(p.lastErrorCode, SnReadErrorNode);
    EXPECT_EQ(errors.text_.find("quiet"), std::string::npos);
}

} // namespace
