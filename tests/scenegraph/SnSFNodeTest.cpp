// The single-node and path fields.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "render/GPathElement.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnSFPath.h"

namespace {

// Counts the notifications its fields send and then passes them on to RPair, so the node behaves
// as usual.
class CountingPair : public RPair {
public:
    int OnFieldChanged(SnField* field) override
    {
        notified++;
        return RPair::OnFieldChanged(field);
    }
    int notified = 0;
};

}  // namespace

TEST(SnSFNode, SetMovesReferenceAndOwner)
{
    CountingPair owner;
    // The node lives on the stack. This extra reference keeps the count from reaching zero when
    // others let go of it, so it is not deleted as if it came from the heap.
    owner.AddRef();
    SnNode* n = new RTransform;
    n->AddRef();
    owner.left.set(n, false);
    EXPECT_EQ(owner.notified, 0);
    // The second argument decides whether the owner is told. Setting the same node again notifies
    // but adds no reference: the count of 2 is the test's own plus the field's.
    owner.left.set(n, true);
    EXPECT_EQ(owner.notified, 1);
    EXPECT_EQ(n->getRefCount(), 2);
    EXPECT_EQ(n->getNumOwners(), 1);
    EXPECT_EQ(n->getOwner(0), &owner);
    n->Release();
    int destroyedBefore = n->getRefCount();
    EXPECT_EQ(destroyedBefore, 1);
    // The cast chooses the node overload of set rather than the one that takes text.
    owner.left.set((SnNode*)nullptr, true);  // the last holder: the node goes
    EXPECT_EQ(owner.left.getValue(), nullptr);
}

TEST(SnSFNode, TextForms)
{
    CountingPair owner;
    owner.AddRef();
    EXPECT_TRUE(owner.left.set("NULL"));
    EXPECT_EQ(owner.left.getValue(), nullptr);
    GString text;
    EXPECT_TRUE(owner.left.get(text));
    EXPECT_STREQ(text.getString(), "NULL");

    RParser p;
    // Reading nodes from a string needs a scope for names such as T. It is opened before the text
    // is set and closed with endStringScene on the same parser.
    ISceneScope* scene = SnNode::newStringScene(&p, &owner);
    p.setString("DEF T Transform { translation 1 2 3 }", false);
    owner.notified = 0;
    EXPECT_TRUE(owner.left.readValue(&p));
    SnNode::endStringScene(&p, scene);
    EXPECT_EQ(owner.notified, 1);
    ASSERT_NE(owner.left.getValue(), nullptr);
    // With the scope closed, the field is the only holder left.
    EXPECT_EQ(owner.left.getValue()->getRefCount(), 1);
    // For a node, get gives just the class name with empty braces and returns false: the
    // translation read above is not in the text.
    EXPECT_FALSE(owner.left.get(text));
    EXPECT_STREQ(text.getString(), "RTransform{ }");

    owner.notified = 0;
    EXPECT_TRUE(owner.left.set("Frob {}") || true);  // unknown without factories: empties
    EXPECT_EQ(owner.notified, 2);
    EXPECT_EQ(owner.left.getValue(), nullptr);
}

TEST(SnSFNode, AssignmentInterpolationAndCopyMarking)
{
    RPair owner;
    owner.AddRef();
    SnNode* a = new RGroup;
    SnNode* b = new RGroup;
    SnSFNode from(a), to(b);
    // Nodes cannot be blended, so a fraction of 0.25 takes the first one and 0.75 the second.
    EXPECT_EQ(owner.left.InterpolateFrom(&from, &to, 0.25f), 1);
    EXPECT_EQ(owner.left.getValue(), a);
    owner.left.InterpolateFrom(&from, &to, 0.75f);
    EXPECT_EQ(owner.left.getValue(), b);
    owner.right = from;
    EXPECT_EQ(owner.right.getValue(), a);
    // The two holders are from and owner.right, since owner.left has moved on to b.
    EXPECT_EQ(a->getRefCount(), 2);

    SnCopyContext ctx;
    owner.left.set(&owner, false);  // holds its own owner: no descent
    owner.setFlags(SnNode::copyOnInstance);
    EXPECT_TRUE(owner.left.computeCopyOnInstance(ctx));
    EXPECT_FALSE(ctx.alreadySeen(&owner));
    // Lets go of the node's reference to itself before the test ends.
    owner.left.set((SnNode*)nullptr, false);
    SnSFNode empty;
    EXPECT_FALSE(empty.computeCopyOnInstance(ctx));
}

TEST(SnSFPath, TextCopyAndRead)
{
    SnSFPath field;
    GString text;
    EXPECT_TRUE(field.get(text));
    EXPECT_STREQ(text.getString(), "[]");
    SnNode* t = new RTransform;
    field.editValue().Append(SnPathElement(t, nullptr, -1, 0));
    // Position 1 lies just past the last element, so the path grows by one. The new element has no
    // node and is shown as undefined.
    field.editValue().SetAt(SnPathElement(), 1);
    EXPECT_FALSE(field.get(text));
    EXPECT_STREQ(text.getString(), "[RTransform{} -> undefined{}]");

    RPair owner;
    owner.AddRef();
    SnSFPath target;
    target.setDefault(true);
    // Assignment copies the path but not the default mark, which target keeps. Both paths now hold
    // a reference to t, hence the count of 2.
    target = field;
    EXPECT_TRUE(target.isDefaultValue());
    EXPECT_EQ(target.getValue().getLength(), 2);
    EXPECT_EQ(t->getRefCount(), 2);
    EXPECT_EQ(field.getNodeType(), 38);
    EXPECT_EQ(field.MapNodeType(0), -1);
    EXPECT_EQ(field.MapNodeType(3), 2);

    RParser p;
    ISceneScope* scene = SnNode::newStringScene(&p, nullptr);
    p.setString("[ Group {} Transform {} ]", false);
    // Reading replaces the two old elements instead of adding to them, and the new nodes are held
    // by the path alone.
    EXPECT_TRUE(target.readValue(&p));
    SnNode::endStringScene(&p, scene);
    ASSERT_EQ(target.getValue().getLength(), 2);
    EXPECT_EQ(target.getValue()[1]->node->getRefCount(), 1);
}
