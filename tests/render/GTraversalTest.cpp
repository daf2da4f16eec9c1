// The attribute protocol of the traversal framework: ids, install, push, unwind and pools.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GTraversal.h"

namespace {

// Drives a GTraversal by hand through install, push and unwind, and checks which attribute
// elements end up current, on its stack or back in the pools. Two small attribute classes append a
// letter and their value to g_log when Set runs, so the log shows which element was applied and in
// what order. A test installs base elements first, then raises level, pushes and unwinds, because
// Push refuses an attribute without a base. Ids and free lists are static and outlive a traversal,
// so several tests compare with numbers read beforehand.
std::string g_log;

// Two attribute kinds that log when they are applied.
class AttrA : public GAttributePool<AttrA, GAttributeKind<AttrA>> {
    RT_DECLARE_TYPE(AttrA);

public:
    // Wipes the value of the last use, which PooledElementsComeBackReset relies on when the
    // storage is handed out again.
    void Reset() { value = 0; }
    void Set(GTraversal&) override { g_log += "A" + std::to_string(value) + " "; }
    int value = 0;
};
class AttrB : public GAttributePool<AttrB, GAttributeKind<AttrB>> {
    RT_DECLARE_TYPE(AttrB);

public:
    void Reset() { value = 0; }
    void Set(GTraversal&) override { g_log += "B" + std::to_string(value) + " "; }
    int value = 0;
};
// Installed by the id test only.
class AttrC : public GAttributePool<AttrC, GAttributeKind<AttrC>> {
    RT_DECLARE_TYPE(AttrC);

public:
    void Reset() { }
};
class AttrD : public GAttributePool<AttrD, GAttributeKind<AttrD>> {
    RT_DECLARE_TYPE(AttrD);

public:
    void Reset() { }
};
RT_IMPLEMENT_TYPE(AttrA, GStackableAttribute)
RT_IMPLEMENT_TYPE(AttrB, GStackableAttribute)
RT_IMPLEMENT_TYPE(AttrC, GStackableAttribute)
RT_IMPLEMENT_TYPE(AttrD, GStackableAttribute)

template <class T> T* PushValue(GTraversal& t, int value)
{
    auto* e = static_cast<T*>(t.GetAttribute(T::attrId)->NewInstance());
    // The value must be in place before Push, since Push applies the element at once: pushing 1
    // for AttrA logs "A1 " straight away.
    e->value = value;
    t.Push(e);
    return e;
}

class GTraversalTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void Install(GTraversal& t)
    {
        t.Set(AttrA::NewElement());
        t.Set(AttrB::NewElement());
        t.InitializeAttributes();
    }
    int A(GTraversal& t) { return static_cast<AttrA*>(t.GetAttribute(AttrA::attrId))->value; }
    int B(GTraversal& t) { return static_cast<AttrB*>(t.GetAttribute(AttrB::attrId))->value; }
};

TEST_F(GTraversalTest, IdsInFirstInstallOrderSharedByTraversals)
{
    const bool fresh = AttrC::attrId == 0;  // a repeated run finds the ids given already
    int before = GStackableAttribute::attrIdCounter;
    {
        GTraversal first;
        first.Set(AttrC::NewElement());
        first.Set(AttrD::NewElement());
        first.InitializeAttributes();
        // Ids outlast a traversal, so before + 1 holds in the first run of this process and not in
        // a repeated one.
        if (fresh) {
            EXPECT_EQ(AttrC::attrId, before + 1);
        }
        EXPECT_EQ(AttrD::attrId, AttrC::attrId + 1);
        EXPECT_TRUE(first.attributesInitialised);
    }
    int idC = AttrC::attrId, counter = GStackableAttribute::attrIdCounter;
    GTraversal second;
    // Installed in reverse order: ids given at the first install must stay, and the counter must
    // not move.
    second.Set(AttrD::NewElement());
    second.Set(AttrC::NewElement());
    EXPECT_EQ(AttrC::attrId, idC);
    EXPECT_EQ(GStackableAttribute::attrIdCounter, counter);
    EXPECT_NE(second.GetAttribute(AttrC::attrId), nullptr);
    // Id 0 stands for no id yet and 1000 lies past the table, so both lookups must give null.
    EXPECT_EQ(second.GetAttribute(0), nullptr);
    EXPECT_EQ(second.GetAttribute(1000), nullptr);
}

TEST_F(GTraversalTest, FirstInstallWinsAndTheNewcomerIsPooled)
{
    GTraversal t;
    GglMatrixStack* gl = GglMatrixStack::NewElement();
    t.Set(gl);
    GMatrixStack* generic = GMatrixStack::NewElement();
    // Counted after NewElement, which may itself take an element out of the pool; the refused one
    // then adds exactly 1.
    int pooled = GMatrixStack::PoolSize();
    t.Set(generic);
    EXPECT_EQ(t.GetAttribute(GMatrixStack::attrId), gl);
    EXPECT_EQ(GglMatrixStack::attrId, GMatrixStack::attrId);  // the same table slot
    EXPECT_EQ(GMatrixStack::PoolSize(), pooled + 1);
}

