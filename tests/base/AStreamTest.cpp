/*
 * Exercises a text stream in both directions. Writing tests pass a lambda to Written, which runs
 * it on a stream over a temporary file and returns the bytes that reached the file. Reading tests
 * put text into a temporary file and open a stream on it, with CapturedErrors created before the
 * stream to collect what it reports. For the calls that read a number, the tests fix the answers
 * as 1 for a value read, 0 for text that is no number and -1 at the end of the input.
 */
#include "base/AStream.h"

#include "CapturedErrors.h"
#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A temporary file, removed when the test ends.
class TempFile {
public:
    explicit TempFile(const std::string& content = "")
    {
        // mkstemp replaces the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/orvane-astream-XXXXXX";
        const int fd = mkstemp(pattern);
        path = pattern;
        if (fd >= 0) {
            if (!content.empty() && ::write(fd, content.data(), content.size()) < 0)
                path.clear();
            close(fd);
        }
    }
    ~TempFile() { unlink(path.c_str()); }

    std::string Content() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string path;
};

// Writes through a fresh stream and answers what reached the file.
template <class F> std::string Written(F write, int syntax = AStream::syntaxNone)
{
    // The file is declared outside the inner block: the stream is destroyed and its text written
    // out first, then the content is read, and only then is the file removed.
    TempFile file;
    {
        AStream s(file.path.c_str(), "w");
        s.syntax = syntax;
        write(s);
    }
    return file.Content();
}

TEST(AStream, ValuesAreSeparatedByBlanks)
{
    // A float is written with seven decimals, and the blank comes only between the two values.
    EXPECT_EQ(Written([](AStream& s) {
                  s.w(1.0f);
                  s.w(1.0f);
              }),
              "1.0000000 1.0000000");
    // An int brings its own blank even at the very start, whereas the double takes one only
    // because something precedes it.
    EXPECT_EQ(Written([](AStream& s) {
                  s.w(1);
                  s.w(2);
                  s.w(0.5);
              }),
              " 1 2 0.5");
    EXPECT_EQ(Written([](AStream& s) {
                  s.w("a");
                  s.w(3L);
                  // An explicit separator replaces the blank that would otherwise come before the
                  // next value.
                  s.wsep(",");
                  s.w("b");
              }),
              "a 3,b");
    EXPECT_EQ(Written([](AStream& s) {
                  s.w(2.5f, "%.1f");
                  s.w("x");
              }),
              "2.5 x");
    EXPECT_EQ(Written([](AStream& s) {
                  s.w("a");
                  // The opening brace takes no blank on either side; ListSep supplies the one
                  // between the items.
                  s.BeginList();
                  s.w("b");
                  s.ListSep();
                  s.w("c");
                  s.EndList();
              }),
              "a{b c}");
}

