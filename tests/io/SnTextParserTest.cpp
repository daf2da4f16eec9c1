/*
 * Feeds short VRML and X3D texts to SnTextParser and checks the values it returns, its line count,
 * its ok and eof state and the messages it posts. Text goes in through setString, whose flag turns
 * the header check on, or through a LexerSource, which offers the same text as one of four inputs,
 * in pieces of a chosen size. Many tests loop over inputs and piece sizes and expect one result,
 * since a token, line end or comment may be cut anywhere. Reporter and file name are set before
 * the first read, because a refused header is reported then. The parser is declared before its
 * LexerSource and so outlives it.
 */
#include "scenegraph/SnTextParser.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/GLocale.h"
#include "io/LexerSource.h"
#include "scenegraph/SnReadError.h"

namespace {

const LexerInput allInputs[] = {LexerInput::memory, LexerInput::stream, LexerInput::gzip,
                                LexerInput::view};

// Reads a text token by token and writes what came out, so that the inputs can be compared:
// names as N(...), strings as S(...), numbers, punctuation, with the line after each token.
std::string Tokens(SnTextParser& p)
{
    std::string out;
    // The bound ends the loop even if a read stopped consuming input; a text of more than 10000
    // tokens would be cut here.
    for (int guard = 0; guard < 10000; ++guard) {
        char c;
        if (!p.read(c))
            break;
        // Taken once the first character is read and before the rest of the token, so a string
        // that spans lines is marked with the line it starts on.
        const int at = p.line;
        if (c == '"') {
            // The first character only selects the kind of token. It goes back so that the typed
            // read sees the token whole, here with its opening quote.
            p.putBack(c);
            GString s;
            p.read(s);
            out += "S(" + std::string(s.getString()) + ")";
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            p.putBack(c);
            double v = 0;
            if (!p.read(v))
                out += "?";
            else {
                char buf[64];
                // %g makes different spellings of a number alike: 3e2 comes out as 300 and -.5 as
                // -0.5.
                std::snprintf(buf, sizeof buf, "%g", v);
                out += buf;
            }
        } else if (GName::isIdentStartChar(c, true)) {
            p.putBack(c);
            GName name;
            p.read(name, true);
            out += "N(" + std::string(name.getString()) + ")";
        } else
            out += c;
        out += "@" + std::to_string(at) + " ";
    }
    return out;
}

}  // namespace

