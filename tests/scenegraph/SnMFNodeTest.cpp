// The node list: references, lights first, pruning, element operations and text.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "TestNodes.h"
#include "render/GTraversal.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnMFNode.h"

namespace {

// A list owned by a node that counts the notifications it hears.
class Counting : public RGroup {
public:
    int OnFieldChanged(SnField* field) override
    {
        notified++;
        return RGroup::OnFieldChanged(field);
    }
    int notified = 0;
};

struct Held {
    explicit Held(SnNode* n) : node(n) { node->AddRef(); }
    ~Held() { node->Release(); }
    SnNode* node;
};

}  // namespace

TEST(SnMFNode, AddPutsLightsFirstAndRefusesDuplicates)
{
    SnMFNode list;
    Held shape(new RPair), light(new rtest::SnLightNode);
    EXPECT_TRUE(list.add(light.node));  // empty list: simply appended
    list.deleteAll();
    EXPECT_TRUE(list.add(shape.node));
    EXPECT_TRUE(list.add(light.node));
    EXPECT_EQ(list.get1(0), light.node);
    EXPECT_EQ(list.get1(1), shape.node);
    EXPECT_FALSE(list.add(light.node));
    EXPECT_FALSE(list.add((SnNode*)nullptr));
    EXPECT_EQ(shape.node->getRefCount(), 2);
    EXPECT_TRUE(list.hasChanged());
    EXPECT_FALSE(list.isDefaultValue());
}

