#include "base/SnDict.h"
#include "base/SnPList.h"
#include "base/VbPList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void* P(uintptr_t v)
{
    return reinterpret_cast<void*>(v);
}

template <class L> std::vector<int> GrowthSteps(L& list, int n)
{
    std::vector<int> caps;
    for (int i = 0; i < n; ++i) {
        const int before = list.getCapacity();
        list.append(P(i + 1));
        if (list.getCapacity() != before)
            caps.push_back(list.getCapacity());
    }
    return caps;
}

TEST(SnPList, GrowsByDoublingFromOne)
{
    SnPList a;
    EXPECT_EQ(GrowthSteps(a, 5), (std::vector<int> {1, 2, 4, 8}));
    VbPList b;
    EXPECT_EQ(GrowthSteps(b, 5), (std::vector<int> {4, 8}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i], P(i + 1));
        EXPECT_EQ(b[i], P(i + 1));
    }
}

TEST(SnPList, RemoveFirstOccurrenceOnly)
{
    SnPList a;
    for (uintptr_t v : {1, 2, 3, 2, 4})
        a.append(P(v));
    a.remove(P(2));
    ASSERT_EQ(a.getLength(), 4);
    EXPECT_EQ(a[1], P(3));
    EXPECT_EQ(a[2], P(2));
    a.remove(P(99));
    EXPECT_EQ(a.getLength(), 4);
    a.truncate(1);
    EXPECT_EQ(a.getLength(), 1);

    SnPList copy = a;
    copy.append(P(5));
    EXPECT_EQ(a.getLength(), 1);
}

TEST(SnPList, ASinglePointerAndItsGrowthCopiesAndRemovals)
{
    // One pointer is kept in place; growing, copying and assigning across that boundary keep
    // every pointer and leave the lists independent.
    SnPList one;
    one.append(P(7));
    SnPList many;
    for (uintptr_t v : {1, 2, 3})
        many.append(P(v));

    SnPList oneCopy = one;
    SnPList manyCopy = many;
    oneCopy.append(P(8));
    manyCopy.remove(P(1));
    ASSERT_EQ(one.getLength(), 1);
    EXPECT_EQ(one[0], P(7));
    EXPECT_EQ(many.getLength(), 3);
    ASSERT_EQ(oneCopy.getLength(), 2);
    EXPECT_EQ(oneCopy[0], P(7));
    EXPECT_EQ(oneCopy[1], P(8));

    SnPList target;
    target = many;  // empty from a block
    EXPECT_EQ(target.getLength(), 3);
    target = one;  // a block from one in place
    ASSERT_EQ(target.getLength(), 1);
    EXPECT_EQ(target[0], P(7));
    target[0] = P(9);
    EXPECT_EQ(one[0], P(7));
    target = manyCopy;  // one in place from a block
    ASSERT_EQ(target.getLength(), 2);
    EXPECT_EQ(target[0], P(2));
    EXPECT_EQ(target[1], P(3));

    one.remove(P(7));
    EXPECT_EQ(one.getLength(), 0);
    one.append(P(6));
    one.append(P(5));
    EXPECT_EQ(one[0], P(6));
    EXPECT_EQ(one[1], P(5));
}

TEST(VbPList, ReservesAndGrowsOnRead)
{
    EXPECT_EQ(VbPList(3).getCapacity(), 4);
    EXPECT_EQ(VbPList(9).getCapacity(), 16);
    EXPECT_EQ(VbPList(0).getCapacity(), 0);
    EXPECT_EQ(VbPList(3).getLength(), 0);

    const VbPList empty;
    EXPECT_EQ(empty[5], nullptr);
    EXPECT_EQ(empty.getLength(), 6);
    EXPECT_EQ(empty.getCapacity(), 8);
}

TEST(SnDict, EnterFindRemove)
{
    SnDict d(251);
    int a = 0, b = 0;
    void* v = &a;
    EXPECT_TRUE(d.enter(7, &a));
    EXPECT_FALSE(d.enter(7, &b));
    EXPECT_TRUE(d.find(7, v));
    EXPECT_EQ(v, &b);
    EXPECT_FALSE(d.find(8, v));
    EXPECT_EQ(v, nullptr);

    // Pointer keys keep their full width.
    const uintptr_t high = uintptr_t(1) << 40;
    EXPECT_TRUE(d.enter(high + 7, &a));
    EXPECT_TRUE(d.find(7, v));
    EXPECT_EQ(v, &b);

    EXPECT_TRUE(d.remove(7));
    EXPECT_FALSE(d.remove(7));
    EXPECT_FALSE(d.find(7, v));
    EXPECT_TRUE(d.find(high + 7, v));
    d.clear();
    EXPECT_FALSE(d.find(high + 7, v));
}

TEST(SnDict, ListAllKeepsBucketAndChainOrder)
{
    SnDict d(251);
    d.enter(258, P(2));
    d.enter(3, P(3));
    d.enter(7, P(1));
    d.enter(258 + 251, P(4));
    Array<SnDictEntry*> all;
    d.listAll(&all);
    ASSERT_EQ(all.getLength(), 4);
    EXPECT_EQ(all[0]->key, 3u);
    EXPECT_EQ(all[1]->key, 258u);  // bucket 7 in entry order
    EXPECT_EQ(all[2]->key, 7u);
    EXPECT_EQ(all[3]->key, 509u);

    d.remove(258);  // unlink from the middle of a chain
    all.Resize(0, false, false);
    d.listAll(all);
    ASSERT_EQ(all.getLength(), 3);
    EXPECT_EQ(all[1]->key, 7u);
    EXPECT_EQ(all[2]->key, 509u);
}

TEST(SnDict, GrowsWithItsEntriesAndKeepsThemAll)
{
    SnDict d(7);
    const uintptr_t count = 20000;
    for (uintptr_t k = 1; k <= count; k++)
        EXPECT_TRUE(d.enter(k * 16, P(k)));
    EXPECT_GT(d.getTableSize(), int(count / 4));  // chains stay short
    for (uintptr_t k = 1; k <= count; k += 2)
        EXPECT_TRUE(d.remove(k * 16));
    void* v = nullptr;
    for (uintptr_t k = 1; k <= count; k++) {
        ASSERT_EQ(d.find(k * 16, v), k % 2 == 0) << k;
        if (k % 2 == 0) {
            EXPECT_EQ(v, P(k));
        }
    }
    Array<SnDictEntry*> all;
    d.listAll(&all);
    EXPECT_EQ(all.getLength(), int(count / 2));
}

}  // namespace