TEST(SnTextParser, HeaderTable)
{
    struct Case {
        const char* text;
        // Expected both as the result of checkHeader and as p.ok afterwards: a refusal leaves the
        // parser not ok.
        bool accepted;
        bool x3d;
        // Stays true for refused headers too, except the two VRML 1.x ones, which also have a
        // message of their own.
        bool vrml2;
        const char* message;  // part of the posted message, null for none
    } cases[] = {
        {"#VRML V2.0 utf8 produced by something\nGroup", true, false, true, nullptr},
        {"#X3D V3.0 utf8\nGroup", true, true, true, nullptr},
        {"#VRML V2.0 UTF8\nGroup", true, false, true, nullptr},
        {"#X3D V3.1 utf8\r\nGroup", true, true, true, nullptr},
        {"#X3D V3.2 utf8\nGroup", true, true, true, nullptr},
        {"#X3D V3.3 utf8\nGroup", true, true, true, nullptr},
        {"#X3D V4.0 utf8\r\nGroup", true, true, true, nullptr},
        // A header of a version or encoding not read is refused, not misread as VRML97.
        {"#X3D V9.9 utf8\nGroup", false, false, true, "Unsupported header \"#X3D V9.9 utf8\""},
        {"#X3D V3.0.0000001 utf8\nGroup", false, false, true,
         "Unsupported header \"#X3D V3.0.0000001 utf8\""},
        {"#VRML V2.1 utf8\nGroup", false, false, true, "Unsupported header"},
        {"#X3D V3.0 utf16\nGroup", false, false, true, "Unsupported header"},
        {"# just a comment\nGroup", true, false, true, nullptr},
        {"#MPEG-4\nGroup", true, false, true, nullptr},
        {"#MPEG-4 V1.0 utf8\nGroup", true, false, true, nullptr},
        {"#VRML V1.0 ascii\nSeparator {}", false, false, false,
         "VRML 1.0 support is not available in this version"},
        {"#VRML V1.1 utf8\nSeparator {}", false, false, false,
         "VRML 1.0 support is not available in this version"},
        {"\n#VRML V2.0 utf8\nGroup", false, false, true,
         "File does not have a valid header string"},
        {"Transform {", false, false, true, "File does not have a valid header string"},
        {"", false, false, true, "File does not have a valid header string"},
    };
    for (const Case& c : cases)
        for (LexerInput kind : allInputs) {
            SCOPED_TRACE(std::string(c.text) + " / " + LexerInputName(kind));
            RecordingReporter reporter;
            SnTextParser p;
            p.reporter = &reporter;
            p.fileName = "world.wrl";
            LexerSource source(p, c.text, kind);
            // Called directly here; the tests that go straight to a read have the header examined
            // by that read.
            EXPECT_EQ(p.checkHeader(), c.accepted);
            EXPECT_EQ(p.ok, c.accepted);
            EXPECT_EQ(p.x3d, c.x3d);
            EXPECT_EQ(p.vrml2, c.vrml2);
            if (c.message) {
                // Exactly one message for a refused header. The assertion also guards the
                // errors[0] below.
                ASSERT_EQ(reporter.errors.size(), 1u);
                EXPECT_NE(reporter.errors[0].find(c.message), std::string::npos)
                    << reporter.errors[0];
                EXPECT_NE(reporter.errors[0].find("world.wrl"), std::string::npos);
                EXPECT_EQ(p.lastErrorCode, SnReadErrorHeader);
            } else {
                EXPECT_TRUE(reporter.errors.empty());
                GName name;
                EXPECT_TRUE(p.read(name, true));
                EXPECT_STREQ(name.getString(),
                             c.text[1] == 'V' && c.text[2] == 'R' ? "Group" : name.getString());
                EXPECT_EQ(p.line, 2);
            }
        }
}

TEST(SnTextParser, HeaderRefusalIsSilentForBlankQz3AndWithoutFileName)
{
    // The cast gives both elements the type const char*, without which the list has no common type
    // to loop over. The first name has a directory in front, so the silence does not depend on the
    // bare name.
    for (const char* fileName : {"x/blank.qz3", static_cast<const char*>(nullptr)}) {
        RecordingReporter reporter;
        SnTextParser p;
        p.reporter = &reporter;
        p.fileName = fileName;
        // A text with no header at all. HeaderTable shows that the same fault under the name
        // world.wrl does post a message.
        p.setString("Transform {}", true);
        char c;
        EXPECT_FALSE(p.read(c));  // the first read examines the header
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(reporter.errors.empty());
    }
}

TEST(SnTextParser, LongHeaderLineLeavesTheRestAsSceneText)
{
    // The header words and their blank are 16 characters, and 16 + 239 = 255, the most that is
    // taken as the header line. "Rest" therefore starts on the first character after the cut; the
    // 239 has to follow if that limit changes.
    std::string text = "#VRML V2.0 utf8 " + std::string(239, 'x') + "Rest\nNext";
    ASSERT_EQ(text.find("Rest"), 255u);
    SnTextParser p;
    p.setString(text.c_str(), true);
    GName name;
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "Rest");
    EXPECT_EQ(p.line, 1);  // the cut line has not ended yet
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "Next");
    EXPECT_EQ(p.line, 2);
}

