// The reader takes numbers, names, strings and the blanks between them straight from the
// read-ahead window or from text in memory when it can, and character by character when it cannot
// (a window too short for what comes, CR, anything unusual). Both roads must give the same values
// bit for bit, the same names, the same messages with the same line numbers, and leave the input
// at the same place: each text here is read from a stream delivered one byte at a time (every
// window ends before anything is whole, so all of it takes the character road: the reference),
// from memory (copied, and read where it lies), and from plain and gzip streams cut into pieces of
// many sizes (so that window ends fall everywhere), and the outcomes compared.

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/LexerSource.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFVec.h"

namespace {

// Every message, errors and warnings alike, in order.
class InPlaceReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        messages += std::string("E:") + text + "|";
        return 0;
    }
    int Warning1(const char* text) override
    {
        messages += std::string("W:") + text + "|";
        return 0;
    }
    int Status1(const char*) override { return 0; }
    std::string messages;
};

// What one reading gave: the field's bytes, the answer, the messages, and the tokens left after
// it with their lines.
struct InPlaceOutcome {
    bool ok = false;
    std::string bytes;
    std::string messages;
    std::string rest;
};

std::string InPlaceHex(const void* data, size_t n)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += buf;
    }
    return out;
}

std::string InPlaceRest(SnTextParser& p)
{
    std::string out;
    char c;
    for (int guard = 0; guard < 200 && p.read(c); ++guard)
        out += std::string(1, c) + "@" + std::to_string(p.line) + " ";
    return out;
}

// list: read as a value list to the end of input (an X3D attribute's road), else as a field's
// value.
template <class Field>
InPlaceOutcome InPlaceRead(const std::string& body, LexerInput kind, ULONG piece, bool list)
{
    SnTextParser p;
    InPlaceReporter reporter;
    p.reporter = &reporter;
    p.fileName = "t.wrl";
    LexerSource source(p, "#VRML V2.0 utf8\n" + body, kind, piece);
    Field field;
    InPlaceOutcome out;
    out.ok = list ? field.readValueList(&p, -1) : field.readValue(&p);
    out.bytes = InPlaceHex(field.getValues(), sizeof(*field.getValues()) * field.getNum());
    out.rest = InPlaceRest(p);
    out.messages = reporter.messages;
    return out;
}

// The roads: the character road first (the reference), then memory and streams in pieces of
// many sizes.
struct InPlaceRoad {
    LexerInput kind;
    ULONG piece;
};
const InPlaceRoad inPlaceRoads[] = {
    {LexerInput::stream, 1},  {LexerInput::memory, 0},     {LexerInput::stream, 2},
    {LexerInput::stream, 3},  {LexerInput::stream, 5},     {LexerInput::stream, 8},
    {LexerInput::stream, 13}, {LexerInput::stream, 64},    {LexerInput::stream, 1 << 20},
    {LexerInput::gzip, 3},    {LexerInput::gzip, 1 << 20}, {LexerInput::view, 0},
};

// With streams only, for texts that memory cannot hold (a zero byte ends text in memory).
template <class Field>
InPlaceOutcome InPlaceAlike(const std::string& body, bool memory = true, bool list = false)
{
    InPlaceOutcome reference;
    bool first = true;
    for (const InPlaceRoad& road : inPlaceRoads) {
        if (!memory && (road.kind == LexerInput::memory || road.kind == LexerInput::view))
            continue;
        SCOPED_TRACE(std::string(LexerInputName(road.kind)) + " piece " +
                     std::to_string(road.piece) + ": " + body.substr(0, 60));
        const InPlaceOutcome o = InPlaceRead<Field>(body, road.kind, road.piece, list);
        if (first) {
            reference = o;
            first = false;
            continue;
        }
        EXPECT_EQ(o.ok, reference.ok);
        EXPECT_EQ(o.bytes, reference.bytes);
        EXPECT_EQ(o.messages, reference.messages);
        EXPECT_EQ(o.rest, reference.rest);
    }
    return reference;
}

// The bytes of the values given, as InPlaceOutcome holds them.
template <class T> std::string InPlaceBytes(std::initializer_list<T> values)
{
    std::vector<T> v(values);
    return InPlaceHex(v.data(), v.size() * sizeof(T));
}

}  // namespace