TEST(AStream, NumbersIgnoreTheProcessLocale)
{
    // Must be in force before the streams are used: with a decimal comma as the process locale,
    // plain C formatting would give "1,5".
    CommaLocaleGuard comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    EXPECT_EQ(Written([](AStream& s) {
                  s.w(1.5f);
                  s.w(0.25);
              }),
              "1.5000000 0.25");

    TempFile in("2.5 # comment\n 7.25");
    AStream s(in.path.c_str(), "r");
    s.commentChar = '#';
    double d = 0;
    float f = 0;
    EXPECT_EQ(s.r(d), 1);
    EXPECT_EQ(s.r(f), 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(f, 7.25f);
    EXPECT_EQ(s.getLine(), 2);
}

TEST(AStream, TagsIndentByDepth)
{
    const std::string out = Written([](AStream& s) {
        // The opening tag is indented by the depth of 2 and then raises it to 3. The closing tag
        // lowers it first, so both tags and the text after them stand two tabs in.
        s.depth = 2;
        s.BeginTag("Shape", true);
        EXPECT_EQ(s.depth, 3);
        s.EndTag("Shape", true);
        EXPECT_EQ(s.depth, 2);
        s.w("next");
    });
    EXPECT_EQ(out, "\n\t\t<Shape>\n\t\t</Shape>\n\t\tnext");
}

TEST(AStream, QuotedXMLAttributes)
{
    const std::string out = Written(
        [](AStream& s) {
            // Leaves the tag open for attributes. The quote inside a"b is written with a backslash
            // before it, and EndTagClose ends the element with "/>" and brings the depth back to
            // 0.
            s.BeginTagOpen("Shape", false);
            s.wattribute("DEF", "a\"b");
            s.wattribute("USE", "c");
            s.EndTagClose();
            EXPECT_EQ(s.depth, 0);
        },
        AStream::syntaxXML);
    EXPECT_EQ(out, "<Shape DEF=\"a\\\"b\" USE=\"c\"/>");

    // Without a syntax set, wstr doubles a backslash; in XML syntax, the next check, it stays
    // single.
    EXPECT_EQ(Written([](AStream& s) {
                  s.w("f");
                  s.wstr("a\\b");
              }),
              "f \"a\\\\b\"");
    EXPECT_EQ(Written([](AStream& s) { s.wstr("a\\b"); }, AStream::syntaxXML), "\"a\\b\"");
    EXPECT_EQ(Written([](AStream& s) { s.comment("header"); }, AStream::syntaxXML),
              "<!-- header -->\n");
    // Outside XML the comment starts with commentChar and runs to the end of the line, with no
    // closing mark.
    EXPECT_EQ(Written([](AStream& s) {
                  s.commentChar = '#';
                  s.comment("header");
              }),
              "#header\n");
}

TEST(AStream, KeywordWriting)
{
    const std::string out = Written([](AStream& s) {
        s.BeginTok();
        int width = 5;
        char name[AStream::wordSize] = "Foo";
        // On a writing stream io writes the keyword and the value, then a new line with a tab. The
        // int's own blank adds to the separator, hence two blanks before 5 but one before Foo.
        s.io("width", width);
        s.io("name", name);
        s.EndTok();
    });
    EXPECT_EQ(out, "width  5\n\tname Foo\n\t");
}

TEST(AStream, SepReadsPastCommentsAndReportsMismatch)
{
    TempFile in("  ; a comment line\n\n  { x");
    CapturedErrors reporter;
    AStream s(in.path.c_str(), "r");
    EXPECT_EQ(s.Sep('{'), '{');
    EXPECT_EQ(s.getLine(), 3);
    EXPECT_EQ(s.Sep('{'), -1);
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0], in.path + ":3 Error { expected but x found\n\n");
    EXPECT_EQ(s.getc(), 'x');  // the mismatch is not consumed

    // This time x has been taken and nothing is left: the answer is -1 again, but now the stream
    // is at its end and its status has changed as well.
    EXPECT_EQ(s.Sep('}'), -1);
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_EQ(s.getStatus(), -1);
    EXPECT_EQ(reporter.errors.size(), 2u);
}

TEST(AStream, KeywordReading)
{
    TempFile in("Width 5\nname \"A b\"\nbogus 3\n");
    CapturedErrors reporter;
    AStream s(in.path.c_str(), "r");
    int width = 0;
    char name[AStream::wordSize] = "";
    int handled = 0;
    // Both calls run for each token and each answers 1 only for its own, so two of the three
    // tokens are counted. "Width" matches "width" whatever the case. EndTok reports the token
    // neither call claimed and moves on, so bogus does not stop the loop.
    for (int more = s.BeginTok(); more; more = s.EndTok())
        handled += s.io("width", width) + s.iostr("name", name);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(width, 5);
    EXPECT_STREQ(name, "A b");
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_NE(reporter.errors[0].find("Unhandled token bogus"), std::string::npos);
}

TEST(AStream, MalformedInputIsReported)
{
    const std::string longWord(1000, 'w');
    TempFile in(longWord + " \"unterminated string\n; comment at end");
    CapturedErrors reporter;
    AStream s(in.path.c_str(), "r");
    char word[AStream::wordSize];
    EXPECT_EQ(s.r(word), 1);
    // The buffer keeps wordSize - 1 characters and a terminating zero. The rest of the long word
    // is used up too, or the next read would not begin at the quote.
    EXPECT_EQ(std::string(word), longWord.substr(0, AStream::wordSize - 1));
    char text[AStream::wordSize] = "";
    EXPECT_EQ(s.iostr(text), 1);
    // Without a closing quote the string runs to the end of the file, taking in the line break and
    // what looks like a comment.
    EXPECT_STREQ(text, "unterminated string\n; comment at end");
    ASSERT_EQ(reporter.errors.size(), 2u);
    EXPECT_NE(reporter.errors[0].find("Word longer than 256 characters cut"), std::string::npos);
    EXPECT_NE(reporter.errors[1].find("Closing string quote expected "), std::string::npos);

    int v = 7;
    // At the end of the input a read leaves its target untouched, so v keeps its 7.
    EXPECT_EQ(s.r(v), -1);
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_EQ(s.r(word), -1);
    EXPECT_EQ(s.iostr(text), -1);
    // 0 at the end is what stops a BeginTok and EndTok loop.
    EXPECT_EQ(s.BeginTok(), 0);
}

