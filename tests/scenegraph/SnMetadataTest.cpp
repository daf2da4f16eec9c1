// Metadata nodes and the abstract node bases.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "base/Ref.h"
#include "player/GPlayer.h"
#include "render/GTraversal.h"
#include "scenegraph/SnMetadata.h"

namespace {

// Supplies the Apply that is needed to make an object of this kind. It does nothing, so the test
// sees just what Do itself changes.
class TestAppearance : public SnAppearanceNode {
public:
    int Apply(GglRenderTraversal&) override { return 0; }
};

class TestAttribute : public SnAttribute {
public:
    // Connects the metadata field to this node.
    TestAttribute() { metadata.setOwner(this); }
};

}  // namespace

TEST(SnMetadata, AddChildByKind)
{
    Ref<SnNode> f(new SnMetadataFloat), s1(new SnMetadataString), s2(new SnMetadataString),
        shape(new RPair);
    auto* fl = static_cast<SnMetadataFloat*>(f.get());
    // addChild answers 1 when the node is taken and 0 when it is refused. A metadata node goes
    // into the metadata field and replaces the one there, whose reference is given back.
    EXPECT_EQ(fl->addChild(s1.get()), 1);
    EXPECT_EQ(fl->metadata.getValue(), s1.get());
    EXPECT_EQ(fl->addChild(shape.get()), 0);
    EXPECT_EQ(fl->metadata.getValue(), s1.get());
    EXPECT_EQ(fl->addChild(s2.get()), 1);
    EXPECT_EQ(fl->metadata.getValue(), s2.get());
    EXPECT_EQ(s1.get()->getRefCount(), 1);

    Ref<SnNode> set(new SnMetadataSet);
    auto* st = static_cast<SnMetadataSet*>(set.get());
    EXPECT_TRUE(st->value.isDefaultValue());
    // The set takes a node of any other kind into its value list, where the float node above
    // refused the same shape.
    EXPECT_EQ(st->addChild(shape.get()), 1);
    EXPECT_EQ(st->value.get1(0), shape.get());
    EXPECT_FALSE(st->value.isDefaultValue());

    // The common base type cannot be made by itself, so New gives null, while the concrete set is
    // made with an empty list.
    EXPECT_EQ(TypeId(SnMetadataObject::info).New(), nullptr);
    RTRoot* made = TypeId(SnMetadataSet::info).New();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<SnMetadataSet*>(made)->value.getNum(), 0);
    delete made;
    EXPECT_EQ(SnMetadataDouble().getFieldData()->getNumFields(), 4);
    // The value field comes last of the four, behind the inherited ones.
    EXPECT_EQ(SnMetadataDouble().getFieldData()->getFieldIndex("value"), 3);
}

TEST(SnMetadata, ReadAndAttachedToNodes)
{
    // Metadata is read in two places: by name on the group, and nested in a set on the transform
    // among its children.
    RWorld w(
        "DEF G Group { metadata DEF M MetadataString { name \"n\" value [ \"a\" \"b\" ] }\n"
        " children [ Transform { metadata MetadataSet { value [ MetadataFloat { value [ 1 2 ] }"
        " ] } } ] }");
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* g = static_cast<RGroup*>(w.def("G"));
    auto* m = static_cast<SnMetadataString*>(w.def("M"));
    // Both names must be found before the pointers are used below.
    ASSERT_TRUE(g && m);
    EXPECT_EQ(g->metadata.getValue(), m);
    EXPECT_EQ(m->value.getNum(), 2);
    auto* t = static_cast<RTransform*>(g->children.get1(0));
    auto* set = static_cast<SnMetadataSet*>(t->metadata.getValue());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->value.getNum(), 1);
    EXPECT_TRUE(set->value.get1(0)->IsA(SnMetadataFloat::info));
}

TEST(SnNodeBases, KindsAndMetadataField)
{
    Ref<SnNode> g(new RGroup), m(new SnMetadataString), other(new RPair);
    EXPECT_TRUE(g.get()->IsA(SnChildNode::info));
    EXPECT_FALSE(g.get()->IsA(SnAttribute::info));
    auto* group = static_cast<RGroup*>(g.get());
    // A group refuses an ordinary node here but takes a metadata node into its metadata field.
    EXPECT_EQ(group->addChild(other.get()), 0);
    EXPECT_EQ(group->addChild(m.get()), 1);
    EXPECT_EQ(group->metadata.getValue(), m.get());
    const int index = group->getFieldData()->getFieldIndex("metadata");
    // The index is checked first because the entry is fetched with it.
    ASSERT_GE(index, 0);
    EXPECT_EQ(group->getFieldData()->getEntry(index)->flags, SnFieldEntry::x3dOnly);
    EXPECT_EQ(group->getFieldData()->getEntry(index)->defaultValue, nullptr);
    EXPECT_FALSE(group->getFlags() & SnNode::interfaceFixed);
}

TEST(SnNodeBases, AttributeAsksForRedrawAndAppearanceBecomesCurrent)
{
    GPlayer player;
    // The player is on the stack; its own reference keeps the count above zero while others come
    // and go.
    player.AddRef();
    TestAttribute attribute;
    attribute.AddRef();
    // The node must know its player before touch, since the redraw is asked of that player.
    attribute.setBrowser(&player);
    attribute.touch();
    EXPECT_TRUE(player.getRedraw());

    TestAppearance appearance;
    appearance.AddRef();
    GTraversal t;
    // Set beforehand, so that it shows when Do clears the mark for a new appearance.
    t.appearanceApplied = true;
    appearance.Do(t);
    EXPECT_EQ(t.currentAppearance, &appearance);
    EXPECT_FALSE(t.appearanceApplied);
    t.appearanceApplied = true;
    appearance.Do(t);  // the same appearance again: mark kept
    EXPECT_TRUE(t.appearanceApplied);
}