TEST(SnTextParserInPlace, ListsReadAlikeOnEveryRoad)
{
    const char* texts[] = {
        "[1 2 3, 4 5 6,\n 7 8 9] END",
        "[ 0.1 0.2 0.3 # comment\n 4 5 6 ] END",
        "[ 1 2 3 /* block\n comment */ 4 5 6 ] END",
        "[1 2 3 4 5 6, ] END",
        "[1 2 3 } END",
        "[1 2 3\n4 5 } END",
        "[1 2 x] END",
        "[1 2\n3 4\n x] END",
        "[1e39 2 3\n -1e39 0 0] END",
        "[1e12345 -1e12345 1e-12345 4e-400 5e308 6] END",
        "[1.5e-3 .5 5. -.5e+2 +2.25 -0] END",
        "[1e 2 3] END",
        "[1.5.3 -. 7] END",
        "[0x1F 0X10 -0x1F 077 0123 0] END",
        "[99999999999999999999 -99999999999999999999 2147483648 -2147483649 +5 -0] END",
        "[1 2 3\r\n4 5 6\r7 8 9\r\n] END",
        "[1 2 3 # tail\r\n 4 5 6 # tail\r 7 8 9 ] END",
        "[1,2,3,,,4,5,6] END",
        "[1 2 3]",
        "[1 2 3",
        "[1 2 3 4",
        "1 2 3 END",
        "[] END",
        "[ ] END",
        "[1 2 3 $",
        "[0.30000000000000004 9007199254740993 1.7976931348623157e308 4.9e-324] END",
        "[123456789012345678901234567890 0.000000000000000000000000001234] END",
        // Round the short conversion's bounds: 15 and 16 digits, fractions of 22 and 23 digits,
        // and integers round 19 and 20 digits, where the magnitude would wrap.
        "[123456789012345 -1234567890123456 0.0000000000000000000001 0.00000000000000000000001 "
        "1.234567890123456789012 -.5e3 1. .5 1e22 1e23 1e-22 1e-23] END",
        "[9999999999999999999 -9999999999999999999 18446744073709551615 18446744073709551616 "
        "-9223372036854775808 9223372036854775808 000000000000000000012] END",
        "[1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30] END",
    };
    for (const char* text : texts) {
        InPlaceAlike<SnMFFloat>(text);
        InPlaceAlike<SnMFDouble>(text);
        InPlaceAlike<SnMFInt32>(text);
        InPlaceAlike<SnMFVec3f>(text);
        InPlaceAlike<SnMFVec2d>(text);
        InPlaceAlike<SnMFRotation>(text);
    }
    // Integers past the 61 digits a number may have fail; at 61 they saturate.
    for (int digits : {60, 61, 62, 70}) {
        const std::string text = "[1 " + std::string((size_t)digits, '7') + " 2] END";
        const InPlaceOutcome o = InPlaceAlike<SnMFInt32>(text);
        EXPECT_EQ(o.ok, digits <= 61) << digits;
    }
}

TEST(SnTextParserInPlace, ValueListsToTheEndReadAlikeOnEveryRoad)
{
    // Lists without brackets, read to the end of input as X3D attributes are: in runs where
    // values follow one another, one at a time where a run stops.
    const char* texts[] = {
        "1 2 3, 4 5 6 7 8 9",
        "1 2 3 x 4 5 6",
        "1 2\n3 4 } 5 6",
        "1e39 2 3 -1e39 4 5",
        "0x1F 2 3 -0x10 5 6",
        "1 2 3,",
        "1, 2, 3 ,, 4",
        "1.5e-3 .5 5. -.5e+2 +2.25 -0 1e 2",
        "1 2 3\r\n4 5 6\r7 8 9 # c\n 10 11 12 /* c */ 13 14 15",
        "",
        "  ",
        "]",
        "1 2 3 ] 4 5 6",
    };
    for (const char* text : texts) {
        InPlaceAlike<SnMFFloat>(text, true, true);
        InPlaceAlike<SnMFDouble>(text, true, true);
        InPlaceAlike<SnMFInt32>(text, true, true);
        InPlaceAlike<SnMFVec3f>(text, true, true);
        InPlaceAlike<SnMFRotation>(text, true, true);
    }
}

