// Enumeration and bit-mask fields read, write and convert by the names of their table.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "FieldTestUtil.h"
#include "base/AStream.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnSFEnum.h"

namespace {

// The two arrays run in parallel: the name at a position belongs to the value at the same
// position, so both must keep the same order and length.
const int scaleValues[] = {0, 1, 2, 3};
const GName scaleNames[] = {"NONE", "TO_WINDOW", "TO_SIZE", "BY_FACTOR"};
// Each name has a bit of its own, so values can be combined: A and C together give 1 + 4 = 5.
const int bitValues[] = {1, 2, 4};
const GName bitNames[] = {"A", "B", "C"};

// Writes the field through ioValue into a temporary file and returns the text without trailing
// blanks. The result of ioValue goes to the caller only if a pointer was passed.
std::string written(SnField& f, bool* result = nullptr)
{
    char path[] = "/tmp/orvane-enum-XXXXXX";
    // mkstemp creates the file and fills in the name. Its descriptor is closed at once because the
    // stream opens the file by path.
    close(mkstemp(path));
    {
        // The inner block ends the stream before the file is read back, so no text is still
        // waiting in a buffer.
        AStream s(path, "w");
        s.syntax = AStream::syntaxClassic;
        const int ok = f.ioValue(s);
        if (result)
            *result = ok != 0;
    }
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path);
    std::string t = all.str();
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

}  // namespace

TEST(SnSFEnum, ReadsNamesAndReportsUnknownOnes)
{
    SnSFEnum e;
    e.setEnumData(4, scaleValues, scaleNames);
    TextReader r("TO_SIZE");
    EXPECT_TRUE(r.read(e));
    EXPECT_EQ(e.getValue(), 2);

    TextReader unknown("SIDEWAYS");
    // An unknown name is reported but does not fail the read, and the field keeps the 2 from
    // before.
    EXPECT_TRUE(unknown.read(e));
    EXPECT_EQ(e.getValue(), 2);
    EXPECT_NE(unknown.messages.errors.find("Unknown SFEnum enumeration value \"SIDEWAYS\""),
              std::string::npos);

    SnSFEnum bare;  // made by type name: no table, no message
    TextReader any("WHATEVER");
    EXPECT_TRUE(any.read(bare));
    EXPECT_TRUE(any.messages.errors.empty());
}

TEST(SnSFEnum, SetAndGetByName)
{
    SnSFEnum e;
    e.setEnumData(4, scaleValues, scaleNames);
    CountingConnection* n = countNotifications(e);
    EXPECT_TRUE(e.set("BY_FACTOR"));
    EXPECT_EQ(e.getValue(), 3);
    EXPECT_EQ(n->count, 1);
    // Names are matched with their case. The failed set leaves the value at 3 but still notifies,
    // so the count goes to 2.
    EXPECT_FALSE(e.set("by_factor"));
    EXPECT_EQ(e.getValue(), 3);
    EXPECT_EQ(n->count, 2);
    EXPECT_EQ(text(e), "BY_FACTOR");
    EXPECT_EQ(written(e), "BY_FACTOR");
    // setValue takes numbers outside the table. No name belongs to 9, so the text is empty.
    e.setValue(9);
    EXPECT_EQ(text(e), "");
}

TEST(SnSFBitMask, ReadsNamesInParentheses)
{
    struct Case {
        const char* input;
        bool ok;
        int value;
        const char* message;
    } cases[] = {
        {"(A|C)", true, 5, nullptr},
        {"( A | C )", true, 5, nullptr},
        {"B", true, 2, nullptr},
        {"()", true, 0, nullptr},
        {"(A C)", false, 1, "Expected '|' or ')', got 'C' in SFBitMask value"},
        {"(A", false, 1, "EOF reached before ')' in SFBitMask value"},
        {"(A|D)", true, 1, "Unknown SFBitMask bit mask value \"D\""},
    };
    // The value is checked after failures too: "(A C)" stops at C but keeps the 1 of A, and
    // "(A|D)" succeeds with 1 because the unknown D is only reported. A null message means that
    // nothing may be reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        SnSFBitMask m;
        m.setEnumData(3, bitValues, bitNames);
        TextReader r(c.input);
        EXPECT_EQ(r.read(m), c.ok);
        EXPECT_EQ(m.getValue(), c.value);
        if (c.message)
            EXPECT_NE(r.messages.errors.find(c.message), std::string::npos) << r.messages.errors;
        else
            EXPECT_TRUE(r.messages.errors.empty()) << r.messages.errors;
    }
    SnSFBitMask m;
    m.setEnumData(3, bitValues, bitNames);
    TextReader eof("(A");
    // Read directly through the parser this time, to see the error code that goes with the missing
    // parenthesis.
    m.readValue(&eof.parser);
    EXPECT_EQ(eof.parser.lastErrorCode, SnReadErrorPrematureEnd);
}

// What is written reads back: several names need their parentheses.
TEST(SnSFBitMask, WritesNamesSeparatedByBars)
{
    SnSFBitMask m;
    m.setEnumData(3, bitValues, bitNames);
    bool ok = false;
    m.setValue(5);
    EXPECT_EQ(written(m, &ok), "(A|C)");
    EXPECT_TRUE(ok);
    m.setValue(2);
    EXPECT_EQ(written(m, &ok), "B");
    // The bit 8 has no name in the table, so nothing can be written between the parentheses and
    // ioValue reports failure.
    m.setValue(8);
    EXPECT_EQ(written(m, &ok), "()");
    EXPECT_FALSE(ok);
    m.setValue(5);
    EXPECT_EQ(text(m), "");  // get gives exact names only
    EXPECT_STREQ(m.GetType(), "SFBitMask");
    EXPECT_EQ(m.getFieldType(), 21);
}

// A node class declares its names in its field table; every field of the class points at them.
TEST(SnSFEnum, TakesItsNamesFromTheFieldTable)
{
    SnFieldData table;
    table.addEnumValue("Scale", "NONE", 0);
    table.addEnumValue("Scale", "TO_WINDOW", 1);
    table.addEnumValue("Scale", "TO_SIZE", 2);
    int count = 0;
    const int* values = nullptr;
    const GName* names = nullptr;
    ASSERT_TRUE(table.getEnumData("Scale", count, values, names));
    SnSFEnum a, b;
    // Both fields work from the arrays handed out by the table, so the table has to live as long
    // as they use them.
    a.setEnumData(count, values, names);
    b.setEnumData(count, values, names);
    EXPECT_TRUE(a.set("TO_SIZE"));
    b = a;
    EXPECT_EQ(text(b), "TO_SIZE");
}
