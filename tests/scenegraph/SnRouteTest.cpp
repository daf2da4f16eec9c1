// Routes between node fields: delivery, loops, refusals, handlers, tracing, deletion.

#include <gtest/gtest.h>

#include <string>

#include "TestNodes.h"
#include "base/GReporter.h"
#include "scenegraph/SnIsFieldConnection.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnRouteConnection.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Two nodes with one reference held on each. The indexes come from the field table of a and serve
// for b as well, since both are TestNode. The destructor skips null pointers, so a test that
// releases a node itself must set its pointer to nullptr, or the node would be released twice.
struct Nodes {
    Nodes() : a(new TestNode), b(new TestNode)
    {
        a->AddRef();
        b->AddRef();
        value = a->getFieldData()->getFieldIndex("value");
        in = a->getFieldData()->getFieldIndex("in");
        fraction = a->getFieldData()->getFieldIndex("set_fraction");
        handled = a->getFieldData()->getFieldIndex("handled");
        list = a->getFieldData()->getFieldIndex("list");
    }
    ~Nodes()
    {
        if (a)
            a->Release();
        if (b)
            b->Release();
    }
    TestNode* a;
    TestNode* b;
    int value, in, fraction, handled, list;
};

// Walks the field's list through next and counts connections of whatever kind, not just routes. A
// field without connections gives 0.
int countConnections(const SnField& f)
{
    int n = 0;
    for (SnConnectionBase* c = f.getConnections(); c; c = c->next)
        n++;
    return n;
}

// Appends each message to one string per severity, so tests can search the text or compare it as a
// whole. An empty string means nothing was reported.
class CollectingReporter : public GReporter {
public:
    int Warning1(const char* text) override
    {
        warnings += text;
        return 0;
    }
    int Error1(const char* text) override
    {
        errors += text;
        return 0;
    }
    std::string warnings, errors;
};

TEST(SnRoute, DeliversAndNotifiesTheTarget)
{
    Nodes n;
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, false));
    EXPECT_TRUE(n.a->getFlags() & SnNode::routesOut);
    EXPECT_TRUE(n.b->getFlags() & SnNode::routesIn);
    // Setting the source is enough to drive the route: the value lands in the target field, the
    // target node is told once with a pointer to that field, and the field loses its default mark.
    n.a->value.setValue(42);
    EXPECT_EQ(n.b->in.value, 42);
    ASSERT_EQ(n.b->fieldChanges.size(), 1u);
    EXPECT_EQ(n.b->fieldChanges[0], &n.b->in);
    EXPECT_FALSE(n.b->in.isDefaultValue());
}

TEST(SnRoute, LoopDeliversOncePerNode)
{
    Nodes n;
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.value, false));
    ASSERT_TRUE(SnNode::addRoute(n.b, n.value, n.a, n.value, false));
    // The 9 goes from a to b and comes back to a over the second route. Each node must still be
    // notified just once, or the two routes would feed each other without end.
    n.a->value.setValue(9);
    EXPECT_EQ(n.b->value.value, 9);
    EXPECT_EQ(n.a->value.value, 9);
    EXPECT_EQ(n.a->fieldChanges.size(), 1u);  // reached again while propagating: no second call
    EXPECT_EQ(n.b->fieldChanges.size(), 1u);
    // The end state matters as much as the counts: mayNotify must be set on both fields once the
    // loop has run out.
    EXPECT_TRUE(n.a->value.getFlags() & SnField::mayNotify);
    EXPECT_TRUE(n.b->value.getFlags() & SnField::mayNotify);
}

TEST(SnRoute, DuplicateAndSelfRoutesRefused)
{
    Nodes n;
    EXPECT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, false));
    // The last argument asks for tracing and does not make a route different, so the same four
    // ends are refused with true as well as with false.
    EXPECT_FALSE(SnNode::addRoute(n.a, n.value, n.b, n.in, true));
    EXPECT_EQ(countConnections(n.a->value), 1);

    // A field cannot be routed to itself, but two different fields of one node can be joined.
    EXPECT_FALSE(SnNode::addRoute(n.a, n.value, n.a, n.value, false));
    EXPECT_TRUE(SnNode::addRoute(n.a, n.value, n.a, n.in, false));
    int backLinks = 0;
    for (SnConnectionBase* c = n.a->getConnections(); c; c = c->next)
        backLinks += c->IsA(SnRouteFromConnection::info);
    EXPECT_EQ(backLinks, 0);  // a route inside one node has no back link

    // Routes given by index are accepted between value and set_fraction, although the lookup by
    // name in ByNameFindsExposedFieldForms refuses the same pair because of its type.
    EXPECT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.fraction, false));
    EXPECT_FALSE(SnNode::addRoute(n.a, n.value, n.b, n.fraction, false));
    // 99 is not an index in the node's field table. It is refused on the source side and on the
    // target side.
    EXPECT_FALSE(SnNode::addRoute(n.a, 99, n.b, n.in, false));
    EXPECT_FALSE(SnNode::addRoute(n.a, n.value, n.b, 99, false));
}