TEST(SnTextParserInPlace, ValuesAsThePresentReaderGivesThem)
{
    // Doubles and floats of the same texts, bit for bit; beyond a double's range the largest
    // value of its sign, beyond a float's the largest float with a warning at its line.
    const InPlaceOutcome d = InPlaceAlike<SnMFDouble>(
        "[0.1 -2.5e-3 1e22 1e23 123456789012345678 1e12345 -1e999 1e-999 .5 5. +2.25]");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes,
              InPlaceBytes<double>({0.1, -2.5e-3, 1e22, 1e23, 123456789012345678.0, DBL_MAX,
                                    -DBL_MAX, 0.0, 0.5, 5.0, 2.25}));
    const InPlaceOutcome f =
        InPlaceAlike<SnMFFloat>("[0.1 16777217 3.4028234e38\n1e39 -1e39 1e-50]");
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.bytes, InPlaceBytes<float>({0.1f, 16777216.0f, FLT_MAX, FLT_MAX, -FLT_MAX, 0.0f}));
    EXPECT_EQ(f.messages,
              "W:t.wrl: line 3: 1e+39 is beyond the range of a float; 3.40282e+38 "
              "taken\n\n|W:t.wrl: line 3: -1e+39 is beyond the range of a float; "
              "-3.40282e+38 taken\n\n|");
    const InPlaceOutcome i = InPlaceAlike<SnMFInt32>(
        "[0 -1 +7 0123 0x1F -0x10 2147483647 2147483648 -2147483649 99999999999999999999999]");
    EXPECT_TRUE(i.ok);
    EXPECT_EQ(i.bytes,
              InPlaceBytes<int32_t>(
                  {0, -1, 7, 123, 31, -16, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX}));
}

TEST(SnTextParserInPlace, MessagesAndLinesAsBefore)
{
    struct Case {
        const char* text;
        bool ok;
        const char* message;
        const char* rest;
    } cases[] = {
        {"[1 2 3\n4 5 6 } END", false,
         "E:VRML syntax error: line   3 in t.wrl:\nExpected ',' or ']' but got '}' while reading "
         "value 2\n|",
         "E@3 N@3 D@3 "},
        {"[1 2 3\n4 5 } END", false,
         "E:VRML syntax error: line   3 in t.wrl:\n::Couldn't read value 2 of field \n|",
         "}@3 E@3 N@3 D@3 "},
        {"[1 2 3,\n 4 5\n x] END", false,
         "E:VRML syntax error: line   4 in t.wrl:\n::Couldn't read value 2 of field \n|",
         "x@4 ]@4 E@4 N@4 D@4 "},
        {"[1 2 3\r\n4 5 6\r7 8 9\r\n] END", true, "", "E@5 N@5 D@5 "},
        {"[1 2 3 # c\r\n 4 5 6 /* c\n */ ] END", true, "", "E@4 N@4 D@4 "},
    };
    for (const Case& c : cases) {
        const InPlaceOutcome o = InPlaceAlike<SnMFVec3f>(c.text);
        EXPECT_EQ(o.ok, c.ok) << c.text;
        EXPECT_EQ(o.messages, c.message) << c.text;
        EXPECT_EQ(o.rest, c.rest) << c.text;
    }
}

TEST(SnTextParserInPlace, RandomTextsReadAlike)
{
    // Numbers of every shape, good and bad, with every kind of separator between them.
    std::mt19937 random(11);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    const char* separators[] = {" ", ",", "\n", "\r\n", "\r", "\t", " # c\n", " /* c\n */ ", ", "};
    for (int round = 0; round < 12; ++round) {
        std::string text = "[";
        for (int k = 0; k < 60; ++k) {
            std::string n = pick(4) == 0 ? "-" : pick(8) == 0 ? "+" : "";
            const int intDigits = pick(6) == 0 ? 15 + pick(30) : pick(6);
            for (int d = 0; d < intDigits; ++d)
                n += char('0' + pick(10));
            if (pick(2)) {
                n += '.';
                const int fraction = pick(6) == 0 ? 20 + pick(20) : pick(7);
                for (int d = 0; d < fraction; ++d)
                    n += char('0' + pick(10));
            }
            if (pick(4) == 0)
                n += std::string(pick(2) ? "e" : "E") +
                    (pick(2)       ? "-"
                         : pick(2) ? "+"
                                   : "") +
                    std::to_string(pick(5) == 0 ? pick(100000) : pick(60));
            if (pick(40) == 0)
                n = pick(2) ? "x" : "0x1A";
            text += n + separators[pick(9)];
        }
        text += "] END";
        InPlaceAlike<SnMFDouble>(text);
        InPlaceAlike<SnMFFloat>(text);
        InPlaceAlike<SnMFInt32>(text);
        InPlaceAlike<SnMFVec3f>(text);
    }
}

