// The node base: counting, owners, names, copying, traversal entry and type names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProtoTestNodes.h"
#include "TestNodeField.h"
#include "TestNodes.h"
#include "player/GPlayer.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnFieldRegistration.h"
#include "support/MessageLists.h"

namespace {

TEST(SnNode, NewNodeState)
{
    TestNode n;
    EXPECT_EQ(n.getRefCount(), 0);
    EXPECT_EQ(n.getFlags(), (uint32_t)(SnNode::childrenToCheck | SnNode::bboxToCompute));
    EXPECT_TRUE(n.getName().isEmpty());
    EXPECT_EQ(n.getNumOwners(), 0);
    EXPECT_EQ(n.getBrowser(), nullptr);
    EXPECT_STREQ(n.GetType(), "TestNode");
    EXPECT_EQ(n.getTime(), 0.0);
}

TEST(SnNode, NodeHeldByTwoFieldsHasTwoOwnersAndGoesWithTheLast)
{
    auto* first = new TestGroup;
    auto* second = new TestGroup;
    first->AddRef();
    second->AddRef();
    auto* child = new TestNode;
    const int before = TestNode::destroyed;

    first->left.setNode(child);
    second->right.setNode(child);
    EXPECT_EQ(child->getNumOwners(), 2);
    EXPECT_EQ(child->getRefCount(), 2);

    TestGroup::notified.clear();
    child->value.setValue(2);  // the later owner hears first
    ASSERT_EQ(TestGroup::notified.size(), 2u);
    EXPECT_EQ(TestGroup::notified[0], second);
    EXPECT_EQ(TestGroup::notified[1], first);
    EXPECT_EQ(first->childChanges, (std::vector<SnNode*> {child}));

    first->Release();
    EXPECT_EQ(TestNode::destroyed, before);
    EXPECT_EQ(child->getNumOwners(), 1);
    EXPECT_EQ(child->getOwner(0), second);
    second->Release();
    EXPECT_EQ(TestNode::destroyed, before + 1);
}

TEST(SnNode, OneHolderTwiceIsListedTwice)
{
    auto* group = new TestGroup;
    group->AddRef();
    auto* child = new TestNode;
    group->left.setNode(child);
    group->right.setNode(child);
    EXPECT_EQ(child->getNumOwners(), 2);
    group->right.setNode(nullptr);
    EXPECT_EQ(child->getNumOwners(), 1);
    group->Release();
}

TEST(SnNode, OwnerGivesItsPlayer)
{
    GPlayer player;
    EXPECT_EQ(player.getBrowser(), &player);
    EXPECT_STREQ(player.GetType(), "Player");
    EXPECT_STREQ(static_cast<SnNode&>(player).getName().getString(), "Browser");
    TestGroup group;
    group.setBrowser(&player);
    TestNode child;
    child.addOwner(&group);
    EXPECT_EQ(child.getBrowser(), &player);
    player.setTime(12.5);
    EXPECT_EQ(child.getTime(), 12.5);
    child.setRedrawBBox();
    EXPECT_TRUE(player.getRedraw());
    EXPECT_TRUE(child.getFlags() & SnNode::bboxToCompute);
    child.removeOwner(&group);
}

TEST(SnNode, CopyOnlyIntoItsOwnClassOrDerived)
{
    TestNode source;
    source.value.setValue(5);
    TestOtherNode other;
    EXPECT_EQ(source.copy(&other, false), nullptr);
    EXPECT_EQ(other.value.value, 0);
    EXPECT_TRUE(other.value.isDefaultValue());

    SnNode* made = source.copy(nullptr, false);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsA(TestNode::info));
    EXPECT_EQ(made->getRefCount(), 0);
    EXPECT_EQ(static_cast<TestNode*>(made)->value.value, 5);
    delete made;

    TestNode target;
    EXPECT_EQ(source.copy(&target, false), &target);
    EXPECT_EQ(target.value.value, 5);
    EXPECT_EQ(target.getRefCount(), 0);
}