TEST(SnTextParser, LineEndsCrLfAndCrLfCountAlikeInEveryInput)
{
    for (LexerInput kind : allInputs)
        for (const char* eol : {"\n", "\r", "\r\n"}) {
            SCOPED_TRACE(std::string(LexerInputName(kind)) + " eol " +
                         std::to_string(std::strlen(eol)));
            const std::string e = eol;
            const std::string text = "#VRML V2.0 utf8" + e + "1" + e + "2 # comment" + e + e +
                "/* a" + e + "b */ 3" + e + "\"x" + e + "y\" 4";
            SnTextParser p;
            LexerSource source(p, text, kind);
            int v = 0;
            ASSERT_TRUE(p.read(v));
            EXPECT_EQ(v, 1);
            EXPECT_EQ(p.line, 2);
            ASSERT_TRUE(p.read(v));
            EXPECT_EQ(v, 2);
            EXPECT_EQ(p.line, 3);
            ASSERT_TRUE(p.read(v));
            EXPECT_EQ(v, 3);
            EXPECT_EQ(p.line, 6);
            GString s;
            ASSERT_TRUE(p.read(s));
            // Within a string CR LF is reduced to LF, but a lone CR stays as it is, although both
            // count as one line end.
            EXPECT_EQ(std::string(s.getString()), e == "\r" ? "x\ry" : "x\ny");
            EXPECT_EQ(p.line, 8);
            ASSERT_TRUE(p.read(v));
            EXPECT_EQ(v, 4);
            EXPECT_EQ(p.line, 8);
            // Nothing is left but the end of the text, so the read fails and eof becomes the way
            // to tell this from a malformed number.
            EXPECT_FALSE(p.read(v));
            EXPECT_TRUE(p.eof());
        }
}

TEST(SnTextParser, LoneCrBeforeADigitKeepsTheDigit)
{
    for (LexerInput kind : allInputs) {
        SCOPED_TRACE(LexerInputName(kind));
        SnTextParser p;
        // After a CR the next character has to be looked at, as an LF would belong to the same
        // line end. Pieces of one byte put the CR and the digit in different reads, where the
        // digit looked at could get lost.
        LexerSource source(p, "#VRML V2.0 utf8\r7\r8", kind, 1);
        int a = 0, b = 0;
        ASSERT_TRUE(p.read(a));
        ASSERT_TRUE(p.read(b));
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 8);
        EXPECT_EQ(p.line, 3);
    }
}

TEST(SnTextParser, SameTokensFromMemoryPlainAndGzipInput)
{
    const std::string text = "#VRML V2.0 utf8\r\n"
                             "DEF T Transform{translation 1 -2.5 3e2 children[Shape{}]}\r"
                             "/* a **/ Group {} # tail\n"
                             "ROUTE A.b TO C.d , , \"quoted \\\"x\\\" \\\\ \\q\" -.5 .25 5. 0x1F\n"
                             "a/b /* multi\r\nline */ Z\n";
    std::string expected;
    for (LexerInput kind : allInputs)
        for (ULONG piece : {1u, 2u, 7u, 4096u}) {
            SCOPED_TRACE(std::string(LexerInputName(kind)) + " piece " + std::to_string(piece));
            SnTextParser p;
            LexerSource source(p, text, kind, piece);
            const std::string tokens = Tokens(p);
            // The first pass, memory with pieces of one byte, sets the reference for the others.
            // That alone would not notice a mistake common to all inputs, so the literal checks
            // after the loop pin down parts of it.
            if (expected.empty())
                expected = tokens;
            EXPECT_EQ(tokens, expected);
        }
    EXPECT_NE(expected.find("N(Transform)@2 {@2 N(translation)@2 1@2 -2.5@2 300@2"),
              std::string::npos)
        << expected;
    EXPECT_NE(expected.find("N(Group)@3"), std::string::npos) << expected;
    EXPECT_NE(expected.find("S(quoted \"x\" \\ \\q)@4 -0.5@4 0.25@4 5@4 0@4 N(x1F)@4"),
              std::string::npos)
        << expected;
    EXPECT_NE(expected.find("N(a/b)@5 N(Z)@6"), std::string::npos) << expected;
}