TEST(SnTextParserInPlace, SingleValuesReadAlike)
{
    // Values without brackets, the way single-value fields read them, and what follows them.
    // A value is first tried whole in place: one cut by the end of input, one whose last
    // component does not read or needs the character road, and commas between components.
    for (const char* text :
         {"1 2 3 END", "1\r\n2\r3 END", "1 # c\n 2 3", "1 2 x", "1e39 0 -1e999", "0x1F 2 3",
          "+.5 -5. 6e-1", "1 2", "1 2 3e39 END", "1,2,,3 4", "1 2 0x3", "1\n2\n3\n4 5 6",
          "1 2 /* c */ 3", "1 2 3.", ".5 .5 .",
          // Near a float's range, signs and exponents of every form.
          "3.4028235e38 -3.4028235e38 3.4028236e38", "340282356779733661637539395458142568448 1 2",
          "99999999999999999999e18 1 2", "+1.5 -0 1E2", "1e+2 1.5E-3 -2e-0", "1e 2 3", "1.5e+ 2 3",
          "- 1 2", "+ 1 2", "1.e5 .1e-5 0.0e0"}) {
        std::string reference;
        for (const InPlaceRoad& road : inPlaceRoads) {
            SCOPED_TRACE(std::string(text) + " / " + LexerInputName(road.kind) + " " +
                         std::to_string(road.piece));
            SnTextParser p;
            InPlaceReporter reporter;
            p.reporter = &reporter;
            LexerSource source(p, std::string("#VRML V2.0 utf8\n") + text, road.kind, road.piece);
            SnSFVec3f value;
            const bool ok = value.readValue(&p);
            const Point3<float> v = value.getValue();
            const std::string outcome = std::to_string(ok) + InPlaceHex(&v, sizeof v) +
                reporter.messages + InPlaceRest(p) + std::to_string(p.line);
            if (reference.empty())
                reference = outcome;
            EXPECT_EQ(outcome, reference);
        }
    }
}

