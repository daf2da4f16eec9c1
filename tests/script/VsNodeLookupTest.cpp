// Child lookups by path step and the list builders from script values.

#include <gtest/gtest.h>

#include <memory>

#include "VsTestProgram.h"
#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/SnShape.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "script/values/VsNodeLookup.h"
#include "script/values/VsSFNode.h"

namespace {

// Checks how a comma-separated path finds a node below a root, and how lists of nodes, urls and
// strings come out of a single script value. The fixture builds its tree anew for each lookup
// test: a Shape as child 0 of the root, the group named Door as child 1, and an unnamed group
// inside Door. The list test needs no tree, but puts its own reporter in place to read the
// messages.
class NodeLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory pointer is static and outlives one test, so the factories are created only
        // when none is there yet.
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        root = new SnGroup;
        door = new SnGroup;
        door->setName(GName("Door"));
        inner = new SnGroup;
        door->children.append(inner.get());
        root->children.append(new SnShape);
        root->children.append(door.get());
    }
    Ref<SnGroup> root, door, inner;
};

}  // namespace

TEST_F(NodeLookup, PathStepsSelectChildrenOrFail)
{
    struct Case {
        const char* path;
        SnNode* expected;
    };
    // A step is an index, or @ and a name: "1,0" takes Door, then its child 0. An empty step fails
    // the whole path, even at the end, so "1," gives null and not Door.
    const Case cases[] = {
        {"1", door.get()},    {"@Door", door.get()}, {"1,0", inner.get()}, {"@Door,0", inner.get()},
        {"2", nullptr},       {"Door", nullptr},     {"", nullptr},        {"1,", nullptr},
        {"1,,0", nullptr},    {"0,0", nullptr},  // a Shape has no children
        {"@Window", nullptr}, {"#0", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, getSubNodeById(root.get(), c.path)) << "path " << c.path;
    EXPECT_EQ(nullptr, getSubNodeById(nullptr, "0"));
}

TEST(VsListBuilders, OneEntryRuleAndErrors)
{
    VsTestReporter reporter;
    GReporter* previous = GReporter::current;
    GReporter::current = &reporter;
    // An undefined value makes a list of one null entry, while the number below makes an empty
    // list and a message.
    std::unique_ptr<SnMFNode> undefinedList(newMFNode(VsValue::nothing, nullptr));
    EXPECT_EQ(1, undefinedList->getNum());
    EXPECT_EQ(nullptr, undefinedList->get1(0));
    std::unique_ptr<SnMFNode> numberList(newMFNode(VsValue(3.0), nullptr));
    EXPECT_EQ(0, numberList->getNum());
    EXPECT_TRUE(reporter.said("vrmlscript:Bad MFNode expression"));
    std::unique_ptr<SnMFUrl> url(newMFUrl(VsValue(5.0), nullptr));
    ASSERT_EQ(1, url->getNum());
    GString text;
    url->get1String(text, 0);
    EXPECT_STREQ("5", text.getString());
    VsRef<VsField> node {VsSFNode::newField(nullptr, VsField::ReadWrite, 0)};
    std::unique_ptr<SnMFString> strings(newMFString(VsValue(node.get()), nullptr));
    EXPECT_EQ(0, strings->getNum());
    EXPECT_TRUE(reporter.said("script error: Bad MFString expression"));
    GReporter::current = previous;
}