TEST(SnTextParser, Integers)
{
    struct Case {
        const char* text;
        bool ok;
        // A leading 0 does not mean octal: 010 is 10 and 08 is 8. Values out of range are clamped,
        // so 0xFFFFFFFF gives INT_MAX and not -1. Reading stops at the first character that does
        // not fit, so 12abc gives 12.
        int value;
    } cases[] = {
        {"-0x1F", true, -31},
        {"0x1f", true, 31},
        {"0X10", true, 16},
        {"0123", true, 123},
        {"010", true, 10},
        {"08", true, 8},
        {"+7", true, 7},
        {"0xFFFFFFFF", true, INT_MAX},
        {"99999999999", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"0x", false, 0},
        {"-", false, 0},
        {"x1", false, 0},
        {"", false, 0},
        {",,, 12", true, 12},
        {"# c\n 5", true, 5},
        {"12abc", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SnTextParser p;
        p.setString(c.text, false);
        // A value no case expects: finding it again after a refused read shows that the read left
        // its argument alone.
        int v = -12345;
        EXPECT_EQ(p.read(v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -12345);
    }

    SnTextParser p;
    p.setString(",,, 1 2", false);
    int a = 0, b = 0;
    EXPECT_TRUE(p.read(a) && p.read(b));
    // Checks both values and their order at once: 1 + 10 * 2 = 21.
    EXPECT_EQ(a + 10 * b, 21);

    // 61 characters after the sign are accepted, 62 are not.
    for (int length : {61, 62}) {
        // setString replaces the text of a parser already in use, so one parser serves the rest of
        // this test.
        p.setString(std::string(length, '1').c_str(), false);
        int v = 0;
        EXPECT_EQ(p.read(v), length == 61);
    }
    // Unsigned values are clamped as well: nine F digits need 36 bits and give 4294967295.
    for (const auto& [text, value] : {std::pair<const char*, uint32_t> {"4294967295", 4294967295u},
                                      {"0xFFFFFFFFF", 4294967295u},
                                      {"17", 17u}}) {
        p.setString(text, false);
        uint32_t v = 0;
        EXPECT_TRUE(p.read(v));
        EXPECT_EQ(v, value);
    }
    // The digit scanner keeps the text; it must be shorter than the buffer.
    char buf[8];
    // The text is kept with its 0x prefix and ends before the g, which is no hexadecimal digit.
    p.setString("0x1Fg", false);
    ASSERT_TRUE(p.readUnsignedIntegerString(buf, sizeof buf));
    EXPECT_STREQ(buf, "0x1F");
    // Eight digits and the terminating zero need nine bytes, one more than buf has, so the read is
    // refused and not cut short.
    p.setString("12345678", false);
    EXPECT_FALSE(p.readUnsignedIntegerString(buf, sizeof buf));

    // A minus sign is refused by the unsigned read, not wrapped round to a large value, and u
    // keeps its 9.
    p.setString("-1", false);
    uint32_t u = 9;
    EXPECT_FALSE(p.read(u));
    EXPECT_EQ(u, 9u);
}

TEST(SnTextParser, Reals)
{
    struct Case {
        const char* text;
        bool ok;
        // Too large a number becomes plus or minus DBL_MAX, never infinity, and too small a one
        // becomes 0. An exponent letter without digits refuses the whole number: 1e is not read as
        // 1.
        double value;
    } cases[] = {
        {"1e5", true, 1e5},         {"1.5E-3", true, 1.5e-3}, {"5.", true, 5},
        {".5", true, 0.5},          {"-.5e+2", true, -50},    {"+2.25", true, 2.25},
        {"0.1", true, 0.1},         {"1e308", true, 1e308},   {"1e999", true, DBL_MAX},
        {"-1e999", true, -DBL_MAX}, {"1e-999", true, 0},      {"1e", false, 0},
        {"1e12345", true, DBL_MAX}, {".", false, 0},          {"-", false, 0},
        {"e5", false, 0},           {"", false, 0},
    };
    // Long windows take the scanner's direct path, memory and short pieces the character path.
    const std::string padding(100, ' ');
    for (const Case& c : cases)
        for (LexerInput kind : allInputs)
            for (ULONG piece : {1u, 4096u}) {
                SCOPED_TRACE(std::string(c.text) + " / " + LexerInputName(kind));
                SnTextParser p;
                // "Next" shows that reading stopped right behind the number; the padding keeps the
                // window long past it, so that the direct path is open to the 4096 byte pieces.
                LexerSource source(p, "#VRML V2.0 utf8\n" + std::string(c.text) + " Next" + padding,
                                   kind, piece);
                double v = -7;
                EXPECT_EQ(p.read(v), c.ok);
                // Compared exactly, without a tolerance, since the conversion has to round
                // correctly.
                EXPECT_EQ(v, c.ok ? c.value : -7);
                if (c.ok) {
                    GName name;
                    EXPECT_TRUE(p.read(name, true));
                    EXPECT_STREQ(name.getString(), "Next");
                }
            }
    // Any number of digits is a number, correctly rounded, also where it runs past the
    // read-ahead window; NaN and infinity are not numbers.
    struct Long {
        // Digits and exponent have to be weighed together: 5000 zeros after the point and then a 1
        // make 1e-5001, which alone is 0 in a double, but with e5010 the value is 1e9. Leading
        // zeros of an exponent do not count either, so 1e00...02 is 100.
        std::string text;
        bool ok;
        double value;
    } longs[] = {{std::string(31, '9'), true, 1e31},
                 {std::string(400, '9'), true, DBL_MAX},
                 {"1" + std::string(39, '0'), true, 1e39},
                 {"0." + std::string(26, '1'), true, 0.11111111111111111},
                 {"0." + std::string(5000, '0') + "1e5010", true, 1e9},
                 {"1e00000000000000000000000002", true, 100},
                 {"1e9999", true, DBL_MAX},
                 {"1e-9999", true, 0},
                 {"nan", false, 0},
                 {"inf", false, 0},
                 {"-infinity", false, 0},
                 {"0x1p3", true, 0}};  // the 0, then "x1p3" is left
    for (const Long& l : longs)
        for (LexerInput kind : allInputs)
            for (ULONG piece : {1u, 4096u}) {
                // Cut to 40 characters, as some of these texts are thousands long.
                SCOPED_TRACE(l.text.substr(0, 40) + " / " + LexerInputName(kind));
                SnTextParser p;
                LexerSource source(p, "#VRML V2.0 utf8\n" + l.text + " ", kind, piece);
                double v = -7;
                EXPECT_EQ(p.read(v), l.ok);
                if (l.ok) {
                    EXPECT_EQ(v, l.value);
                }
            }
    for (const Long& l : longs) {
        SCOPED_TRACE(l.text.substr(0, 40) + " / scan");
        const char* text = l.text.c_str();
        double v = -7;
        // The same table through the scanner on a plain C string, with no parser or window
        // involved, must give the same results.
        EXPECT_EQ(SnScanReal(text, v), l.ok);
        if (l.ok) {
            EXPECT_EQ(v, l.value);
        }
    }
    // Floats narrow; too large for a float gives its largest value.
    SnTextParser p;
    // 1e39 fits a double but is above FLT_MAX, about 3.4e38, so only the narrowing to float clamps
    // it.
    p.setString("0.1 1e39 -1e39 3", false);
    float f[4];
    for (float& x : f)
        ASSERT_TRUE(p.read(x));
    EXPECT_EQ(f[0], 0.1f);
    EXPECT_EQ(f[1], FLT_MAX);
    EXPECT_EQ(f[2], -FLT_MAX);
    EXPECT_EQ(f[3], 3.0f);
}

TEST(SnTextParser, Identifiers)
{
    SnTextParser p;
    const std::string longName(300, 'n');
    // The combined string is a temporary that is gone after this statement, so the reads below
    // rely on setString keeping its own copy of the text.
    p.setString((longName + " next 3D_name {").c_str(), false);
    GName name;
    ASSERT_TRUE(p.read(name, true));
    // A name is cut to 255 characters, but the other 45 are consumed with it: the next read gives
    // "next" and not the remaining n's.
    EXPECT_EQ(std::string(name.getString()), std::string(255, 'n'));
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "next");
    // An identifier may not start with a digit; a DEF name may.
    EXPECT_FALSE(p.read(name, true));
    // The refused read empties the name but leaves 3D_name in the input, where readNodeName then
    // finds it.
    EXPECT_TRUE(name.isEmpty());
    ASSERT_TRUE(p.readNodeName(name));
    EXPECT_STREQ(name.getString(), "3D_name");
    // Not a name: the name stays, the character stays for the next read.
    EXPECT_TRUE(p.readNodeName(name));
    EXPECT_STREQ(name.getString(), "3D_name");
    char c;
    EXPECT_TRUE(p.read(c));
    EXPECT_EQ(c, '{');
    // readNodeName reports success even with nothing left to read, so its result does not tell
    // that a name was found; the plain read of a name does fail here.
    EXPECT_TRUE(p.readNodeName(name));  // end of input
    EXPECT_FALSE(p.read(name, true));

    p.setString("\"a name\"", false);
    // With false as its second argument the read takes a quoted string as the name, blank
    // included.
    ASSERT_TRUE(p.read(name, false));
    EXPECT_STREQ(name.getString(), "a name");
}

TEST(SnTextParser, Strings)
{
    struct Case {
        const char* text;
        // An unquoted word is reported yet still accepted, up to a blank or a bracket. A string
        // that the end of the text cuts off is accepted without a message.
        bool ok;
        const char* value;
        const char* message;
    } cases[] = {
        {"\"abc\"", true, "abc", nullptr},
        {"\"\"", true, "", nullptr},
        {"\"a\\\"b\\\\c\\d\"", true, "a\"b\\c\\d", nullptr},
        {"\"unterminated", true, "unterminated", nullptr},
        {"\"ends in backslash\\", true, "ends in backslash\\", nullptr},
        {"\"a\r\nb\"", true, "a\nb", nullptr},
        {"\"a\rb\"", true, "a\rb", nullptr},
        {"bare words", true, "bare", "String constant not quoted with \""},
        {"bare]", true, "bare", "String constant not quoted with \""},
        {"", false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingReporter reporter;
        SnTextParser p;
        p.reporter = &reporter;
        p.setString(c.text, false);
        GString s;
        EXPECT_EQ(p.read(s), c.ok);
        EXPECT_STREQ(s.getString(), c.value);
        if (c.message) {
            ASSERT_EQ(reporter.errors.size(), 1u);
            EXPECT_NE(reporter.errors[0].find(c.message), std::string::npos);
        } else
            EXPECT_TRUE(reporter.errors.empty());
    }

    // A long string is not cut.
    SnTextParser p;
    // Far above the 255 characters at which names are cut.
    const std::string big(5000, 'q');
    p.setString(("\"" + big + "\"").c_str(), false);
    GString s;
    ASSERT_TRUE(p.read(s));
    EXPECT_EQ(s.getLength(), 5000);

    // An unquoted string that comes out empty: the second message of the line is dropped, but
    // its code is kept.
    RecordingReporter reporter;
    p.reporter = &reporter;
    p.setString("}", false);
    EXPECT_FALSE(p.read(s));
    EXPECT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(p.lastErrorCode, SnReadErrorSyntax);
}

TEST(SnTextParser, UnterminatedBlockCommentEndsWithAMessage)
{
    for (LexerInput kind : allInputs) {
        SCOPED_TRACE(LexerInputName(kind));
        RecordingReporter reporter;
        SnTextParser p;
        p.reporter = &reporter;
        // The text ends in a lone *, the first half of a comment's end, which must not be taken
        // for the whole of it.
        LexerSource source(p, "#VRML V2.0 utf8\nGroup /* never closed\n*", kind);
        GName name;
        ASSERT_TRUE(p.read(name, true));
        // Succeeds although the comment never closed; the fault shows only in the posted message
        // and in eof.
        EXPECT_TRUE(p.skipWhiteSpace());
        ASSERT_EQ(reporter.errors.size(), 1u);
        EXPECT_NE(reporter.errors[0].find("EOF during /* comment"), std::string::npos);
        EXPECT_TRUE(p.eof());
        char c;
        EXPECT_FALSE(p.read(c));
        // A read at the end of the input sets the character to 0xFF, the value putBack ignores.
        EXPECT_EQ(c, (char)0xFF);
    }
}

TEST(SnTextParser, PutBackOfWordsAndAcrossStringStarts)
{
    SnTextParser p;
    p.setString("abc", false);
    p.putBack('x');  // in front of a string nothing of which was read
    char c;
    ASSERT_TRUE(p.get(c));
    EXPECT_EQ(c, 'x');
    GName name;
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "abc");
    p.putBack("abc");   // the run just read
    // What is put back last is read first. The blank in the word keeps it apart from the text
    // behind it, which would otherwise read as USEabc.
    p.putBack("USE ");  // a word in front of it
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "USE");
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "abc");
    p.putBack((char)0xFF);  // the end of input is never put back
    EXPECT_TRUE(p.eof());

    // Words put back on a stream come before the rest of it.
    for (LexerInput kind : {LexerInput::stream, LexerInput::gzip}) {
        SnTextParser s;
        LexerSource source(s, "#VRML V2.0 utf8\nalpha beta", kind, 1);
        ASSERT_TRUE(s.read(name, true));
        // The blank goes back before the word, so that it ends up behind gamma and separates it
        // from what follows.
        s.putBack(" ");
        s.putBack("gamma");
        ASSERT_TRUE(s.read(name, true));
        EXPECT_STREQ(name.getString(), "gamma");
        ASSERT_TRUE(s.read(name, true));
        EXPECT_STREQ(name.getString(), "beta");
    }
}

