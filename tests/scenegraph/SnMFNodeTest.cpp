// The node list: references, lights first, pruning, element operations and text.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "TestNodes.h"
#include "base/Ref.h"
#include "render/GTraversal.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnMFNode.h"

namespace {

// A list owned by a node that counts the notifications it hears.
class Counting : public RGroup {
public:
    // Counts first and then hands the change on, so RGroup handles it as usual and its answer is
    // the one returned.
    int OnFieldChanged(SnField* field) override
    {
        notified++;
        return RGroup::OnFieldChanged(field);
    }
    int notified = 0;
};

}  // namespace

// The Refs hold one reference each and the list adds its own, so the shape ends at 2. The refused
// calls leave that count as it was.
TEST(SnMFNode, AddPutsLightsFirstAndRefusesDuplicates)
{
    SnMFNode list;
    Ref<SnNode> shape(new RPair), light(new rtest::SnLightNode);
    EXPECT_TRUE(list.add(light.get()));  // empty list: simply appended
    list.deleteAll();
    EXPECT_TRUE(list.add(shape.get()));
    // The list already holds the shape, yet the light lands at index 0 and pushes the shape to
    // index 1.
    EXPECT_TRUE(list.add(light.get()));
    EXPECT_EQ(list.get1(0), light.get());
    EXPECT_EQ(list.get1(1), shape.get());
    EXPECT_FALSE(list.add(light.get()));
    EXPECT_FALSE(list.add((SnNode*)nullptr));
    EXPECT_EQ(shape.get()->getRefCount(), 2);
    EXPECT_TRUE(list.hasChanged());
    EXPECT_FALSE(list.isDefaultValue());
}

// The results are as if each light found behind the first place were moved to the front in turn:
// shape, a, b becomes a, shape, b and then b, a, shape. Several lights therefore end up in reverse
// order, and a single light already in front counts as not moved.
TEST(SnMFNode, CheckLightsMovesLightsToTheFront)
{
    Ref<SnNode> shape(new RPair), a(new rtest::SnLightNode), b(new rtest::SnLightNode);
    const struct {
        std::vector<SnNode*> in, out;
        bool moved;
    } cases[] = {
        {{shape.get(), a.get(), b.get()}, {b.get(), a.get(), shape.get()}, true},
        {{a.get(), shape.get()}, {a.get(), shape.get()}, false},
        {{a.get(), b.get()}, {b.get(), a.get()}, true},
        {{}, {}, false},
    };
    for (const auto& c : cases) {
        SnMFNode list;
        for (SnNode* n : c.in)
            list.append(n);
        EXPECT_EQ(list.CheckLights(), c.moved);
        ASSERT_EQ(list.getNum(), (int)c.out.size());
        for (size_t i = 0; i < c.out.size(); i++)
            EXPECT_EQ(list.get1((int)i), c.out[i]) << i;
    }
    // Each case's list is gone by now and has given its references back, so just the Ref's own is
    // left.
    EXPECT_EQ(shape.get()->getRefCount(), 1);
    EXPECT_EQ(a.get()->getRefCount(), 1);
}

TEST(SnMFNode, RemoveUnusedDropsWhatOnlyTheListHolds)
{
    SnMFNode list;
    // A plain pointer, so the list's reference is the only one. The pointer must not be used after
    // removeUnused.
    SnNode* a = new RPair;
    Ref<SnNode> b(new RPair);
    list.append(a);
    list.append(nullptr);
    list.append(b.get());
    // Two elements go: a, which nothing else holds, and the empty element. The Ref keeps b in the
    // list.
    EXPECT_EQ(list.removeUnused(1), 2);
    ASSERT_EQ(list.getNum(), 1);
    EXPECT_EQ(list.get1(0), b.get());
}