TEST(AStream, NumbersThatDoNotParse)
{
    TempFile in("abc 12 } ; only a comment");
    CapturedErrors reporter;
    AStream s(in.path.c_str(), "r");
    s.blockClose = '}';
    int v = 0;
    // The text that is no number stays in the stream, which is why "abc" can still be matched on
    // the next line.
    EXPECT_EQ(s.r(v), 0);  // nothing converted
    EXPECT_EQ(s.rim("abc"), 0);
    // A failed match uses up nothing either: the 12 is still there for the next read.
    EXPECT_EQ(s.rim("x"), -1);
    EXPECT_EQ(s.io(v), 1);
    EXPECT_EQ(v, 12);
    // Matches the blockClose character set above and answers it.
    EXPECT_EQ(s.EndBlock(), '}');
    EXPECT_EQ(s.Skip(), -1);  // a comment running into the end
    EXPECT_TRUE(reporter.errors.empty());
}

TEST(AStream, StreamThatFailedToOpen)
{
    // A failed open shows in the status, and later calls answer a failure instead of touching a
    // file. Flush still answers 0, as there is nothing to write.
    AStream s("/nonexistent-folder/out.wrl", "w");
    EXPECT_EQ(s.getStatus(), -1);
    EXPECT_EQ(s.w("text"), -1);
    EXPECT_EQ(s.w(1.0f), -1);
    EXPECT_EQ(s.wstr("x"), -1);
    EXPECT_EQ(s.BeginTag("X", true), -1);
    EXPECT_EQ(s.Sep('{'), -1);
    EXPECT_EQ(s.nl(), -1);
    EXPECT_FALSE(s.write("abc", 3));
    EXPECT_EQ(s.Flush(), 0);

    AStream r("/nonexistent-folder/in.wrl", "r");
    int v;
    EXPECT_EQ(r.r(v), -1);
    EXPECT_EQ(r.Skip(), -1);
}

TEST(AStream, LongPathIsCutNotOverflowed)
{
    // The path is 13 + 400 = 413 characters long; the stream keeps the first pathSize - 1 of them,
    // leaving one place for the terminating zero.
    const std::string name = "/nonexistent/" + std::string(400, 'p');
    AStream s(name.c_str(), "r");
    EXPECT_EQ(std::string(s.getPath()), name.substr(0, AStream::pathSize - 1));
}

TEST(AStream, StandardOutputStaysOpen)
{
    {
        // A null path with "w" writes to standard output. The block makes both Close and the
        // destructor run before the descriptor is checked.
        AStream s(nullptr, "w");
        EXPECT_TRUE(s.isWriting());
        s.Close();
    }
    // F_GETFD answers -1 for a closed descriptor, so any other value shows that it is still open.
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST(AStream, LinesAndTabs)
{
    TempFile in("first line\nsecond\n");
    AStream s(in.path.c_str(), "r");
    char line[64];
    // gets keeps the line break and answers 0 on success. With room for 4 it stores three
    // characters and the zero, and the rest of the line stays for the next read.
    EXPECT_EQ(s.gets(line, sizeof line), 0);
    EXPECT_STREQ(line, "first line\n");
    EXPECT_EQ(s.gets(line, 4), 0);
    EXPECT_STREQ(line, "sec");
    // The next character is no line break, so rnl takes nothing and 'o' is still there.
    EXPECT_EQ(s.rnl(), 0);
    EXPECT_EQ(s.getc(), 'o');

    EXPECT_EQ(Written([](AStream& s) {
                  // Tab writes blanks and TabTab tab characters. Once noTabs is set, Tab(3) adds
                  // nothing.
                  s.Tab(2);
                  s.TabTab(1);
                  s.noTabs = 1;
                  s.Tab(3);
                  s.wnl();
                  s.puts("p");
              }),
              "  \t\np");
    EXPECT_EQ(Written([](AStream& s) {
                  s.depth = 1;
                  // With noIndent set, nl writes the line break alone although the depth is 1.
                  s.noIndent = 1;
                  s.w("a");
                  s.nl();
                  s.w("b");
              }),
              "a\nb");
    EXPECT_EQ(Written([](AStream& s) {
                  // The value starts on a new line one tab in, and the closing brace follows it
                  // directly.
                  s.BeginBlockTab();
                  s.SetNl();
                  s.w("a");
                  s.EndBlockTab();
              }),
              "{\n\ta}");
}

}  // namespace