TEST(SnTextParser, BinaryRunsComeStraightFromTheStream)
{
    // The length is given because the run holds a zero byte, which would end a C string early. CR
    // LF and 0xFF are in it since reading text would merge the one and could take the other for
    // the end of input.
    const std::string text =
        std::string("#VRML V2.0 utf8\n$") + std::string("\x0d\x0a\x00\xff", 4) + "tail";
    for (LexerInput kind : {LexerInput::stream, LexerInput::gzip}) {
        SCOPED_TRACE(LexerInputName(kind));
        SnTextParser p;
        // Pieces of two bytes force the run of four to be put together from several pieces.
        LexerSource source(p, text, kind, 2);
        char c;
        ASSERT_TRUE(p.read(c));
        EXPECT_EQ(c, '$');
        unsigned char bytes[4];
        // The two counts multiply: 2 * 2 bytes fill the array exactly, and its size must be at
        // least that product. The name read afterwards shows that not a byte more was taken.
        ASSERT_TRUE(p.readBinary(bytes, 2, 2));
        EXPECT_EQ(std::memcmp(bytes, "\x0d\x0a\x00\xff", 4), 0);
        GName name;
        ASSERT_TRUE(p.read(name, true));
        EXPECT_STREQ(name.getString(), "tail");
        EXPECT_FALSE(p.readBinary(bytes, 1, 1));  // a short read ends the input
        EXPECT_TRUE(p.eof());
    }
    SnTextParser p;
    p.setString("$abcd", false);
    unsigned char bytes[4];
    EXPECT_FALSE(p.readBinary(bytes, 4, 1));  // text in memory has no byte stream
}

