// Reading and converting multi-value lists through the shared list operations.

#include <gtest/gtest.h>

#include <string>

#include "TestNodes.h"
#include "base/GReporter.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Gathers the messages of a read into one string, so a test can search for a part of any of them.
class Errors : public GReporter {
public:
    int Error1(const char* text) override
    {
        text_ += text;
        return 0;
    }
    std::string text_;
};

// One text with the outcome of reading it into a fresh list.
struct ListCase {
    const char* text;
    // Decides whether the commas may be left out: [1 2] gives two values when set, and fails after
    // the first when not.
    bool vrml2;
    bool ok;
    // Expected after a failure too, since the values read before the error stay in the list.
    std::vector<int> values;
    const char* message;  // part of the reported message, or null for none
};

TEST(SnMField, ReadValueCases)
{
    // A trailing comma is accepted, and one value may stand without brackets. The messages count
    // values from 1, so the x in [1, x] is value 2, while the binary message gives an index from
    // 0.
    const ListCase cases[] = {
        {"[1, 2, 3,]", true, true, {1, 2, 3}, nullptr},
        {"[ \n ]", true, true, {}, nullptr},
        {"[]", true, true, {}, nullptr},
        {"5", true, true, {5}, nullptr},
        {"[1 2]", true, true, {1, 2}, nullptr},
        {"[1 2]", false, false, {1}, "Expected ',' or ']' but got '2' while reading value 1"},
        {"[1, 2 }", true, false, {1, 2}, "Expected ',' or ']' but got '}' while reading value 2"},
        {"[1, x]", true, false, {1}, "TestNode::Couldn't read value 2 of TestMFInt field list"},
        {"[1, 2", true, false, {1, 2}, "TestNode::Couldn't read value 3 of TestMFInt field list"},
        {"[ $",
         true,
         false,
         {},
         "TestNode::Couldn't read binary coded values beginning at index 0 of TestMFInt field "
         "list"},
        {"x", true, false, {}, nullptr},
        {"", true, false, {}, nullptr},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.vrml2 ? "" : " (VRML 1)"));
        // A new node for each case, so no values carry over. As the list's owner it also supplies
        // the TestNode in front of the messages.
        TestNode n;
        Errors errors;
        SnTextParser parser;
        parser.reporter = &errors;
        parser.setString(c.text, false);
        parser.vrml2 = c.vrml2;
        EXPECT_EQ(n.list.readValue(&parser), c.ok);
        EXPECT_EQ(n.list.values, c.values);
        // Null means that the messages are not checked, not that there were none.
        if (c.message) {
            EXPECT_NE(errors.text_.find(c.message), std::string::npos) << errors.text_;
        }
    }
}

// Without an owner the message has nothing to name, so both the part before the colons and the one
// after the word field stay empty.
TEST(SnMField, UnownedFieldMessageHasEmptyNames)
{
    TestMFInt f;
    Errors errors;
    SnTextParser parser;
    parser.reporter = &errors;
    parser.setString("[1, y]", false);
    EXPECT_FALSE(f.readValue(&parser));
    EXPECT_NE(errors.text_.find("::Couldn't read value 2 of field \n"), std::string::npos)
        << errors.text_;
}

TEST(SnMField, ReadValueListUpToEndCharOrEndOfInput)
{
    TestMFInt f;
    SnTextParser parser;
    parser.setString("1, 2 3 } rest", false);
    EXPECT_TRUE(f.readValueList(&parser, '}'));
    EXPECT_EQ(f.values, (std::vector<int> {1, 2, 3}));
    char c;
    ASSERT_TRUE(parser.read(c));
    EXPECT_EQ(c, '}');  // the end character stays for the caller

    TestMFInt g;
    // The 9 already there shows that readValueList appends.
    g.values = {9};
    parser.setString("4 5,6", false);
    // With -1 there is no end character: the end of the input closes the list and counts as
    // success.
    EXPECT_TRUE(g.readValueList(&parser, -1));
    EXPECT_EQ(g.values, (std::vector<int> {9, 4, 5, 6}));  // appended
    EXPECT_FALSE(parser.eofOk);

    TestMFInt h;
    parser.setString("7 x 8", false);
    // Reading stops at the x, so 7 stays and 8 is not reached.
    EXPECT_FALSE(h.readValueList(&parser, '}'));
    EXPECT_EQ(h.values, (std::vector<int> {7}));

    TestMFInt empty;
    parser.setString("", false);
    EXPECT_TRUE(empty.readValueList(&parser, -1));
    parser.setString("", false);
    // Empty input is a failure once an end character is expected, unlike with -1 above.
    EXPECT_FALSE(empty.readValueList(&parser, ']'));
}

TEST(SnMField, TextForms)
{
    TestNode n;
    EXPECT_TRUE(n.list.set("[3, 4]"));
    EXPECT_FALSE(n.list.isDefaultValue());
    GString text;
    n.list.get(text);
    EXPECT_STREQ(text.getString(), "[3, 4]");
    n.list.set("7");
    n.list.get(text);
    EXPECT_STREQ(text.getString(), "7");
    // Taken just before the call, so the check below sees the changes of this one call alone.
    const size_t changes = n.fieldChanges.size();
    EXPECT_TRUE(n.list.set("[]"));
    EXPECT_TRUE(n.list.isDefaultValue());
    EXPECT_EQ(n.fieldChanges.size(), changes + 1);
    n.list.get(text);
    EXPECT_STREQ(text.getString(), "[]");
    // Just the exact text [] brings back the default. With a blank inside it is read as an
    // ordinary list, which leaves it empty but assigned.
    EXPECT_TRUE(n.list.set("[ ]"));
    EXPECT_FALSE(n.list.isDefaultValue());
    EXPECT_TRUE(n.list.values.empty());
    // A failed set does not restore the old contents: the list keeps the 1 read before the error.
    EXPECT_FALSE(n.list.set("[1, z]"));
    EXPECT_EQ(n.list.values, (std::vector<int> {1}));
}

}  // namespace
