// Change notification, reference counting and connection lists of fields.

#include <gtest/gtest.h>

#include <vector>

#include "TestNodes.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnFieldList.h"

namespace {

// A connection that records its firing into a shared log, may notify another field, and may
// remove itself or another connection (from its field or another one) while it runs.
class LogConnection : public SnConnectionBase {
public:
    LogConnection(std::vector<int>& log, int id) : log(log), id(id) { }
    int OnTrigger(SnField* source) override
    {
        const int result = id;
        log.push_back(id);
        if (notify)
            notify->OnChanged();
        if (removeOther)
            (removeFrom ? removeFrom : source)->removeConnection(removeOther);
        if (removeSelf)
            source->removeConnection(this);  // deletes this: no member access after
        return result;
    }
    using SnConnectionBase::OnTrigger;

    std::vector<int>& log;
    int id;
    bool removeSelf = false;
    SnConnectionBase* removeOther = nullptr;
    SnField* removeFrom = nullptr;
    SnField* notify = nullptr;
};

TEST(SnField, NewFieldIsDefaultAndMayNotify)
{
    TestSFInt f;
    EXPECT_EQ(f.getFlags(), (uint32_t)(SnField::isDefault | SnField::mayNotify));
    EXPECT_EQ(f.getOwner(), nullptr);
    EXPECT_EQ(f.getConnections(), nullptr);
    EXPECT_STREQ(f.GetType(), "TestSFInt");
}

TEST(SnField, MemberFieldsAreOwnedByTheirNode)
{
    TestNode n;
    EXPECT_EQ(n.value.getOwner(), &n);
    EXPECT_TRUE(n.value.getFlags() & SnField::owned);
    EXPECT_TRUE(n.value.isDefaultValue());
    n.value.setValue(3);
    EXPECT_FALSE(n.value.isDefaultValue());
    EXPECT_TRUE(n.value.hasChanged());
    ASSERT_EQ(n.fieldChanges.size(), 1u);
    EXPECT_EQ(n.fieldChanges[0], &n.value);
    EXPECT_TRUE(n.getFlags() & SnNode::changedFlag);
}

TEST(SnField, UnownedFieldDeletesItselfAtZero)
{
    auto* f = new TestSFInt;  // ASan reports a leak or a double free otherwise
    EXPECT_EQ(f->ref(), 1);
    EXPECT_EQ(f->ref(), 2);
    EXPECT_EQ(f->unref(), 1);
    EXPECT_EQ(f->unref(), 0);
}

TEST(SnField, OwnedFieldCountsOnItsNode)
{
    auto* n = new TestNode;
    EXPECT_EQ(n->value.ref(), 1);
    EXPECT_EQ(n->getRefCount(), 1);
    EXPECT_EQ(n->list.AddRef(), 2);
    EXPECT_EQ(n->value.unref(), 1);
    const int before = TestNode::destroyed;
    EXPECT_EQ(n->value.unref(), 0);  // releases, and so deletes, the node
    EXPECT_EQ(TestNode::destroyed, before + 1);
}

// Each flag is set and cleared on its own, whatever the field holds: an owner, connections and
// a count of its own, which a field owned for a while (as a Script owns a value it reads
// into) has again once it is let go.
TEST(SnField, FlagsOwnerConnectionsAndCountStayApart)
{
    std::vector<int> log;
    TestNode node;
    auto* f = new TestSFInt;
    f->ref();
    f->ref();
    f->addConnection(new LogConnection(log, 1), false);
    SnConnectionBase* newest = new LogConnection(log, 2);
    f->addConnection(newest, false);
    f->setOwner(&node);
    const uint32_t all =
        SnField::owned | SnField::isDefault | SnField::changed | SnField::mayNotify;
    for (const uint32_t flag : {SnField::isDefault, SnField::changed, SnField::mayNotify}) {
        SCOPED_TRACE(flag);
        f->setFlags(all);
        f->clearFlags(flag);
        EXPECT_EQ(f->getFlags(), all & ~flag);
        EXPECT_EQ(f->getOwner(), &node);
        EXPECT_EQ(f->getConnections(), newest);
        EXPECT_EQ(f->getRefCount(), 2);
        f->setFlags(flag);
        EXPECT_EQ(f->getFlags(), all);
    }
    f->OnChanged();
    EXPECT_EQ(log, (std::vector<int> {2, 1}));
    EXPECT_EQ(node.fieldChanges.size(), 1u);
    EXPECT_EQ(f->removeConnection(newest), 1);
    EXPECT_EQ(f->getConnections()->next, nullptr);
    for (int round = 0; round < 2; round++) {  // let go, then owned and let go again
        f->clearFlags(SnField::owned);
        EXPECT_EQ(f->getFlags() & SnField::owned, 0u);
        EXPECT_EQ(f->getOwner(), nullptr);
        EXPECT_EQ(f->getRefCount(), 2);
        EXPECT_NE(f->getConnections(), nullptr);
        f->setOwner(&node);
    }
    f->clearFlags(SnField::owned);
    EXPECT_EQ(f->unref(), 1);
    EXPECT_EQ(f->unref(), 0);  // deletes the field: ASan reports it otherwise
}

TEST(SnField, ConnectionsFireNewestFirst)
{
    std::vector<int> log;
    TestSFInt f;
    for (int id = 1; id <= 3; id++)
        f.addConnection(new LogConnection(log, id), false);
    EXPECT_EQ(f.OnChanged(), 1);  // the last connection's result
    EXPECT_EQ(log, (std::vector<int> {3, 2, 1}));
    EXPECT_TRUE(f.getFlags() & SnField::mayNotify);
}

TEST(SnField, ConnectionRemovingItselfDoesNotStopTheWalk)
{
    std::vector<int> log;
    TestSFInt f;
    f.addConnection(new LogConnection(log, 1), false);
    auto* middle = new LogConnection(log, 2);
    middle->removeSelf = true;
    f.addConnection(middle, false);
    f.addConnection(new LogConnection(log, 3), false);
    f.OnChanged();
    EXPECT_EQ(log, (std::vector<int> {3, 2, 1}));
    log.clear();
    f.OnChanged();
    EXPECT_EQ(log, (std::vector<int> {3, 1}));
}

TEST(SnField, ConnectionRemovingTheNextOneDuringDelivery)
{
    std::vector<int> log;
    TestSFInt f;
    auto* last = new LogConnection(log, 1);
    f.addConnection(last, false);
    auto* middle = new LogConnection(log, 2);
    f.addConnection(middle, false);
    auto* first = new LogConnection(log, 3);
    first->removeOther = middle;  // the walk's next connection goes while it runs
    f.addConnection(first, false);
    f.OnChanged();
    EXPECT_EQ(log, (std::vector<int> {3, 1}));
}

TEST(SnField, ConnectionRemovedByANestedNotificationOfAnotherField)
{
    // outer's walk stands on 2 while 3 notifies inner, whose connection removes 2 from outer.
    std::vector<int> log;
    TestSFInt outer, inner;
    outer.addConnection(new LogConnection(log, 1), false);
    auto* removed = new LogConnection(log, 2);
    outer.addConnection(removed, false);
    auto* first = new LogConnection(log, 3);
    first->notify = &inner;
    outer.addConnection(first, false);
    auto* innerLast = new LogConnection(log, 10);
    inner.addConnection(innerLast, false);
    auto* remover = new LogConnection(log, 11);
    remover->removeOther = removed;
    remover->removeFrom = &outer;
    inner.addConnection(remover, false);
    outer.OnChanged();
    EXPECT_EQ(log, (std::vector<int> {3, 11, 10, 1}));
    log.clear();
    inner.removeConnection(remover);
    outer.OnChanged();
    EXPECT_EQ(log, (std::vector<int> {3, 10, 1}));
}

TEST(SnField, TriggerAddsAndFiresOnce)
{
    std::vector<int> log;
    TestSFInt f;
    f.addConnection(new LogConnection(log, 1), true);
    EXPECT_EQ(log, (std::vector<int> {1}));
    EXPECT_FALSE(f.hasChanged());  // OnTrigger neither marks nor notifies
    f.OnTrigger();
    EXPECT_EQ(log, (std::vector<int> {1, 1}));
    EXPECT_FALSE(f.hasChanged());
}

TEST(SnField, SetFromItselfRenotifies)
{
    std::vector<int> log;
    TestNode n;
    n.value.addConnection(new LogConnection(log, 1), false);
    n.value.set(&n.value);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(n.fieldChanges.size(), 1u);
}

TEST(SnField, CopyKeepsClassValueAndDefaultFlag)
{
    TestSFInt f(5);
    SnField* c = f.copy();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsA(TestSFInt::info));
    EXPECT_EQ(static_cast<TestSFInt*>(c)->value, 5);
    EXPECT_TRUE(c->isDefaultValue());
    delete c;
}