TEST(SnMFNode, SetAtAndSet1)
{
    Counting owner;
    // The owner lives on the stack. A reference of its own keeps the count from falling to zero
    // when others are taken and given back.
    owner.AddRef();
    SnMFNode& list = owner.children;
    Ref<SnNode> n(new RPair);
    for (int i = 0; i < 3; i++)
        list.append(nullptr);
    // Filling the list is setup, so the count starts again here.
    owner.notified = 0;
    // set1 does not grow the list: index 5 of three elements is refused without a notification.
    EXPECT_FALSE(list.set1(5, n.get()));
    EXPECT_EQ(owner.notified, 0);
    list.setDefault(true);
    // SetAt does grow it: from 3 elements to 6, with the gap at 3 and 4 filled with null. It
    // clears the default mark, and with false as the last argument the owner hears nothing.
    EXPECT_TRUE(list.SetAt(5, n.get(), false));
    EXPECT_EQ(list.getNum(), 6);
    EXPECT_EQ(list.get1(3), nullptr);
    EXPECT_EQ(list.get1(4), nullptr);
    EXPECT_FALSE(list.isDefaultValue());
    EXPECT_EQ(owner.notified, 0);
    EXPECT_TRUE(list.set1(0, n.get()));
    EXPECT_EQ(owner.notified, 1);
    // One reference from the Ref and one for each of the places 0 and 5.
    EXPECT_EQ(n.get()->getRefCount(), 3);
    // Searching for null finds the first empty element, which is 1 now that 0 is taken.
    EXPECT_EQ(list.find((SnNode*)nullptr), 1);
    EXPECT_EQ(list.find(n.get()), 0);
    list.deleteAll();
    EXPECT_EQ(n.get()->getRefCount(), 1);
}

TEST(SnMFNode, RemoveAndDelete)
{
    Ref<SnNode> a(new RPair), b(new RPair), c(new RPair);
    SnMFNode list;
    // Unlike add, append takes a node twice, and each place holds a reference: 1 + 2 = 3 for a.
    for (SnNode* n : {a.get(), b.get(), c.get(), a.get()})
        list.append(n);
    EXPECT_EQ(a.get()->getRefCount(), 3);
    // Just the first match goes and the rest keep their order: a, b, c, a becomes b, c, a.
    EXPECT_TRUE(list.remove(a.get()));
    EXPECT_EQ(list.get1(0), b.get());
    EXPECT_EQ(list.get1(2), a.get());
    Ref<SnNode> other(new RPair);
    EXPECT_FALSE(list.remove(other.get()));
    // The last element fills the gap instead of the rest moving up: b, c, a becomes a, c.
    EXPECT_TRUE(list.deleteElementSwap(0));
    EXPECT_EQ(list.get1(0), a.get());
    EXPECT_EQ(list.get1(1), c.get());
    // Two elements are left, so index 2 is one past the end.
    EXPECT_FALSE(list.deleteElement(2));
    EXPECT_TRUE(list.deleteElement(0));
    EXPECT_EQ(list.get1(0), c.get());
    EXPECT_EQ(a.get()->getRefCount(), 1);

    // The mark is still set from the calls above and has to be cleared for the check below to mean
    // anything.
    list.clearFlags(SnField::changed);
    list.remove(&list);  // the list from itself: emptied, not changed
    EXPECT_EQ(list.getNum(), 0);
    EXPECT_FALSE(list.hasChanged());
    list.append(c.get());
    list.clearFlags(SnField::changed);
    // Unlike the removal above, deleteAll marks the field changed, and it gives up the storage
    // too.
    list.deleteAll();
    EXPECT_TRUE(list.hasChanged());
    EXPECT_EQ(list.getMaxNum(), 0);
}

TEST(SnMFNode, TextForms)
{
    Counting owner;
    owner.AddRef();
    SnMFNode& list = owner.children;
    owner.notified = 0;
    EXPECT_TRUE(list.set("[ Group {} DEF X Transform { translation 1 0 0 } ]"));
    EXPECT_EQ(owner.notified, 1);
    ASSERT_EQ(list.getNum(), 2);       // no factory makes nodes for a plain parser:
    EXPECT_EQ(list.get1(0), nullptr);  // both are left out as empty elements

    RParser p;
    // With a string scene the parser can make nodes and record DEF names. The scene must be ended
    // with endStringScene on the same parser, after which the list's reference to X is the only
    // one.
    ISceneScope* scene = SnNode::newStringScene(&p, &owner);
    p.setString("[ Group {} DEF X Transform {} ]", false);
    EXPECT_TRUE(list.readValue(&p));
    SnNode::endStringScene(&p, scene);
    ASSERT_EQ(list.getNum(), 2);
    EXPECT_EQ(list.find(GName("X")), list.get1(1));
    EXPECT_EQ(list.get1(1)->getRefCount(), 1);  // the string's scene is gone
    GString text;
    // For a node the answer is false although the text is written; for an empty element it is
    // true.
    EXPECT_FALSE(list.get1String(text, 1));
    EXPECT_STREQ(text.getString(), "RTransform{ }");
    list.append(nullptr);
    EXPECT_TRUE(list.get1String(text, 2));
    EXPECT_STREQ(text.getString(), "NULL");
    // The field is a new object that belongs to the caller and holds its own reference to the
    // node, hence the count of 2 until it is deleted.
    SnSFNode* single = list.get1Field(1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getValue(), list.get1(1));
    EXPECT_EQ(list.get1(1)->getRefCount(), 2);
    delete single;
    EXPECT_EQ(list.get1Field(3), nullptr);

    owner.notified = 0;
    // The text [] empties the list and brings back the default mark, with one notification.
    EXPECT_TRUE(list.set("[]"));
    EXPECT_EQ(list.getNum(), 0);
    EXPECT_TRUE(list.isDefaultValue());
    EXPECT_EQ(owner.notified, 1);
}