TEST(SnNode, CopyFieldValuesSetsAndNotifiesEveryField)
{
    TestNode source, target;
    source.value.setValue(3);
    source.list.set("[4, 5]");
    EXPECT_TRUE(target.copyFieldValues(&source));
    EXPECT_EQ(target.value.value, 3);
    EXPECT_EQ(target.list.values, (std::vector<int> {4, 5}));
    EXPECT_EQ(target.fieldChanges.size(), 6u);  // every field with storage, once each

    TestOtherNode other;
    EXPECT_FALSE(target.copyFieldValues(&other));
    EXPECT_FALSE(other.copyFieldValues(&source));
}

// A field that takes and drops a reference on its node while it is destroyed.
class TouchyField : public TestSFInt {
public:
    ~TouchyField() override
    {
        ref();
        unref();
    }
};

class TouchyNode : public SnNode {
    SN_NODE_DECLARE(TouchyNode);

public:
    TouchyNode()
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        r.field("f", f, SnFieldKindField);
    }
    TouchyField f;
};
SN_NODE_IMPLEMENT(TouchyNode, SnNode)

TEST(SnNode, ReleaseDuringDestructionDoesNotDeleteAgain)
{
    auto* n = new TouchyNode;
    n->AddRef();
    EXPECT_EQ(n->Release(), 0);  // a second delete would be caught by ASan
}

TEST(SnNode, SilentAssignmentSendsNothing)
{
    TestNode n;
    {
        SnSilentAssignment silent(n.value);
        n.value.setValue(4);
    }
    EXPECT_EQ(n.value.value, 4);
    EXPECT_TRUE(n.fieldChanges.empty());
    EXPECT_TRUE(n.value.getFlags() & SnField::mayNotify);
}

TEST(SnNode, IsVrml97Node)
{
    EXPECT_TRUE(SnNode::IsVrml97Node("LineSet"));
    EXPECT_TRUE(SnNode::IsVrml97Node("Transform"));
    EXPECT_FALSE(SnNode::IsVrml97Node("lineset"));
    EXPECT_FALSE(SnNode::IsVrml97Node("TriangleSet"));
    EXPECT_FALSE(SnNode::IsVrml97Node(""));
    EXPECT_FALSE(SnNode::IsVrml97Node(nullptr));
}

TEST(SnNode, CopyOnInstanceComputedOncePerContext)
{
    TestNode n;
    SnCopyContext ctx;
    EXPECT_FALSE(n.computeCopyOnInstance(ctx));
    EXPECT_TRUE(ctx.alreadySeen(&n));
    EXPECT_EQ(ctx.get(&n), &n);
    n.setFlags(SnNode::copyOnInstance);  // as an IS link marks it
    EXPECT_TRUE(n.computeCopyOnInstance(ctx));

    TestNode copy;
    ctx.put(&n, &copy);
    EXPECT_EQ(ctx.get(&n), &copy);
    TestNode unseen;
    EXPECT_FALSE(ctx.alreadySeen(&unseen));
    EXPECT_EQ(ctx.get(&unseen), nullptr);
}

// A node that records the traversal depth at which it is visited, by traversal kind.
class VisitNode : public TestNode {
public:
    using SnNode::Do;
    int Do(GTraversal& t) override
    {
        depth = t.nodeDepth;
        return 3;
    }
    int Do(GPathTraversal&) override { return 4; }
    int depth = -1;
};

TEST(SnNode, TraverseRaisesTheDepthAroundTheVisit)
{
    VisitNode n;
    GTraversal t;
    EXPECT_EQ(n.Traverse(t), 3);
    EXPECT_EQ(n.depth, 1);
    EXPECT_EQ(t.nodeDepth, 0);
    GPathTraversal p;
    EXPECT_EQ(n.Traverse(p), 4);

    TestNode plain;  // the bare node does nothing on either walk
    EXPECT_EQ(plain.Traverse(t), -1);
    EXPECT_EQ(plain.Traverse(p), -1);
}