TEST(SnRoute, DeleteKeepsRoutesInWhileOneRemains)
{
    Nodes n;
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, false));
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.value, false));
    EXPECT_TRUE(SnNode::deleteRoute(n.a, n.value, n.b, n.in));
    // One of two incoming routes is left, so the flag must stay. It goes only with the last one.
    EXPECT_TRUE(n.b->getFlags() & SnNode::routesIn);
    EXPECT_TRUE(SnNode::deleteRoute(n.a, n.value, n.b, n.value));
    EXPECT_FALSE(n.b->getFlags() & SnNode::routesIn);
    // routesOut is not taken back when the last route leaves, so a set flag does not prove that
    // the source still has a route.
    EXPECT_TRUE(n.a->getFlags() & SnNode::routesOut);
    EXPECT_EQ(n.a->value.getConnections(), nullptr);
    EXPECT_EQ(n.b->getConnections(), nullptr);
    EXPECT_TRUE(SnNode::deleteRoute(n.a, n.value, n.b, n.value));  // no route: still true
    // A bad index gives false, unlike a route that is simply not there.
    EXPECT_FALSE(SnNode::deleteRoute(n.a, 99, n.b, n.value));
}

TEST(SnRoute, HandlerRoutesCallTheHandlerUntraced)
{
    CollectingReporter reporter;
    GReporter* saved = GReporter::current;
    GReporter::current = &reporter;
    Nodes n;
    // Tracing is asked for here, yet the connection made is the plain method kind and nothing
    // reaches the reporter.
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.handled, true));
    SnConnectionBase* c = n.a->value.getConnections();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsA(SnNodeMethodConnection::info));
    EXPECT_FALSE(c->IsA(SnNodeMethodConnectionTrace::info));
    n.a->value.setValue(5);
    EXPECT_EQ(n.b->handledValues, (std::vector<int> {5}));
    EXPECT_EQ(n.b->handled.value, 0);  // the handler is called instead of setting the field
    EXPECT_TRUE(reporter.warnings.empty());

    // After the deletion the 6 must not reach the handler, so the list still holds only the 5.
    EXPECT_TRUE(SnNode::deleteRoute(n.a, n.value, n.b, n.handled));
    n.a->value.setValue(6);
    EXPECT_EQ(n.b->handledValues.size(), 1u);
    // The reporter is a local of this test, so the global pointer has to go back before it is
    // destroyed.
    GReporter::current = saved;
}

TEST(SnRoute, TraceLinePerDelivery)
{
    CollectingReporter reporter;
    GReporter* saved = GReporter::current;
    GReporter::current = &reporter;
    Nodes n;
    n.a->setName(GName("A"));
    n.b->setName(GName("B"));
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, true));
    n.a->value.setValue(12);
    // The whole string is compared, so a second line for the same delivery would fail too. Trace
    // lines arrive as warnings and use the node names set above.
    EXPECT_EQ(reporter.warnings,
              "ROUTE SET FIELD: A (TestNode).value  ==> B (TestNode).in  = 12\n");
    GReporter::current = saved;
}

TEST(SnRoute, SendEventIn)
{
    Nodes n;
    TestSFFloat f;
    f.value = 0.25f;
    // An event can be sent without a route. For set_fraction the value turns up in the node's
    // fractions list, while a plain field such as in is simply set. The result is 1 when delivered
    // and 0 for a null field or an unknown index.
    EXPECT_EQ(SnNode::sendEventIn(&f, n.a, (short)n.fraction), 1);
    EXPECT_EQ(n.a->fractions, (std::vector<float> {0.25f}));
    TestSFInt v(3);
    EXPECT_EQ(SnNode::sendEventIn(&v, n.a, (short)n.in), 1);
    EXPECT_EQ(n.a->in.value, 3);
    EXPECT_EQ(SnNode::sendEventIn(nullptr, n.a, (short)n.in), 0);
    EXPECT_EQ(SnNode::sendEventIn(&v, n.a, 99), 0);
}

