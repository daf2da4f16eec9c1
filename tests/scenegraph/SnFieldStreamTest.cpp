// Fields through the text stream.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "TestNodes.h"
#include "base/AStream.h"
#include "base/GReporter.h"

namespace {

// Keeps a path, not an open descriptor, because the streams under test open the file by name. The
// file goes when the object does.
class TempFile {
public:
    TempFile()
    {
        // mkstemp writes the final name over the X's, so this must be a writable array.
        char name[] = "/tmp/orvane-fieldXXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string text() const
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const char* text) const { std::ofstream(path) << text; }
    std::string path;
};

std::string writtenList(TestMFInt& f)
{
    TempFile file;
    {
        // The stream ends with this block, before text() reads the file; output still buffered
        // would be missed otherwise.
        AStream s(file.path.c_str(), "w");
        f.ioValue(s);
    }
    return file.text();
}

TEST(SnFieldStream, ListsAreWrittenWithBracketsAndBreaks)
{
    TestMFInt f;
    EXPECT_EQ(writtenList(f), "[]");
    f.values = {7};
    EXPECT_EQ(writtenList(f), " 7");
    f.values = {1, 2, 3, 4, 5, 6};
    // A single value has no brackets. In a longer list the line breaks here come before the second
    // and the sixth value.
    EXPECT_EQ(writtenList(f), "[ 1,\n\t 2, 3, 4, 5,\n\t 6]");
}

TEST(SnFieldStream, ReadingClearsDefaultAndReportsFailure)
{
    class Errors : public GReporter {
    public:
        int Error1(const char* text) override
        {
            text_ += text;
            return 0;
        }
        std::string text_;
    } errors;
    // errors is local, so the previous reporter must be put back before the test returns.
    GReporter* saved = GReporter::current;
    GReporter::current = &errors;

    TempFile file;
    // The three reads below consume this text in order: 12, the empty list, then x, which is no
    // integer.
    file.write("  12  [ ] x");
    AStream s(file.path.c_str(), "r");
    TestSFInt value;
    EXPECT_EQ(value.io(s, GName("value")), 1);
    EXPECT_EQ(value.value, 12);
    EXPECT_FALSE(value.isDefaultValue());
    TestMFInt list;
    // Filled beforehand, so that an empty list afterwards shows the read replaced the old values.
    list.values = {1, 2};
    EXPECT_EQ(list.io(s, GName("list")), 1);
    EXPECT_TRUE(list.values.empty());
    TestSFInt bad;
    EXPECT_EQ(bad.io(s, GName("bad")), 0);
    EXPECT_NE(errors.text_.find("Couldn't read value for field \"bad\""), std::string::npos);
    GReporter::current = saved;
}

}  // namespace