TEST(SnTextParserInPlace, RunsStopBeforeWhatTheyDoNotTake)
{
    // Over one window that holds the whole text, a run reads whole values and stops before the
    // first it cannot take, leaving it, and the line count, for the character road.
    struct Case {
        const char* text;
        int values;  // whole values of three numbers read in place
        char next;   // the character the reader then meets
        int line;    // the line where the run stopped
    } cases[] = {
        {"1 2 3 4 5 6 ]", 2, ']', 2},
        {"1 2 3, 4 5 6 }", 2, '}', 2},
        {"1 2 3\n4 5 6\n7 8 $", 2, '7', 4},
        {"1 2 3 # c\n4 5 6 x", 2, 'x', 3},
        {"1 2 3\r\n4 5 6\r7 8 9 ]", 2, '7', 3},
        {"1 2 3\n4\n5 x ]", 1, '4', 3},
        {"1 2 3 /* c */ 4 5 6 ]", 1, '4', 2},
        {"1 2 3 4 5 0x6 ]", 2, 'x', 2},  // a real ends before the x
        {"1 2 3 4 5 1e39 ]", 1, '4', 2},
        {"1 2 3 4 5 6", 1, '4', 2},  // the last number runs to the window's end
        {"1 2 3 4 5 6e", 1, '4', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SnTextParser p;
        LexerSource source(p, std::string("#VRML V2.0 utf8\n") + c.text, LexerInput::stream,
                           1 << 20);
        char first;
        ASSERT_TRUE(p.read(first));  // the header, and the window filled
        p.putBack(first);
        float v[9] = {};
        EXPECT_EQ(p.readRunInPlace(v, 3, 3), c.values);
        EXPECT_EQ(p.line, c.line);
        char next;
        ASSERT_TRUE(p.read(next));
        EXPECT_EQ(next, c.next);
    }
    // Never more than asked; text in memory reads in place too, its last number included.
    SnTextParser p;
    LexerSource source(p, "#VRML V2.0 utf8\n1 2 3 4 5 6 7 8 9 ]", LexerInput::stream, 1 << 20);
    EXPECT_TRUE(p.skipWhiteSpace());
    int32_t ints[9] = {};
    EXPECT_EQ(p.readRunInPlace(ints, 3, 2), 2);
    EXPECT_EQ(ints[5], 6);
    EXPECT_EQ(ints[6], 0);
    SnTextParser memory;
    memory.setString("1 2 3 4 5 6", false);
    EXPECT_EQ(memory.readRunInPlace(ints, 3, 3), 2);
    EXPECT_EQ(ints[5], 6);
    EXPECT_TRUE(memory.eof());
}

TEST(SnTextParserInPlace, ListsLongerThanTheWindowGrowByTheRule)
{
    // A list far longer than the read-ahead window: every value arrives, in order, and the
    // storage ends exactly as long as the list.
    std::string text = "#VRML V2.0 utf8\n[";
    const int n = 30000;
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + (i % 7 == 0 ? ",\n" : " ");
    text += "]";
    for (ULONG piece : {97u, 1u << 20}) {
        SnTextParser p;
        LexerSource source(p, text, LexerInput::stream, piece);
        SnMFInt32 field;
        ASSERT_TRUE(field.readValue(&p));
        ASSERT_EQ(field.getNum(), n);
        EXPECT_EQ(field.getMaxNum(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(field[i], i);
        EXPECT_EQ(p.line, 2 + (n - 1) / 7 + 1);
    }
}

TEST(SnTextParserInPlace, ZeroBytesInAStreamAreOrdinaryCharacters)
{
    // The read-ahead window ends in a zero of its own; a zero byte of the text is not its end.
    using namespace std::string_literals;
    for (const std::string& text : {"[1 2 3 # a\0b\n 4 5 6] END"s, "[1 2 3\0 4 5 6] END"s,
                                    "[1 2 3 4\0 5 6] END"s, "[1 2 3 4 5 6 \0] END"s}) {
        const InPlaceOutcome o = InPlaceAlike<SnMFVec3f>(text, false);
        EXPECT_EQ(o.ok, text.find("# a") != std::string::npos) << o.messages;
    }
}

namespace {

// Every token of a text as the node readers meet them, with its line: names (each put back and
// read again, as the readers do with a word that is not theirs), DEF and USE names after '@'
// (which may start with a digit), strings after '"', and single characters; then the messages.
// With peek, every name is first looked at by nextNameIsNoneOf, which must leave the text as it
// was and be right when it answers, and every character by peek.
std::string NameTokens(const std::string& body, LexerInput kind, ULONG piece, bool peek = false)
{
    const GName peeked[] = {GName("PROTO"), GName("ROUTE"), GName("TO")};
    SnTextParser p;
    InPlaceReporter reporter;
    p.reporter = &reporter;
    p.fileName = "t.wrl";
    LexerSource source(p, "#VRML V2.0 utf8\n" + body, kind, piece);
    std::string out;
    auto at = [&]() { return "@" + std::to_string(p.line) + " "; };
    for (int guard = 0; guard < 20000; ++guard) {
        const bool none = peek && p.nextNameIsNoneOf(peeked, 3);
        GName name;
        if (p.read(name, true)) {
            out += "N:" + std::string(name.getString()) + at();
            if (none && std::find(std::begin(peeked), std::end(peeked), name) != std::end(peeked))
                out += "PEEKED:" + std::string(name.getString()) + at();
            // A name cut at its length limit would come back cut; memory and streams put such a
            // one back differently, and no reader does.
            if (std::strlen(name.getString()) < 255) {
                p.putBack(name.getString());
                GName again;
                if (!p.read(again, true) || again != name)
                    out += "AGAIN:" + std::string(again.getString()) + at();
            }
            continue;
        }
        // With peek, every character is first looked at, which must show what is read next.
        char seen = 0;
        const bool looked = peek && p.peek(seen);
        char c;
        if (!p.read(c))
            break;
        if (peek && (!looked || seen != c))
            out += "LOOKED:" + std::string(1, seen) + at();
        if (c == '"') {
            p.putBack(c);
            GString s;
            const bool ok = p.read(s);
            out += "S" + std::to_string(ok) + ":" + s.getString() + at();
        } else if (c == '@') {
            GName defName;
            const bool ok = p.readNodeName(defName);
            out += "D" + std::to_string(ok) + ":" + defName.getString() + at();
        } else {
            out += "C:" + std::string(1, c) + at();
        }
    }
    return out + reporter.messages + "end" + at() + std::to_string(p.eof());
}

void NamesReadAlike(const std::string& body, bool memory = true, bool peek = false)
{
    std::string reference;
    for (const InPlaceRoad& road : inPlaceRoads) {
        if (!memory && (road.kind == LexerInput::memory || road.kind == LexerInput::view))
            continue;
        SCOPED_TRACE(std::string(LexerInputName(road.kind)) + " piece " +
                     std::to_string(road.piece) + ": " + body.substr(0, 60));
        const std::string tokens = NameTokens(body, road.kind, road.piece, peek);
        if (reference.empty())
            reference = tokens;
        else
            EXPECT_EQ(tokens, reference);
    }
}

}  // namespace

TEST(SnTextParserInPlace, NamesAndStringsReadAlikeOnEveryRoad)
{
    const std::string longName(300, 'n');
    const std::string texts[] = {
        "DEF Box_1 Transform { children [ USE Box_1 ] }\nROUTE Box_1.a TO T.set_b END",
        "@1abc @0x12 @_x @-y name-with-dash +plus -minus 1abc a1 x.y.z",
        "IS FALSE TRUE NULL PROTO EXTERNPROTO IMPORT EXPORT AS TO",
        "a{b}c[d]e,f.g#comment\nh\"s\"i'j\\k",
        "abc\r\ndef\rghi\r\n\rjkl\r",
        "caf\xc3\xa9 \xff\xfe x\xffy \xff",
        "\"plain\" \"two\nlines\" \"q\\\"uote\" \"back\\\\slash\" \"a\\b\" \"\" \"cr\r\nlf\" "
        "\"lone\rcr\" name\"glued\"",
        "\"unterminated",
        "\"unterminated\\",
        "word",
        "@",
        longName + " " + longName + "x " + std::string(254, 'm') + " " + std::string(255, 'k'),
        "tab\tsep,comma # comment\r\n/* block\n */ after",
        // Comments and blanks that end the input, after a name and after a single character.
        "a # a comment at the end",
        "{ # a comment at the end\r",
        "a /* open to the end",
        "} /* open to the end *",
        "a,\r\n#c\r\n\r\n, ",
        "# only a comment",
        "x/y /z/ */ \\ ,\t",
        // Braces and brackets after no blank, one space and more, before and after names.
        "a{ b }c  [d  ]\t{ \t} ,{ , } \n{\n} \r{ \r\n} ./ ./* c */ . \xff{ \xff \x01{",
        "{ a }\r\n{a} [ ] {{[[ ]]}} ,} # c\n] /",
    };
    for (const std::string& text : texts) {
        NamesReadAlike(text);
        NamesReadAlike(text, true, true);
    }
    // Many names of every length, so that window ends fall inside and between them.
    std::mt19937 random(5);
    const char* separators[] = {" ", "\n", "\r\n", ",", " { ", "\t", " # c\n", "\"s t\" "};
    std::string text;
    for (int k = 0; k < 1500; ++k) {
        const int length = 1 + (int)(random() % 24);
        std::string name(1, "abcXYZ_"[random() % 7]);
        for (int i = 1; i < length; ++i)
            name += "abcdefXYZ0123456789_-+"[random() % 22];
        text += (random() % 9 == 0 ? "@" : "") + name + separators[random() % 8];
    }
    NamesReadAlike(text);
    NamesReadAlike(text + " PROTO ROUTE TO PROTOx xROUTE", true, true);
    // Names of every length round the word sizes the look-up compares, each beside names that
    // differ from it in one place only (most share its slot in the reader's cache).
    std::string variants;
    for (int length = 1; length <= 26; ++length) {
        const std::string name = "N" + std::string((size_t)length - 1, 'q');
        variants += name + " ";
        for (int at = 0; at < length; ++at) {
            std::string other = name;
            other[(size_t)at] = at == 0 ? 'M' : 'r';
            variants += other + " " + name + " ";
        }
    }
    NamesReadAlike(variants);
    // Short names by turns, many more than the reader keeps, so that the places they share are
    // taken and given up over and over, and names at every distance from a window's end.
    std::vector<std::string> pool;
    for (int i = 0; i < 600; ++i) {
        std::string name(1, "abcXYZ_"[i % 7]);
        for (int k = 0; k < i % 9; ++k)
            name += "q7Z_-"[(i / 7 + k) % 5];
        pool.push_back(name);
    }
    std::string turns;
    for (int k = 0; k < 4000; ++k)
        turns += pool[random() % pool.size()] + (k % 5 ? " " : k % 3 ? "\n" : "\n@");
    NamesReadAlike(turns);
    NamesReadAlike(turns, true, true);
    // A zero byte in a stream is an ordinary character that ends a name (memory ends there).
    using namespace std::string_literals;
    NamesReadAlike("abc\0def \"s\0t\" g"s, false);
}

namespace {

// A string list's values, whether its storage is exactly its count, the answer, the messages
// and the tokens left after it.
std::string StringListRead(const std::string& body, LexerInput kind, ULONG piece, bool list)
{
    SnTextParser p;
    InPlaceReporter reporter;
    p.reporter = &reporter;
    p.fileName = "t.wrl";
    LexerSource source(p, "#VRML V2.0 utf8\n" + body, kind, piece);
    SnMFString field;
    const bool ok = list ? field.readValueList(&p, -1) : field.readValue(&p);
    std::string out = std::to_string(ok) + " n=" + std::to_string(field.getNum()) + ":";
    for (int i = 0; i < field.getNum(); ++i)
        out += std::string("<") + field[i].getString() + ">";
    if (!list && ok)
        out += field.getMaxNum() == field.getNum() ? " exact" : " slack";
    return out + " " + reporter.messages + " " + InPlaceRest(p);
}

}  // namespace

TEST(SnTextParserInPlace, StringListsReadAlikeOnEveryRoad)
{
    std::string many = "[";
    for (int i = 0; i < 40; ++i)
        many += "\"s" + std::to_string(i) + (i % 7 == 3 ? "\n\"\n" : "\" ");
    many += "] END";
    const std::string texts[] = {
        "[ \"t1\" \"t2\" ] END",
        "[\"a\",\"b\",,\"c\", ] END",
        "[ \"two\nlines\" # c\n \"x\" /* b\n */ \"y\" ] END",
        "[ \"plain\" \"q\\\"uote\" \"after\" \"cr\r\nlf\" \"z\" ] END",
        "[ \"a\"\n\"b\" } END",
        "[ \"a\" \"b\"\n x ] END",
        "[ \"a\" \"unterminated",
        "[ \"a\" \"b\"",
        "[ ] END",
        "\"single\" END",
        "[\"\" \"\" \"e\"] END",
        many,
    };
    for (const std::string& text : texts)
        for (bool list : {false, true}) {
            std::string reference;
            for (const InPlaceRoad& road : inPlaceRoads) {
                SCOPED_TRACE(std::string(LexerInputName(road.kind)) + " piece " +
                             std::to_string(road.piece) + ": " + text.substr(0, 60));
                const std::string o = StringListRead(text, road.kind, road.piece, list);
                if (reference.empty())
                    reference = o;
                else
                    EXPECT_EQ(o, reference);
            }
        }
    EXPECT_EQ(StringListRead("[ \"t1\" \"t2\" ] END", LexerInput::memory, 0, false),
              "1 n=2:<t1><t2> exact  E@2 N@2 D@2 ");
    EXPECT_EQ(StringListRead(many, LexerInput::view, 0, false).substr(0, 8), "1 n=40:<");

    // Lists of every length round a run's chunk, with an escape (which ends a run) nowhere, first,
    // in the middle or last: each value as written, the storage exactly the count.
    for (int n = 1; n <= 34; ++n)
        for (int escaped : {-1, 0, n / 2, n - 1}) {
            std::string text = "[", expected = "1 n=" + std::to_string(n) + ":";
            for (int i = 0; i < n; ++i) {
                const std::string value = "v" + std::to_string(i);
                text += i == escaped ? "\"" + value + "\\\"\" " : "\"" + value + "\" ";
                expected += "<" + value + (i == escaped ? "\"" : "") + ">";
            }
            text += "] END";
            for (LexerInput kind : {LexerInput::memory, LexerInput::stream}) {
                SCOPED_TRACE(text);
                EXPECT_EQ(StringListRead(text, kind, 4096, false).substr(0, expected.size() + 6),
                          expected + " exact");
            }
        }
}

TEST(SnTextParserInPlace, StringsOfEveryLengthRoundTheInlineRoomReadAlike)
{
    // Strings of 0 to 26 bytes (UTF-8 among them: lengths count bytes), as a single value and in
    // lists of one, two and three beside strings just inside and just past the inline room, on
    // every road: each value byte for byte, and the input left at the same place.
    const std::string bytes = "\xC3\xA9t\xC3\xA9 abcdefghijklmnopqrstuvw";
    for (int n = 0; n <= 26; ++n) {
        const std::string value = bytes.substr(0, (size_t)n), quoted = "\"" + value + "\"";
        for (const InPlaceRoad& road : inPlaceRoads) {
            SCOPED_TRACE(std::to_string(n) + " bytes, " + LexerInputName(road.kind) + " piece " +
                         std::to_string(road.piece));
            SnTextParser p;
            InPlaceReporter reporter;
            p.reporter = &reporter;
            LexerSource source(p, "#VRML V2.0 utf8\n" + quoted + " END", road.kind, road.piece);
            SnSFString single;
            EXPECT_TRUE(single.readValue(&p));
            EXPECT_EQ(std::string(single.getValue().getString()), value);
            EXPECT_EQ(single.getValue().getLength(), n);
            EXPECT_EQ(reporter.messages, "");
            EXPECT_EQ(InPlaceRest(p), "E@2 N@2 D@2 ");

            const std::pair<std::string, std::string> lists[] = {
                {"[ " + quoted + " ] END", "1 n=1:<" + value + ">"},
                {"[ " + quoted + " \"x\" ] END", "1 n=2:<" + value + "><x>"},
                {"[ \"0123456789a\" " + quoted + " \"0123456789ab\" ] END",
                 "1 n=3:<0123456789a><" + value + "><0123456789ab>"},
            };
            for (const auto& [text, expected] : lists)
                EXPECT_EQ(StringListRead(text, road.kind, road.piece, false),
                          expected + " exact  E@2 N@2 D@2 ");
        }
    }
}

TEST(SnTextParserInPlace, DigitRunsOfEveryLengthReadAsTheGeneralConversion)
{
    // Digits are taken up to eight at a time: runs of 1 to 20 digits before and after the point,
    // ended by every kind of byte, read as the character road reads them and, for doubles, to
    // the value std::from_chars gives the same text.
    std::mt19937 random(11);
    const char* ends[] = {" ", ",", "\n", "]", "}", ":", "/", "#c\n", "\t", " \x80", " e"};
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += char('0' + random() % 10);
        return s;
    };
    std::string list = "[";
    std::vector<double> values;
    std::string ints = "[";
    for (int whole = 1; whole <= 20; ++whole)
        for (int fraction = 0; fraction <= 20; fraction += (fraction < 10 ? 1 : 5)) {
            std::string text = (random() % 3 == 0 ? "-" : "") + digits(whole);
            if (fraction > 0)
                text += "." + digits(fraction);
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            values.push_back(v);
            list += text + (random() % 2 ? " " : ",");
            ints += digits(whole) + ends[random() % 9];
        }
    list += "] END";
    ints += "] END";
    EXPECT_EQ(InPlaceAlike<SnMFDouble>(list).bytes, InPlaceHex(values.data(), values.size() * 8));
    InPlaceAlike<SnMFFloat>(list);
    InPlaceAlike<SnMFInt32>(ints);
    InPlaceAlike<SnMFVec3f>(list);
    // Every ending after runs of 7, 8 and 9 digits, where one load of eight ends.
    for (const char* end : ends)
        for (const char* number : {"1234567", "12345678", "123456789", "0.1234567", "0.12345678",
                                   "12345678.87654321", "-99999999", "00000000000000000001"}) {
            const std::string text = std::string("[") + number + end + " 5] END";
            InPlaceAlike<SnMFDouble>(text);
            InPlaceAlike<SnMFInt32>(text);
            InPlaceAlike<SnMFFloat>(text, true, true);
        }
}

TEST(SnTextParserInPlace, ANameLookedAtIsForgottenWithItsText)
{
    // nextNameIsNoneOf keeps the name it looked up for the read that takes it; new text at the
    // same place (a buffer read where it lies and then reused) must be read anew.
    const GName words[] = {GName("ROUTE")};
    SnTextParser p;
    std::string buffer = "Alpha { }";
    p.setStringView(buffer.c_str(), false);
    ASSERT_TRUE(p.nextNameIsNoneOf(words, 1));
    buffer.replace(0, 5, "Omega");
    p.setStringView(buffer.c_str(), false);
    GName name;
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "Omega");

    // The same through copies of the text, which may come to lie where the last one lay.
    p.setString("Bravo { }", false);
    ASSERT_TRUE(p.nextNameIsNoneOf(words, 1));
    p.setString("ROUTE { }", false);
    EXPECT_FALSE(p.nextNameIsNoneOf(words, 1));
    ASSERT_TRUE(p.read(name, true));
    EXPECT_STREQ(name.getString(), "ROUTE");
}