TEST(SnMFNode, CheckLightsMovesLightsToTheFront)
{
    Held shape(new RPair), a(new rtest::SnLightNode), b(new rtest::SnLightNode);
    const struct {
        std::vector<SnNode*> in, out;
        bool moved;
    } cases[] = {
        {{shape.node, a.node, b.node}, {b.node, a.node, shape.node}, true},
        {{a.node, shape.node}, {a.node, shape.node}, false},
        {{a.node, b.node}, {b.node, a.node}, true},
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
    EXPECT_EQ(shape.node->getRefCount(), 1);
    EXPECT_EQ(a.node->getRefCount(), 1);
}

TEST(SnMFNode, RemoveUnusedDropsWhatOnlyTheListHolds)
{
    SnMFNode list;
    SnNode* a = new RPair;
    Held b(new RPair);
    list.append(a);
    list.append(nullptr);
    list.append(b.node);
    EXPECT_EQ(list.removeUnused(1), 2);
    ASSERT_EQ(list.getNum(), 1);
    EXPECT_EQ(list.get1(0), b.node);
}

TEST(SnMFNode, SetAtAndSet1)
{
    Counting owner;
    owner.AddRef();
    SnMFNode& list = owner.children;
    Held n(new RPair);
    for (int i = 0; i < 3; i++)
        list.append(nullptr);
    owner.notified = 0;
    EXPECT_FALSE(list.set1(5, n.node));
    EXPECT_EQ(owner.notified, 0);
    list.setDefault(true);
    EXPECT_TRUE(list.SetAt(5, n.node, false));
    EXPECT_EQ(list.getNum(), 6);
    EXPECT_EQ(list.get1(3), nullptr);
    EXPECT_EQ(list.get1(4), nullptr);
    EXPECT_FALSE(list.isDefaultValue());
    EXPECT_EQ(owner.notified, 0);
    EXPECT_TRUE(list.set1(0, n.node));
    EXPECT_EQ(owner.notified, 1);
    EXPECT_EQ(n.node->getRefCount(), 3);
    EXPECT_EQ(list.find((SnNode*)nullptr), 1);
    EXPECT_EQ(list.find(n.node), 0);
    list.deleteAll();
    EXPECT_EQ(n.node->getRefCount(), 1);
}

TEST(SnMFNode, RemoveAndDelete)
{
    Held a(new RPair), b(new RPair), c(new RPair);
    SnMFNode list;
    for (SnNode* n : {a.node, b.node, c.node, a.node})
        list.append(n);
    EXPECT_EQ(a.node->getRefCount(), 3);
    EXPECT_TRUE(list.remove(a.node));
    EXPECT_EQ(list.get1(0), b.node);
    EXPECT_EQ(list.get1(2), a.node);
    Held other(new RPair);
    EXPECT_FALSE(list.remove(other.node));
    EXPECT_TRUE(list.deleteElementSwap(0));
    EXPECT_EQ(list.get1(0), a.node);
    EXPECT_EQ(list.get1(1), c.node);
    EXPECT_FALSE(list.deleteElement(2));
    EXPECT_TRUE(list.deleteElement(0));
    EXPECT_EQ(list.get1(0), c.node);
    EXPECT_EQ(a.node->getRefCount(), 1);

    list.clearFlags(SnField::changed);
    list.remove(&list);  // the list from itself: emptied, not changed
    EXPECT_EQ(list.getNum(), 0);
    EXPECT_FALSE(list.hasChanged());
    list.append(c.node);
    list.clearFlags(SnField::changed);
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
    SnScene* scene = SnNode::newStringScene(&p, &owner);
    p.setString("[ Group {} DEF X Transform {} ]", false);
    EXPECT_TRUE(list.readValue(&p));
    SnNode::endStringScene(&p, scene);
    ASSERT_EQ(list.getNum(), 2);
    EXPECT_EQ(list.find(GName("X")), list.get1(1));
    EXPECT_EQ(list.get1(1)->getRefCount(), 1);  // the string's scene is gone
    GString text;
    EXPECT_FALSE(list.get1String(text, 1));
    EXPECT_STREQ(text.getString(), "RTransform{ }");
    list.append(nullptr);
    EXPECT_TRUE(list.get1String(text, 2));
    EXPECT_STREQ(text.getString(), "NULL");
    SnSFNode* single = list.get1Field(1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getValue(), list.get1(1));
    EXPECT_EQ(list.get1(1)->getRefCount(), 2);
    delete single;
    EXPECT_EQ(list.get1Field(3), nullptr);

    owner.notified = 0;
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
    SnScene* scene = SnNode::newStringScene(&p, nullptr);
    p.setString("DEF Bad Pair { count \"x\" }", false);
    SnMFNode list;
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
    Held a(new RPair), b(new RPair);
    b.node->setFlags(SnNode::copyOnInstance);
    owner.children.append(a.node);
    owner.children.append(b.node);
    owner.children.append(&owner);
    SnCopyContext ctx;
    EXPECT_TRUE(owner.children.computeCopyOnInstance(ctx));
    EXPECT_TRUE(ctx.alreadySeen(a.node));  // visited although b answered true
    owner.children.deleteElement(1);
    SnCopyContext again;
    EXPECT_FALSE(owner.children.computeCopyOnInstance(again));
    owner.children.deleteAll();
}

TEST(SnNodeFields, TraverseFlushAndCopyMarking)
{
    RPair pair;
    pair.AddRef();
    Held t(new RTransform), g(new RGroup);
    pair.left.set(t.node, false);
    pair.right.set(&pair, false);  // a field holding its own owner
    static_cast<RTransform*>(t.node)->children.append(g.node);

    GTraversal walk;
    const int depthBefore = walk.nodeDepth;
    pair.TraverseAllNodeFields(walk);
    EXPECT_EQ(walk.nodeDepth, depthBefore);

    SnCopyContext ctx;
    g.node->setFlags(SnNode::copyOnInstance);
    EXPECT_TRUE(pair.getFieldData()->computeCopyOnInstance(&pair, ctx));
    EXPECT_TRUE(t.node->getFlags() & SnNode::copyOnInstance);

    int notified = 0;
    struct Counter : SnConnectionBase {
        int* n;
        int OnTrigger(SnField*) override { return ++*n; }
    };
    auto* counter = new Counter;
    counter->n = &notified;
    pair.left.addConnection(counter, false);
    EXPECT_TRUE(pair.flushNodeFields());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(pair.left.getValue(), nullptr);
    EXPECT_EQ(pair.right.getValue(), nullptr);
    EXPECT_EQ(t.node->getRefCount(), 1);
    EXPECT_EQ(t.node->getNumOwners(), 0);
    EXPECT_TRUE(static_cast<RTransform*>(t.node)->flushNodeFields());
    EXPECT_EQ(g.node->getRefCount(), 1);
    TestOtherNode noNodeFields;
    EXPECT_FALSE(noNodeFields.flushNodeFields());
}