// A node whose visit starts a walk of its own over a node that leads back to it (a box measured
// while drawing, in a loop that slipped past the checks), and one reached in two ways at every
// level.
class RewalkNode : public TestNode {
public:
    using SnNode::Do;
    int Do(GTraversal& t) override
    {
        ++visits;
        deepest = std::max(deepest, t.nodeDepth);
        if (again) {
            GTraversal fresh;
            again->Traverse(fresh);
        }
        for (SnNode* next : twice)
            if (next) {
                next->Traverse(t);
                next->Traverse(t);
            }
        return 0;
    }
    SnNode* again = nullptr;
    SnNode* twice[1] = {};
    int visits = 0, deepest = 0;
};

TEST(SnNode, AWalkStartedInsideAVisitGoesOnCountingTheDepth)
{
    RewalkNode n;
    n.again = &n;
    GTraversal t;
    n.Traverse(t);  // without the count over walks, a stack overflow
    EXPECT_EQ(n.visits, t.nodeDepthLimit);
    EXPECT_EQ(t.nodeDepth, 0);
    n.again = nullptr;
    GTraversal after;  // the count fell back: a later walk starts at the top
    n.Traverse(after);
    EXPECT_EQ(n.visits, t.nodeDepthLimit + 1);
}

// Sets the current reporter to an error list for the life of the object.
class CurrentErrors : public ErrorList {
public:
    CurrentErrors() : saved(GReporter::current) { GReporter::current = this; }
    ~CurrentErrors() override { GReporter::current = saved; }

private:
    GReporter* const saved;
};

TEST(SnNode, ANodeMetInsideItselfIsNotEnteredAgainThereAndSaidOnce)
{
    // One node inside itself twice (2^2048 ways down without the check), and a loop of two, one
    // of them named, met twice on the way.
    RewalkNode self, first, second;
    self.twice[0] = &self;
    first.twice[0] = &second;
    second.twice[0] = &first;
    second.setName(GName("B"));
    const struct {
        RewalkNode* start;
        int visits;
        const char* said;
    } cases[] = {{&self, 1, "Scene walk met TestNode inside itself (a loop of nodes)"},
                 {&first, 1 + 2, "Scene walk met TestNode inside itself"},
                 {&second, 1 + 2, "Scene walk met TestNode B inside itself"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        self.visits = first.visits = second.visits = 0;
        CurrentErrors errors;
        GTraversal t;
        c.start->Traverse(t);
        EXPECT_EQ(self.visits + first.visits + second.visits, c.visits);
        EXPECT_EQ(t.nodeDepth, 0);
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].find(c.said), std::string::npos) << errors.errors[0];
    }
    // Once the walk has left a node, a later walk, or the same walk coming by again, enters it.
    self.twice[0] = nullptr;
    self.visits = 0;
    GTraversal again;
    self.Traverse(again);
    self.Traverse(again);
    EXPECT_EQ(self.visits, 2);
}

// A walk over every node-valued field of every node, counting its visits.
class FieldWalk : public GTraversal {
public:
    int Do(GNode* node) override
    {
        ++visits;
        return static_cast<SnNode*>(node)->TraverseAllNodeFields(*this);
    }
    int64_t visits = 0;
};

