// Counting, replacing, deleting and changing nodes in place: shared nodes counted at every use,
// appearances and hidden choices reached, adjacent matches all deleted, SFNode places emptied.

#include "io/GFindAllNodeTraversal.h"

#include <gtest/gtest.h>

#include "io/GFindNodeTraversal.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/SnShape.h"
#include "support/WorldText.h"

namespace {

const char* const kWorld = R"(#VRML V2.0 utf8
DEF Root Group { children [
  DEF X Group {}
  USE X
  DEF Y Group {}
  Switch { whichChoice -1 choice DEF Hidden Group {} }
  DEF S Shape { appearance DEF A Appearance { material DEF M Material { shininess 0.5 } } }
  DEF N Shape { appearance Appearance { material Material {} } }
] }
)";

int Count(SnNode* root, SnNode* sought)
{
    GFindAllNodeTraversal t(sought);
    t.InitializeAttributes();
    root->Traverse(t);
    return t.count;
}

}  // namespace

TEST(NodeSearchTraversals, FindsPathsAndCountsEveryUse)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(kWorld)) << world.reporter.all();
    SnNode* root = world.def("Root");
    const struct {
        const char* node;
        int count;
    } counts[] = {{"X", 2}, {"Y", 1}, {"Hidden", 1}, {"M", 1}, {"A", 1}, {"Root", 1}};
    for (const auto& c : counts)
        EXPECT_EQ(Count(root, world.def(c.node)), c.count) << c.node;

    GFindNodeTraversal find(world.def("Y"));
    find.InitializeAttributes();
    root->Traverse(find);
    ASSERT_TRUE(find.found);
    EXPECT_EQ(find.path.getLength(), 2);
}

// The delete walk completes its own work: what it found is gone when the walk returns, the
// adjacent uses and the hidden choice included.
TEST(NodeEditTraversals, DeletingNeedsNoSecondStep)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(kWorld)) << world.reporter.all();
    auto* root = static_cast<SnGroup*>(world.def("Root"));
    for (const char* name : {"X", "Hidden", "M"}) {
        Ref<SnNode> node = world.def(name);
        GDeleteNodeTraversal del(node.get());
        del.InitializeAttributes();
        root->Traverse(del);
        EXPECT_GE(del.count, 1) << name;
        EXPECT_EQ(Count(root, node.get()), 0) << name;
    }
    EXPECT_EQ(root->children.getNum(), 4);
}

TEST(NodeEditTraversals, DeleteReplaceAndChangeInPlace)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(kWorld)) << world.reporter.all();
    auto* root = static_cast<SnGroup*>(world.def("Root"));
    Ref<SnNode> x = world.def("X");

    // The two adjacent uses of X both go; Y, after them, is not skipped.
    GDeleteNodeTraversal del(x.get());
    del.InitializeAttributes();
    root->Traverse(del);
    del.DeleteCollected();
    EXPECT_EQ(del.count, 2);
    ASSERT_EQ(root->children.getNum(), 4);
    EXPECT_EQ(root->children.get1(0), world.def("Y"));

    // An appearance emptied in its SFNode place is left default.
    auto* shape = static_cast<SnShape*>(world.def("S"));
    GDeleteNodeTraversal dropAppearance(world.def("A"));
    dropAppearance.InitializeAttributes();
    root->Traverse(dropAppearance);
    dropAppearance.DeleteCollected();
    EXPECT_EQ(shape->appearance.getValue(), nullptr);
    EXPECT_TRUE(shape->appearance.isDefaultValue());

    GReplaceNodeTraversal replace(world.def("Y"), x.get());
    replace.InitializeAttributes();
    root->Traverse(replace);
    EXPECT_EQ(replace.count, 1);
    EXPECT_EQ(root->children.get1(0), x.get());

    // Every Material left (the one of N) gets the new shininess; an unknown field is skipped
    // and still counts; an unknown class counts nothing.
    const struct {
        const char* className;
        const char* field;
        int count;
    } changes[] = {{"SnMaterial", "shininess", 1},
                   {"SnMaterial", "noSuchField", 1},
                   {"SnNoSuchClass", "shininess", 0}};
    for (const auto& c : changes) {
        GChangeFieldOfNodeTraversal change;
        change.className = c.className;
        change.fieldName = c.field;
        change.value = "0.25";
        change.InitializeAttributes();
        root->Traverse(change);
        EXPECT_EQ(change.count, c.count) << c.className << "." << c.field;
    }
    auto* other = static_cast<SnShape*>(world.def("N"));
    SnNode* material = static_cast<SnNode*>(
        static_cast<SnSFNode*>(other->appearance.getValue()->getField("material"))->getValue());
    GString text;
    material->getField("shininess")->get(text);
    EXPECT_EQ(std::string(text.getString()), "0.25");

    GReplaceNodeTypeTraversal byType;
    byType.className = "SnShape";
    byType.InitializeAttributes();
    root->Traverse(byType);
    EXPECT_EQ(byType.count, 2);
    EXPECT_EQ(root->children.get1(2), nullptr);
}