TEST(SnRoute, DeletingTargetNodeTakesIncomingRoutesDown)
{
    Nodes n;
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, false));
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.fraction, false));
    ASSERT_TRUE(SnNode::addRoute(n.a, n.list, n.b, n.list, false));
    // This is the last reference, as routes do not keep their target alive. The dying node has to
    // take its entries out of the source's lists: two on value and one on list.
    n.b->Release();
    n.b = nullptr;
    EXPECT_EQ(n.a->value.getConnections(), nullptr);
    EXPECT_EQ(n.a->list.getConnections(), nullptr);
    n.a->value.setValue(1);  // would write into the deleted node under ASan
    n.a->list.set("[1 2]");
}

TEST(SnRoute, DeletingSourceNodeTakesBackLinksDown)
{
    Nodes n;
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, false));
    // The opposite direction: the source dies first, and the target must not keep a back link to
    // it.
    n.a->Release();
    n.a = nullptr;
    EXPECT_EQ(n.b->getConnections(), nullptr);
}

TEST(SnRoute, DeletingTargetDuringDeliveryOfEarlierRoute)
{
    // The first route's target releases the node that the next route leads to.
    class Releaser : public TestNode {
    public:
        // The victim pointer is cleared before the release, so a further notification cannot
        // release the same node twice.
        int OnFieldChanged(SnField* f) override
        {
            if (victim) {
                SnNode* v = victim;
                victim = nullptr;
                v->Release();
            }
            return TestNode::OnFieldChanged(f);
        }
        SnNode* victim = nullptr;
    };
    Nodes n;
    auto* releaser = new Releaser;
    releaser->AddRef();
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, n.b, n.in, false));       // fires second
    // The connection added last is served first, and the test depends on that order: the releaser
    // has to run while the entry leading to b is still waiting in the list.
    ASSERT_TRUE(SnNode::addRoute(n.a, n.value, releaser, n.in, false));  // fires first
    releaser->victim = n.b;
    // The reference held by Nodes passes to the releaser here, so the destructor of Nodes must not
    // release b again.
    n.b = nullptr;
    n.a->value.setValue(4);
    EXPECT_EQ(releaser->in.value, 4);
    // Only the releaser's own route is left. The entry for b vanished in the middle of the
    // delivery, so the walk over the list must cope with its next entry being removed.
    EXPECT_EQ(countConnections(n.a->value), 1);
    releaser->Release();
}

TEST(SnRoute, ByNameFindsExposedFieldForms)
{
    Nodes n;
    n.a->setName(GName("A"));
    n.b->setName(GName("B"));
    SnTextParser parser;
    CollectingReporter reporter;
    parser.reporter = &reporter;
    // The source name value_changed and the target name set_value both lead to the exposed field
    // value, seen once as output and once as input.
    EXPECT_TRUE(SnNode::addRoute(&parser, n.a, GName("value_changed"), n.b, GName("set_value")));
    n.a->value.setValue(8);
    EXPECT_EQ(n.b->value.value, 8);

    EXPECT_FALSE(SnNode::addRoute(&parser, n.a, GName("nothing"), n.b, GName("in")));
    EXPECT_NE(reporter.errors.find("A . nothing, no such eventOut"), std::string::npos);
    EXPECT_EQ(parser.lastErrorCode, SnReadErrorFieldOrEvent);

    parser.line = 2;  // one message per line
    // Lookup by name also compares types: value is a TestSFInt and set_fraction does not take one,
    // so the route is refused and the message names the wanted type.
    EXPECT_FALSE(SnNode::addRoute(&parser, n.a, GName("value"), n.b, GName("set_fraction")));
    EXPECT_NE(reporter.errors.find("B . set_fraction, no eventIn of type TestSFInt "),
              std::string::npos);
}

TEST(SnRoute, EqualsLinkFollowsSourceAndSurvivesEitherDeletion)
{
    Nodes n;
    n.a->value.setValue(3);
    SnIsFieldConnection link;
    link.node = n.a;
    link.fieldName = GName("value");
    // Adding the link copies the current 3 at once. Later changes of the source follow by
    // themselves, as the 4 shows.
    EXPECT_EQ(link.addFromConnection(&n.b->in), 1);
    EXPECT_EQ(n.b->in.value, 3);
    n.a->value.setValue(4);
    EXPECT_EQ(n.b->in.value, 4);
    n.b->Release();
    n.b = nullptr;
    n.a->value.setValue(5);  // the link went with its target
    EXPECT_EQ(n.a->value.getConnections(), nullptr);

    SnIsFieldConnection missing;
    missing.node = n.a;
    missing.fieldName = GName("nothing");
    TestSFInt target(11);
    // A source field that cannot be found gives -1 and leaves the target at its old 11.
    EXPECT_EQ(missing.addFromConnection(&target), -1);
    EXPECT_EQ(target.value, 11);
}

}  // namespace
