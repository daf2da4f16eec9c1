/*
 * Writes point arrays to temporary files through AStream and reads them back, in the classic
 * bracketed syntax and in the stream's default one. The same io call serves both directions, and
 * the mode in which the stream was opened decides which. Exact text is checked on writing; on
 * reading, the tests check the number of points kept and the errors reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "base/AStream.h"
#include "base/CapturedErrors.h"
#include "base/math/PointArray.h"

namespace {

// A temporary file holding the given text, removed at the end of the test.
struct ScratchFile {
    std::string path;
    explicit ScratchFile(const std::string& text = "")
    {
        // mkstemp writes the chosen name into this buffer, so it must be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/orvane-points-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) {
            if (!text.empty() && ::write(fd, text.data(), text.size()) < 0)
                path.clear();
            close(fd);
        }
        path = pattern;
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string Read() const
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// Has to run before io, since the brackets and the separator are taken from the stream, for
// reading as well as for writing.
void Classic(AStream& s)
{
    s.syntax = AStream::syntaxClassic;
    s.listOpen = '[';
    s.listClose = ']';
    s.listSep = ',';
}

// Point i is (i, i + 0.5, -i). These values survive seven decimals without loss, so the round trip
// can be compared exactly. Negating 0.0f gives negative zero, hence the "-0.0000000" in the
// expected texts.
PointArray Sample(int n)
{
    PointArray a;
    for (int i = 0; i < n; ++i)
        a.Append(Point3<float>(float(i), i + 0.5f, -float(i)));
    return a;
}

TEST(PointArrayIo, ClassicListBreaksLineBeforeEveryFifthPoint)
{
    ScratchFile out;
    // Seven points reach the break before index 4 but not a second one.
    PointArray a = Sample(7);
    {
        // The inner block destroys the writer before the file is read back.
        AStream s(out.path.c_str(), "w");
        Classic(s);
        EXPECT_GT(a.io(s), 0);  // the status of the last write
    }
    const std::string text = out.Read();
    ASSERT_EQ(text.find('\n'), text.rfind('\n')) << text;  // a single line break
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(first,
              "[0.0000000 0.5000000 -0.0000000,1.0000000 1.5000000 -1.0000000,"
              "2.0000000 2.5000000 -2.0000000,3.0000000 3.5000000 -3.0000000,");
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "4.0000000 4.5000000 -4.0000000,5.0000000 5.5000000 -5.0000000,6.0000000 6.5000000 "
              "-6.0000000]");

    PointArray back;
    AStream in(out.path.c_str(), "r");
    Classic(in);
    back.io(in);
    // Stops here on a wrong length, so the loop cannot index past the end.
    ASSERT_EQ(back.getLength(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(back[i], a[i]) << i;
}

TEST(PointArrayIo, OtherSyntaxWritesParentheses)
{
    ScratchFile out;
    PointArray a = Sample(2);
    {
        // Classic is not called, so this shows the stream's default form: braces around the list,
        // and spaces between the points.
        AStream s(out.path.c_str(), "w");
        EXPECT_GT(a.io(s), 0);  // the status of the last write
    }
    EXPECT_EQ(out.Read(), "{(0.0000000 0.5000000 -0.0000000) (1.0000000 1.5000000 -1.0000000)}");

    PointArray back = Sample(9);  // reading replaces the old content
    AStream in(out.path.c_str(), "r");
    back.io(in);
    ASSERT_EQ(back.getLength(), 2);
    EXPECT_EQ(back[1], a[1]);
}

TEST(PointArrayIo, ReadingGrowsAndStopsAtBadInput)
{
    // The text ends in "99 0 0,", a line break and "]", so a separator before the closing bracket
    // must not add a point.
    std::string many = "[";
    for (int i = 0; i < 100; ++i)
        many += std::to_string(i) + " 0 0,\n";
    ScratchFile big(many + "]");
    {
        AStream in(big.path.c_str(), "r");
        Classic(in);
        PointArray a;
        a.io(in);
        ASSERT_EQ(a.getLength(), 100);
        EXPECT_EQ(a[99], Point3<float>(99, 0, 0));
    }

    struct Case {
        const char* text;
        // Counts complete points only: in "4 x 6" the 4 has been read, but its point is dropped.
        int points;
    };
    const Case cases[] = {
        {"[1 2 3, 4 x 6, 7 8 9]", 1},  // a bad number ends the list
        {"[1 2 3, 4 5", 1},            // the end of input inside a point
        {"[1 2 3", 1},                 // no closing bracket
        {"1 2 3]", 0},                 // no list at all
    };
    for (const Case& c : cases) {
        // Created before the read and anew for each case, so an earlier case's error cannot
        // satisfy the check below.
        CapturedErrors errors;
        ScratchFile f(c.text);
        AStream in(f.path.c_str(), "r");
        Classic(in);
        PointArray a;
        a.io(in);
        EXPECT_EQ(a.getLength(), c.points) << c.text;
        // An error is expected even when points were kept, as for "[1 2 3", which yields one.
        EXPECT_FALSE(errors.errors.empty()) << c.text;
    }
}

}  // namespace