TEST_F(GTraversalTest, UnwindRestoresAndReappliesLaterPushedFirst)
{
    GTraversal t;
    Install(t);
    t.level++;
    PushValue<AttrA>(t, 1);
    PushValue<AttrB>(t, 2);
    EXPECT_EQ(g_log, "A1 B2 ");
    EXPECT_EQ(A(t), 1);
    g_log.clear();
    t.Unwind();
    // Undone in reverse: popping B2 applies the base B0 again, then popping A1 applies A0.
    EXPECT_EQ(g_log, "B0 A0 ");
    EXPECT_EQ(A(t), 0);
    EXPECT_EQ(B(t), 0);
    EXPECT_EQ(t.level, 0);
    EXPECT_EQ(t.TopElement(), nullptr);
}

TEST_F(GTraversalTest, UnwindTakesWhatADeeperChildLeftButNotTheLevelAbove)
{
    GTraversal t;
    Install(t);
    t.level = 1;
    PushValue<AttrA>(t, 10);  // level 1: the outer node
    t.level = 2;
    PushValue<AttrA>(t, 20);  // level 2: a child
    t.level = 3;
    PushValue<AttrB>(t, 30);  // level 3: the child's child, which never unwinds
    t.level = 2;
    // B30 and A20 are popped, which makes A10 current again and B the base with 0; level drops by
    // one, from 2 to 1, although two levels were cleared.
    t.Unwind();  // the child unwinds levels 2 and 3
    EXPECT_EQ(A(t), 10);
    EXPECT_EQ(B(t), 0);
    EXPECT_EQ(t.level, 1);
    t.Unwind();
    EXPECT_EQ(A(t), 0);
    EXPECT_EQ(t.level, 0);
}

TEST_F(GTraversalTest, PushWithoutBaseElementPushesNothing)
{
    GTraversal t;
    t.Set(AttrA::NewElement());
    AttrB* e = AttrB::NewElement();
    int pooled = AttrB::PoolSize();
    EXPECT_FALSE(t.Push(e));
    EXPECT_EQ(t.TopElement(), nullptr);
    // A failed Push has taken the element over and pooled it, so the caller must not free it
    // again.
    EXPECT_EQ(AttrB::PoolSize(), pooled + 1);
}

TEST_F(GTraversalTest, DestroyedMidWalkReturnsEverythingToThePools)
{
    std::vector<GStackableAttribute*> used;
    {
        GTraversal t;
        Install(t);
        used.push_back(t.GetAttribute(AttrA::attrId));
        used.push_back(t.GetAttribute(AttrB::attrId));
        t.level = 1;
        used.push_back(PushValue<AttrA>(t, 1));
        t.level = 2;
        used.push_back(PushValue<AttrA>(t, 2));
        used.push_back(PushValue<AttrB>(t, 3));
        // Drops the log of the pushes. The destructor then pops B3, A2 and A1, which applies B0,
        // A1 and A0 in turn.
        g_log.clear();
    }
    // Each previous element was applied again on the way out.
    EXPECT_EQ(g_log, "B0 A1 A0 ");
    // Walks both free lists by address, as used mixes the two classes and holds base elements as
    // well as pushed ones.
    auto pooled = [](GStackableAttribute* e) {
        for (GStackableAttribute* p = AttrA::freeList; p; p = p->next)
            if (p == e)
                return true;
        for (GStackableAttribute* p = AttrB::freeList; p; p = p->next)
            if (p == e)
                return true;
        return false;
    };
    for (GStackableAttribute* e : used)
        EXPECT_TRUE(pooled(e));
}

TEST_F(GTraversalTest, PooledElementsComeBackReset)
{
    GTraversal t;
    Install(t);
    t.level++;
    AttrA* e = PushValue<AttrA>(t, 7);
    t.Unwind();
    AttrA* again = AttrA::NewElement();
    EXPECT_EQ(again, e);  // the pool hands back the same storage
    EXPECT_EQ(again->value, 0);
    // This element was not handed to a traversal, so the test has to return it to the pool itself.
    again->FreeInstance();
}

TEST(GNodeTest, BareNodeDoesNothing)
{
    GNode node;
    GTraversal t;
    EXPECT_EQ(t.Do(&node), -1);
    EXPECT_EQ(t.Do(nullptr), -1);
    EXPECT_STREQ(node.ClassName(), "GNode");
}

TEST(GTraversalFieldsTest, InitialValues)
{
    GTraversal t;
    EXPECT_EQ(t.tessellation, 16);
    EXPECT_EQ(t.levelLimit, 128);
    EXPECT_EQ(t.inlineDepthLimit, 32);
    EXPECT_TRUE(t.scriptSwitch);
    EXPECT_FALSE(t.lightSwitch);
    EXPECT_TRUE(t.loadingAllowed);
    EXPECT_EQ(t.lastMaterial, -1);
    EXPECT_EQ(t.cacheMatrix.kind, MK_IDENTITY);
}

}  // namespace