TEST(SnField, FindAndRemoveByPredicate)
{
    std::vector<int> log;
    TestSFInt f;
    auto* a = new LogConnection(log, 1);
    f.addConnection(a, false);
    auto isA = [](const SnConnectionBase* c, const void* d) { return c == d; };
    EXPECT_EQ(f.findConnection(isA, a), a);
    EXPECT_EQ(f.removeConnection(isA, a), 1);
    EXPECT_EQ(f.removeConnection(isA, a), 0);
    EXPECT_EQ(f.getConnections(), nullptr);
}

TEST(SnField, CreateInstanceFromNameKnowsOnlyBuiltInTypeNames)
{
    EXPECT_EQ(SnField::createInstanceFromName(GName("TestSFInt")), nullptr);
    EXPECT_EQ(SnField::createInstanceFromName(GName("sfbool")), nullptr);
    EXPECT_EQ(SnField::createInstanceFromName(GName("")), nullptr);
}

TEST(SnFieldList, OwnsItsFields)
{
    SnFieldList list;
    list.append(new TestSFInt(1));
    list.append(new TestMFInt);
    EXPECT_EQ(list.get(0)->getFieldType(), SnSFInt32Class);
    list.DeleteFields();
    EXPECT_EQ(list.getLength(), 0);
    list.append(new TestSFInt(2));  // freed by the destructor (checked under ASan)
}

}  // namespace