TEST(SnMFNode, FailedElementForgetsItsName)
{
    RParser p;
    RReporter reporter;
    p.reporter = &reporter;
    ISceneScope* scene = SnNode::newStringScene(&p, nullptr);
    // A quoted string cannot be read as the count, so the node fails after its name was already
    // given.
    p.setString("DEF Bad Pair { count \"x\" }", false);
    SnMFNode list;
    // read1Value fills an existing place, so element 0 has to be there first.
    list.makeRoom(1, false);
    EXPECT_TRUE(list.read1Value(&p, 0));  // skipped whole: left out, reading goes on
    EXPECT_EQ(list.get1(0), nullptr);
    EXPECT_EQ(p.findReference(GName("Bad")), nullptr);
    SnNode::endStringScene(&p, scene);
}

TEST(SnMFNode, CopyOnInstanceAsksEveryNode)
{
    RGroup owner;
    owner.AddRef();
    Ref<SnNode> a(new RPair), b(new RPair);
    b.get()->setFlags(SnNode::copyOnInstance);
    owner.children.append(a.get());
    owner.children.append(b.get());
    // The owner is now its own child. The context remembers visited nodes, which ends the walk
    // through this cycle.
    owner.children.append(&owner);
    SnCopyContext ctx;
    EXPECT_TRUE(owner.children.computeCopyOnInstance(ctx));
    EXPECT_TRUE(ctx.alreadySeen(a.get()));  // visited although b answered true
    owner.children.deleteElement(1);
    // A new context is needed because the first one already counts these nodes as seen.
    SnCopyContext again;
    EXPECT_FALSE(owner.children.computeCopyOnInstance(again));
    // Breaks the cycle while the owner is still whole, so its list holds no reference to it when
    // it is destroyed.
    owner.children.deleteAll();
}

TEST(SnNodeFields, TraverseFlushAndCopyMarking)
{
    RPair pair;
    pair.AddRef();
    Ref<SnNode> t(new RTransform), g(new RGroup);
    pair.left.set(t.get(), false);
    pair.right.set(&pair, false);  // a field holding its own owner
    static_cast<RTransform*>(t.get())->children.append(g.get());

    GTraversal walk;
    const int depthBefore = walk.nodeDepth;
    pair.TraverseAllNodeFields(walk);
    // Each level entered must be left again, also with the field that leads back to the pair.
    EXPECT_EQ(walk.nodeDepth, depthBefore);

    SnCopyContext ctx;
    g.get()->setFlags(SnNode::copyOnInstance);
    // The flag sits two levels down, on g. The answer travels up through t, which gets the flag
    // itself.
    EXPECT_TRUE(pair.getFieldData()->computeCopyOnInstance(&pair, ctx));
    EXPECT_TRUE(t.get()->getFlags() & SnNode::copyOnInstance);

    int notified = 0;
    struct Counter : SnConnectionBase {
        int* n;
        int OnTrigger(SnField*) override { return ++*n; }
    };
    auto* counter = new Counter;
    counter->n = &notified;
    pair.left.addConnection(counter, false);
    // Flushing empties both fields and gives the references back without triggering the
    // connection.
    EXPECT_TRUE(pair.flushNodeFields());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(pair.left.getValue(), nullptr);
    EXPECT_EQ(pair.right.getValue(), nullptr);
    EXPECT_EQ(t.get()->getRefCount(), 1);
    EXPECT_EQ(t.get()->getNumOwners(), 0);
    EXPECT_TRUE(static_cast<RTransform*>(t.get())->flushNodeFields());
    EXPECT_EQ(g.get()->getRefCount(), 1);
    // With no node fields to empty, the answer is false.
    TestOtherNode noNodeFields;
    EXPECT_FALSE(noNodeFields.flushNodeFields());
}