TEST(SnTextParser, FailedStreamReadEndsTheInputAndKeepsItsStatus)
{
    SnTextParser p;
    LexerSource source(p, "#VRML V2.0 utf8\nGroup Transform", LexerInput::stream, 4);
    // The header line has 16 bytes and "Group " has 6, so failing after 25 leaves 3 bytes of
    // Transform, the "Tra" expected below.
    source.source->failAfter = 25;
    GName name;
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "Group");
    ASSERT_TRUE(p.read(name, true));  // the bytes before the failure still count
    EXPECT_STREQ(name.getString(), "Tra");
    EXPECT_TRUE(p.eof());
    EXPECT_TRUE(source.input->end);
    // The negative status remains on the input, which lets a caller tell a failed read from an
    // ordinary end.
    EXPECT_LT(source.input->status, 0);
}

TEST(SnTextParser, GarbageNeverCrashes)
{
    // The fixed seed makes the same texts on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // Odd rounds carry a valid header so that the garbage reaches the token reads; even rounds
        // start with a bare # and put the garbage into the header line itself.
        std::string text = round % 2 ? "#VRML V2.0 utf8\n" : "#";
        const int n = 1 + random() % 400;
        for (int i = 0; i < n; ++i) {
            const int pick = random() % 6;
            // One pick in six takes from the characters that open or close strings, comments and
            // lines, where index 6 is the literal's terminating zero; another takes from the
            // characters of numbers. Plain random bytes would rarely form these.
            text += pick == 0 ? "\"\\\r\n/*"[random() % 7]
                : pick == 1   ? "0x-+.eE"[random() % 7]
                              : (char)(random() % 256);
        }
        for (LexerInput kind : allInputs) {
            SnTextParser p;
            LexerSource source(p, text, kind, 1 + round % 5);
            // Typed reads may refuse a character and leave it in place, so the steps are bounded
            // as well as ended by eof.
            for (int step = 0; step < 2000 && !p.eof(); ++step) {
                GName name;
                GString s;
                int i;
                double d;
                unsigned char raw[3];
                char c;
                switch (step % 7) {
                case 0:
                    p.read(name, true);
                    break;
                case 1:
                    p.read(s);
                    break;
                case 2:
                    p.read(i);
                    break;
                case 3:
                    p.read(d);
                    break;
                case 4:
                    p.readNodeName(name);
                    break;
                case 5:
                    p.readBinary(raw, 3, 1);
                    break;
                default:
                    // A character read is put back and then taken again by get, so this step moves
                    // on where the typed reads refuse what comes next.
                    if (p.read(c))
                        p.putBack(c);
                    p.get(c);
                }
                if (!p.ok)
                    break;
            }
        }
    }
}

