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

// The owner list removes the first occurrence and keeps the order, whatever side it removes
// from: a sequence of removals at the front, the back and inside, with appends between them,
// against a plain vector doing the same.
TEST(SnNodeList, RemovesTheFirstOccurrenceAndKeepsTheOrder)
{
    SnNodeList list;
    std::vector<void*> model;
    auto same = [&] {
        if (list.getLength() != int(model.size()))
            return false;
        for (int i = 0; i < list.getLength(); ++i)
            if (list[i] != model[size_t(i)])
                return false;
        return true;
    };
    auto append = [&](uintptr_t v) {
        list.append(P(v));
        model.push_back(P(v));
    };
    auto remove = [&](uintptr_t v) {
        list.remove(P(v));
        for (auto at = model.begin(); at != model.end(); ++at)
            if (*at == P(v)) {
                model.erase(at);
                break;
            }
    };
    append(7);
    remove(7);  // one in place
    EXPECT_TRUE(same());
    for (uintptr_t v = 1; v <= 20; ++v)
        append(v % 7 + 1);  // each value two or three times
    for (uintptr_t v : {1, 2, 5, 4, 99, 3, 3, 7, 6})
        remove(v);
    EXPECT_TRUE(same());
    for (uintptr_t v = 30; v < 60; ++v)  // into the room freed at the front, then grown
        append(v);
    EXPECT_TRUE(same());
    while (!model.empty()) {
        remove(uintptr_t(model.size() % 3 ? model.front() : model.back()));
        ASSERT_TRUE(same()) << model.size();
    }
    append(8);
    EXPECT_TRUE(same());
}

// Owners let go from the front, as a world torn down in order releases them, or from the back
// move none of the others: each stays in the slot it was in.
TEST(SnNodeList, OwnersLetGoFromEitherEndMoveNoOther)
{
    constexpr int kOwners = 1000;
    for (const bool fromFront : {true, false}) {
        SCOPED_TRACE(fromFront);
        SnNodeList list;
        for (int i = 0; i < kOwners; ++i)
            list.append(P(uintptr_t(i + 1)));
        void** const slots = list.getItems();
        int moved = 0;
        for (int i = 0; i < kOwners - 1; ++i) {
            list.remove(P(uintptr_t(fromFront ? i + 1 : kOwners - i)));
            const int first = fromFront ? i + 1 : 0;
            for (int k = 0; k < list.getLength(); ++k)
                moved += &list.getItems()[k] != &slots[first + k];
        }
        EXPECT_EQ(moved, 0);
        ASSERT_EQ(list.getLength(), 1);
        EXPECT_EQ(list[0], P(uintptr_t(fromFront ? kOwners : 1)));
    }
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

TEST(SnDict, GrowthKeepsTheOldBucketAndChainOrder)
{
    // Eight keys that share one chain of the grown table (15 buckets), entered in buckets 1..6,
    // 0 and 1 of the first: the grown chain holds them in the old table's bucket and chain order.
    SnDict d(7);
    for (uintptr_t k = 1; k <= 8; k++)
        d.enter(k * 15, P(k));
    ASSERT_EQ(d.getTableSize(), 15);
    Array<SnDictEntry*> all;
    d.listAll(&all);
    std::vector<uintptr_t> keys;
    for (int i = 0; i < all.getLength(); i++)
        keys.push_back(all[i]->key / 15);
    EXPECT_EQ(keys, (std::vector<uintptr_t> {7, 1, 8, 2, 3, 4, 5, 6}));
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