TEST(SnNode, AWalkSkipsANodeMarkedCutOrWalksItOnceAndGoesOnAfterIt)
{
    // The root holds a cut node twice, with a shared group between: the group holds two leaves
    // and is held by the cut node twice. Its uses are left out from the root onwards.
    CurrentErrors errors;
    auto* root = new ProtoTestGroup;
    root->AddRef();
    auto* cut = new ProtoTestGroup;
    auto* shared = new ProtoTestGroup;
    for (int i = 0; i < 2; i++) {
        shared->children.append(new ProtoTestMaterial);
        cut->children.append(shared);
    }
    root->children.append(cut);
    root->children.append(shared);
    root->children.append(cut);
    // The root's uses of the cut node left out from the first, or from the second on; a use
    // from another parent is cut too, and changes nothing here.
    const struct {
        uint32_t from;
        GTraversal::CutNodes how;
        int64_t visits;
    } cases[] = {
        {0, GTraversal::CutNodes::skipped, 1 + 3},
        // Inside the cut node each node once; the shared group after it as always.
        {0, GTraversal::CutNodes::walkedOnce, 1 + 4 + 3},
        {0, GTraversal::CutNodes::entered, 1 + 7 + 3 + 7},
        {1, GTraversal::CutNodes::skipped, 1 + 7 + 3},
        {1, GTraversal::CutNodes::walkedOnce, 1 + 7 + 3 + 4},
        {1, GTraversal::CutNodes::entered, 1 + 7 + 3 + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(int(c.how)));
        SnNode::WalkTally& tally = cut->getWalkTally();
        tally.ClearCuts();
        tally.CutFrom(shared, 0);
        tally.CutFrom(root, c.from);
        EXPECT_FALSE(tally.CutFrom(root, c.from + 1));  // later uses are cut already
        FieldWalk t;
        t.cutNodes = c.how;
        root->Traverse(t);
        EXPECT_EQ(t.visits, c.visits);
        EXPECT_FALSE(t.insideWalkedOnce);
        // The walk passing the root again meets the same uses left out (and what it walked once
        // it does not walk again).
        root->Traverse(t);
        EXPECT_EQ(t.visits, 2 * c.visits - (c.how == GTraversal::CutNodes::walkedOnce ? 4 : 0));
    }
    EXPECT_TRUE(errors.errors.empty()) << errors.errors[0];
    root->Release();
}

TEST(SnNode, AWalkPastItsVisitLimitStopsAboutASecondLaterAndSaysSoOnce)
{
    // Sixty levels, each holding the next twice: 2^61 ways down and no loop, in no counted world.
    CurrentErrors errors;
    std::vector<RewalkNode> chain(61);
    for (size_t i = 1; i < chain.size(); i++)
        chain[i].twice[0] = &chain[i - 1];
    GTraversal t;
    t.nodeVisitLimit = 5000;
    // A clock that moves half a second each time the walk reads it: read as it passes its
    // limit, then every kClockPollVisits visits, it stops at the third reading.
    static int readings;
    readings = 0;
    t.clock = [] { return 0.5 * readings++; };
    chain.back().Traverse(t);
    chain.back().Traverse(t);
    int64_t visits = 0;
    for (const RewalkNode& n : chain)
        visits += n.visits;
    EXPECT_EQ(readings, 3);
    EXPECT_EQ(visits, 5000 + 2 * GTraversal::kClockPollVisits);
    EXPECT_EQ(t.nodeDepth, 0);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_NE(errors.errors[0].find("Scene walk stopped after 37768 node visits (about a second "
                                    "past what was counted)"),
              std::string::npos)
        << errors.errors[0];
}

TEST(SnNode, FieldAccessByNameAndIndex)
{
    TestNode n;
    const int value = n.getFieldIndex(&n.value);
    EXPECT_EQ(n.getField(value), &n.value);
    EXPECT_EQ(n.getField("value"), &n.value);
    EXPECT_EQ(n.getFieldName(value), GName("value"));
    EXPECT_EQ(n.getEventIn("set_value"), &n.value);
    EXPECT_EQ(n.getEventOut("value_changed"), &n.value);
    EXPECT_EQ(n.getEventIn("set_fraction"), nullptr);  // handled: no storage
    EXPECT_EQ(n.getEventOut("fixed"), nullptr);
    EXPECT_EQ(n.getField("nothing"), nullptr);
    EXPECT_EQ(n.getField(-1), nullptr);
    EXPECT_EQ(n.getFieldIndex(nullptr), -1);
    EXPECT_EQ(n.GetNodeCode(), -1);
    EXPECT_EQ(n.EvalAs(TestNode::info, 0), &n);
    EXPECT_EQ(n.EvalAs(SnNode::info, 0), nullptr);
}

}  // namespace