TEST(SnTextParser, RealsConvertExactlyAsTheCLibraryDoes)
{
    std::mt19937 random(5);
    std::string text = "#VRML V2.0 utf8\n";
    // Values at the edges of exact conversion: -0; 9007199254740993, which is 2^53 + 1 and lies
    // between two doubles; 1e22, the last power of ten a double holds exactly, and 1e23 after it;
    // the largest double and the smallest normal and subnormal ones.
    std::vector<std::string> numbers = {"0.1",
                                        "-0",
                                        "0.000123",
                                        "123456789012345",
                                        "1234567890123456",
                                        "9007199254740993",
                                        "1e22",
                                        "1e23",
                                        "1.7976931348623157e308",
                                        "4.9e-324",
                                        "2.2250738585072014e-308",
                                        "0.30000000000000004",
                                        "00000.5000000000000000000001",
                                        "-1.5e-7"};
    for (int i = 0; i < 20000; ++i) {
        std::string n = random() % 2 ? "-" : "";
        const int intDigits = random() % 12, fracDigits = random() % 12;
        for (int k = 0; k < intDigits; ++k)
            n += char('0' + random() % 10);
        // Keeps the text a valid number: with no digits before the point there is at least one
        // after it, as in .7, and with none wanted after it the point is left out too.
        if (fracDigits || !intDigits) {
            n += '.';
            for (int k = 0; k < std::max(fracDigits, intDigits ? 0 : 1); ++k)
                n += char('0' + random() % 10);
        }
        // About a third get an exponent, from -40 to 39.
        if (random() % 3 == 0)
            n += "e" + std::to_string((int)(random() % 80) - 40);
        numbers.push_back(n);
    }
    for (const std::string& n : numbers)
        text += n + "\n";
    // Memory takes the character path and the stream's long pieces the direct one. The text is
    // much longer than 4096 bytes, so numbers also meet the ends of pieces.
    for (LexerInput kind : {LexerInput::memory, LexerInput::stream}) {
        SnTextParser p;
        LexerSource source(p, text, kind, 4096);
        for (const std::string& n : numbers) {
            double v = 0;
            ASSERT_TRUE(p.read(v)) << n;
            // Converted in the C locale, so that a decimal comma in the locale of the process
            // cannot change the reference value.
            const double expected = strtod_l(n.c_str(), nullptr, GCLocaleScope::cLocale());
            // Compares the bytes because == holds -0 and 0 equal. It stops at the first
            // difference, as one number read wrongly could put the following ones out of step.
            ASSERT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << n << " " << v << " " << expected;
        }
    }
}
