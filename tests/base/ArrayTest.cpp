#include "base/Array.h"
#include "base/ArrayNew.h"
#include "base/ArrayNode.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A value whose initial value is not all zero bytes, as rotations and matrices have.
struct Turn {
    float x, y, z, angle;
};

}  // namespace

template <> struct ArrayInitial<Turn> {
    static void Fill(Turn* first, int n)
    {
        for (int i = 0; i < n; ++i)
            first[i] = Turn {0, 0, 1, 0};
    }
};

namespace {

template <class A, class V> std::vector<int> CapacitiesWhileAppending(A& a, int n, const V& v)
{
    std::vector<int> caps;
    for (int i = 0; i < n; ++i) {
        a.Append(v);
        if (caps.empty() || caps.back() != a.getCapacity())
            caps.push_back(a.getCapacity());
    }
    return caps;
}

TEST(Array, AppendTriplesThenGrowsBy1024)
{
    Array<int> a;
    EXPECT_EQ(a.getData(), nullptr);
    std::vector<int> caps = CapacitiesWhileAppending(a, 5000, 7);
    EXPECT_EQ(caps, (std::vector<int> {1, 3, 9, 27, 81, 243, 729, 2187, 3211, 4235, 5259}));
    EXPECT_EQ(a.getLength(), 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(a[i], 7);
}

TEST(Array, AppendOwnElementWhileGrowing)
{
    Array<int> a;
    a.Append(42);
    for (int i = 0; i < 100; ++i)
        a.Append(a[0]);  // the block moves under the reference
    for (int i = 0; i < a.getLength(); ++i)
        ASSERT_EQ(a[i], 42);
}

TEST(Array, ResizeInitialisesAndShrinksExactly)
{
    Array<Turn> a;
    a.Resize(10, false, true);
    a.Resize(2, false, false);
    a[0] = Turn {1, 2, 3, 4};
    a[1] = Turn {5, 6, 7, 8};
    a.Resize(5, true, false);
    EXPECT_EQ(a.getCapacity(), 10);
    EXPECT_EQ(a.getLength(), 5);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(a[i].z, 1.0f);
        EXPECT_EQ(a[i].x + a[i].y + a[i].angle, 0.0f);
    }
    EXPECT_EQ(a[1].angle, 8.0f);

    a.Resize(3, false, true);
    EXPECT_EQ(a.getCapacity(), 3);
    EXPECT_EQ(a.getLength(), 3);
    EXPECT_EQ(a[0].x, 1.0f);
}

TEST(Array, ResizeExactToCapacityInitialisesNewElements)
{
    Array<double> a;
    a.Resize(6, false, true);
    a.Resize(1, false, false);
    a[0] = 3.5;
    a.Resize(6, true, true);
    EXPECT_EQ(a.getCapacity(), 6);
    EXPECT_EQ(a[0], 3.5);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(a[i], 0.0);
}

TEST(Array, SizedConstructorAndZero)
{
    Array<float> a(4);
    EXPECT_EQ(a.getLength(), 4);
    EXPECT_EQ(a.getCapacity(), 4);
    Array<float> none(0);
    EXPECT_EQ(none.getData(), nullptr);
    none.Resize(0, true, true);
    EXPECT_EQ(none.getLength(), 0);
}

TEST(Array, BorrowedBlockIsCopiedNotFreed)
{
    int block[6] = {1, 2, 3, 4, 5, 6};
    {
        Array<int> a;
        a.Borrow(block, 6);
        EXPECT_TRUE(a.isBorrowed());
        EXPECT_EQ(a.getData(), block);
        a.Resize(3, false, false);
        EXPECT_FALSE(a.isBorrowed());
        EXPECT_NE(a.getData(), block);
        EXPECT_EQ(a.getLength(), 3);
        a[0] = 100;
    }  // destruction must not free block
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[5], 6);
}

TEST(Array, RelocateMovesOwnedValuesToExactStorageAndLeavesBorrowedOnes)
{
    Array<int> owned;
    for (int i = 0; i < 5; ++i)
        owned.Append(i * 7);
    ASSERT_GT(owned.getCapacity(), owned.getLength());
    const int* before = owned.getData();
    owned.Relocate();
    EXPECT_NE(owned.getData(), before);  // fresh storage, taken while the old one was held
    EXPECT_EQ(owned.getCapacity(), 5);
    EXPECT_EQ(std::vector<int>(owned.getData(), owned.getData() + 5),
              (std::vector<int> {0, 7, 14, 21, 28}));

    int block[3] = {4, 5, 6};
    Array<int> borrowed, empty;
    borrowed.Borrow(block, 3);
    borrowed.Relocate();
    empty.Relocate();
    EXPECT_EQ(borrowed.getData(), block);  // the caller's block stays the caller's
    EXPECT_EQ(nullptr, empty.getData());
}

TEST(Array, BorrowedCopiesBeforeAppendWhenAsked)
{
    int block[4] = {1, 2, 3, 4};
    Array<int> a;
    a.Borrow(block, 4);
    a.Resize(2, false, false);  // copies: borrowed storage is never reallocated
    a.Borrow(block, 2, true);
    a.Append(9);
    EXPECT_FALSE(a.isBorrowed());
    EXPECT_EQ(block[2], 3);
    EXPECT_EQ(a.getLength(), 3);
    EXPECT_EQ(a[2], 9);

    Array<int> shared;
    shared.Borrow(block, 2, false);
    shared.Resize(2, false, false);  // even a no-op size change takes a copy
    EXPECT_FALSE(shared.isBorrowed());
}

TEST(Array, AppendManyAndCopies)
{
    Array<int> a;
    const int v[5] = {1, 2, 3, 4, 5};
    a.Append(5, v);
    a.Append(5, a.getData());  // from its own block
    ASSERT_EQ(a.getLength(), 10);
    EXPECT_EQ(a[9], 5);
    EXPECT_EQ(a[5], 1);

    Array<int> b(a);
    b[0] = 77;
    EXPECT_EQ(a[0], 1);
    Array<int> c;
    c = b;
    EXPECT_EQ(c.getLength(), 10);
    EXPECT_EQ(c[0], 77);
}

// Counts keep a bit for a flag: a size beyond them is refused as memory the array cannot get,
// and the array keeps what it held.
TEST(Array, SizeBeyondTheCountLimitIsRefused)
{
    Array<uint8_t> bytes;
    bytes.Append(7);
    EXPECT_THROW(bytes.Resize(1 << 30), std::bad_alloc);
    ASSERT_EQ(1, bytes.getLength());
    EXPECT_EQ(7, bytes[0]);
    ArrayNew<std::string> strings;
    EXPECT_THROW(strings.Resize(1 << 30), std::bad_alloc);
    EXPECT_EQ(0, strings.getLength());
}

TEST(ArrayNew, AppendGrowthAndShrinkEmptiesStrings)
{
    ArrayNew<std::string> a;
    std::vector<int> caps = CapacitiesWhileAppending(a, 40, std::string(40, 'x'));
    EXPECT_EQ(caps, (std::vector<int> {1, 3, 9, 17, 25, 33, 41}));

    a.Resize(2, false, false);
    EXPECT_EQ(a.getCapacity(), 41);
    a.Resize(5, false, false);
    EXPECT_EQ(a[1], std::string(40, 'x'));
    EXPECT_TRUE(a[2].empty());
    EXPECT_TRUE(a[4].empty());

    a.Resize(3, true, true);
    EXPECT_EQ(a.getCapacity(), 3);
    EXPECT_EQ(a[0], std::string(40, 'x'));
    a.Resize(0, false, false);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.getCapacity(), 0);
}

TEST(ArrayNew, AppendOwnElementAndCopy)
{
    ArrayNew<std::string> a;
    a.Append("first element, long enough for the heap");
    for (int i = 0; i < 20; ++i)
        a.Append(a[0]);
    ArrayNew<std::string> b = a;
    a[0] = "changed";
    for (int i = 0; i < b.getLength(); ++i)
        ASSERT_EQ(b[i], "first element, long enough for the heap");
}

TEST(ArrayNew, BorrowedValuesStayWithTheLender)
{
    std::string block[3] = {"a", "b", "c"};
    {
        ArrayNew<std::string> a;
        a.Borrow(block, 3);
        a.Resize(2, false, true);
        EXPECT_FALSE(a.isBorrowed());
        EXPECT_EQ(a[1], "b");
    }
    EXPECT_EQ(block[0], "a");
    EXPECT_EQ(block[2], "c");
    // Shrunk within the lender's block and grown again, the array writes into its own storage.
    {
        ArrayNew<std::string> a;
        a.Borrow(block, 3);
        a.Resize(1);
        a.Append("x");
        EXPECT_FALSE(a.isBorrowed());
        ASSERT_EQ(a.getLength(), 2);
        EXPECT_EQ(a[0], "a");
        EXPECT_EQ(a[1], "x");
    }
    EXPECT_EQ(block[1], "b");
}

TEST(ArrayNew, WritesReachNoLendersBlockWhetherByIndexDataOrAResizeWithinIt)
{
    std::string block[2] = {"a", "b"};
    ArrayNew<std::string> byIndex, byData, shrunk, kept;
    for (ArrayNew<std::string>* a : {&byIndex, &byData, &shrunk, &kept})
        a->Borrow(block, 2);
    byIndex[1] = "x";
    byData.getData()[0] = "y";
    shrunk.Resize(1);
    shrunk[0] = "z";
    const ArrayNew<std::string>& reader = kept;
    EXPECT_EQ(reader[1], "b");
    EXPECT_TRUE(kept.isBorrowed());  // reading copies nothing
    EXPECT_FALSE(byIndex.isBorrowed());
    EXPECT_EQ(byIndex[0], "a");
    EXPECT_EQ(byIndex[1], "x");
    EXPECT_EQ(byData[0], "y");
    EXPECT_EQ(byData[1], "b");
    ASSERT_EQ(shrunk.getLength(), 1);
    EXPECT_EQ(shrunk[0], "z");
    EXPECT_EQ(block[0], "a");
    EXPECT_EQ(block[1], "b");
    ArrayNew<std::string> copy(kept);
    copy[0] = "w";
    EXPECT_EQ(block[0], "a");
}

namespace {

// Blocks from the general allocator, each noted with its size until it comes back with the same
// size; elements counted alive, one of them made to fail on the way when asked.
struct NotedBlocks {
    static std::map<void*, size_t>& out()
    {
        static std::map<void*, size_t> blocks;
        return blocks;
    }
    static void* allocate(size_t bytes)
    {
        void* p = ::operator new(bytes);
        out()[p] = bytes;
        return p;
    }
    static void release(void* p, size_t bytes)
    {
        ASSERT_EQ(out().count(p), 1u);
        EXPECT_EQ(out()[p], bytes);
        out().erase(p);
        ::operator delete(p);
    }
};

struct Alive {
    static int count;
    std::string text;
    Alive() { ++count; }
    explicit Alive(const std::string& t) : text(t)
    {
        if (t == "fail")
            throw std::runtime_error("refused");
        ++count;
    }
    Alive(const Alive& other) : text(other.text) { ++count; }
    Alive(Alive&& other) noexcept : text(std::move(other.text)) { ++count; }
    Alive& operator=(const Alive&) = default;
    Alive& operator=(Alive&&) = default;
    ~Alive() { --count; }
};
int Alive::count = 0;

}  // namespace

TEST(ArrayNew, BlocksGoBackWithTheirSizeAndEveryElementMadeIsDestroyedOnce)
{
    {
        ArrayNew<Alive, NotedBlocks> a;
        a.Build(3, [](Alive* place, int i) { new (place) Alive("b" + std::to_string(i)); });
        ASSERT_EQ(a.getLength(), 3);
        EXPECT_EQ(a.getCapacity(), 3);
        EXPECT_EQ(a[2].text, "b2");
        EXPECT_EQ(Alive::count, 3);
        for (int i = 0; i < 20; ++i)
            a.Append(a[i % 3]);  // grows, moving the elements it keeps
        EXPECT_EQ(a[22].text, "b1");
        a.Resize(5, false, true);
        EXPECT_EQ(Alive::count, 5);
        ArrayNew<Alive, NotedBlocks> copy(a);
        EXPECT_EQ(copy[4].text, "b1");
        a.Build(0, [](Alive*, int) {});
        EXPECT_EQ(a.getData(), nullptr);
        EXPECT_EQ(Alive::count, 5);

        // A failing element leaves the array empty, the elements before it destroyed and the
        // block given back; the array stays usable.
        a.Build(2, [](Alive* place, int i) { new (place) Alive(std::to_string(i)); });
        EXPECT_THROW(a.Build(4,
                             [](Alive* place, int i) {
                                 new (place) Alive(i == 2 ? "fail" : std::to_string(i));
                             }),
                     std::runtime_error);
        EXPECT_EQ(a.getLength(), 0);
        EXPECT_EQ(a.getData(), nullptr);
        EXPECT_EQ(Alive::count, 5);
        EXPECT_EQ(NotedBlocks::out().size(), 1u);  // the copy's
        a.Append(Alive("again"));
        EXPECT_EQ(a[0].text, "again");
    }
    EXPECT_EQ(Alive::count, 0);
    EXPECT_TRUE(NotedBlocks::out().empty());
}

// A counted node that records its destruction.
struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) { }
    int AddRef() { return ++refs; }
    int Release()
    {
        if (--refs == 0) {
            ++*deaths;
            delete this;
            return 0;
        }
        return refs;
    }
    int refs = 0;
    int* deaths;
};

TEST(ArrayNode, AppendGrowthIsWidened)
{
    int deaths = 0;
    Counted* n = new Counted(&deaths);
    n->AddRef();
    {
        ArrayNode<Counted*> a;
        std::vector<int> caps;
        for (int i = 0; i < 500; ++i) {
            a.Append(i % 2 ? n : nullptr);
            if (caps.empty() || caps.back() != a.getCapacity())
                caps.push_back(a.getCapacity());
        }
        EXPECT_EQ(caps, (std::vector<int> {4, 16, 48, 144, 272, 400, 528}));
        EXPECT_EQ(n->refs, 251);
        EXPECT_EQ(a[0], nullptr);
        EXPECT_EQ(a[1], n);
    }
    EXPECT_EQ(n->refs, 1);
    n->Release();
    EXPECT_EQ(deaths, 1);
}

TEST(ArrayNode, ResizeReleasesAndNullsSlots)
{
    int deaths = 0;
    Counted* kept = new Counted(&deaths);
    kept->AddRef();
    ArrayNode<Counted*> a;
    a.Append(kept);
    a.Append(new Counted(&deaths));
    a.Append(new Counted(&deaths));
    EXPECT_EQ(a.getCapacity(), 4);

    a.Resize(1, false, false);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(a.getCapacity(), 4);
    a.Resize(3, false, false);
    EXPECT_EQ(a[1], nullptr);
    EXPECT_EQ(a[2], nullptr);

    a.Resize(1030, false, false);
    EXPECT_EQ(a.getCapacity(), 2048);
    a.Resize(10, false, true);
    EXPECT_EQ(a.getCapacity(), 10);

    a.Resize(0, false, false);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(kept->refs, 1);
    EXPECT_EQ(deaths, 2);

    // A node held by nobody else goes with the array.
    a.Append(new Counted(&deaths));
    a.Resize(0, false, false);
    EXPECT_EQ(deaths, 3);
    kept->Release();
}

TEST(ArrayNode, AnExactTrimOfTheFirstBlockKeepsItAndGrowsAgainWithNullSlots)
{
    int deaths = 0;
    ArrayNode<Counted*> a;
    a.Resize(3, false, false);  // the first step: room for 4
    a.Set(0, new Counted(&deaths));
    a.Set(2, new Counted(&deaths));
    a.Resize(1, false, true);  // as a list read to its "]" is trimmed
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.getCapacity(), 1);
    EXPECT_EQ(a.getLength(), 1);
    a.Resize(9, false, false);
    EXPECT_EQ(a.getCapacity(), 16);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(a[i], nullptr) << i;
    a.Resize(2, false, true);
    a.Set(1, new Counted(&deaths));
    a.Resize(1, false, true);
    EXPECT_EQ(deaths, 2);
    a.Resize(0, false, false);
    EXPECT_EQ(deaths, 3);
}

// An exact count at or below the room but not below the count keeps every node: the first
// block keeps its storage, a larger block is cut to the count.
TEST(ArrayNode, AnExactResizeWithinTheRoomKeepsTheNodes)
{
    int deaths = 0;
    Counted* n = new Counted(&deaths);
    n->AddRef();
    const struct {
        int grown, held, exact, capacity;
    } cases[] = {
        {3, 1, 3, 3},     // the first block, grown within its room
        {3, 2, 2, 2},     // the first block, trimmed to its count
        {4, 1, 4, 4},     // the first block's whole room
        {12, 2, 9, 9},    // a larger block, cut between its count and its room
        {12, 3, 16, 16},  // a larger block's whole room
    };
    for (const auto& c : cases) {
        ArrayNode<Counted*> a;
        a.Resize(c.grown, false, false);
        for (int i = 0; i < c.held; ++i)
            a.Set(i, n);
        a.Resize(c.held, false, false);
        a.Resize(c.exact, false, true);
        EXPECT_EQ(a.getLength(), c.exact) << c.grown << " " << c.exact;
        EXPECT_EQ(a.getCapacity(), c.capacity) << c.grown << " " << c.exact;
        for (int i = 0; i < c.exact; ++i)
            EXPECT_EQ(a[i], i < c.held ? n : nullptr) << c.grown << " " << i;
        EXPECT_EQ(n->refs, 1 + c.held);
    }
    EXPECT_EQ(n->refs, 1);
    n->Release();
    EXPECT_EQ(deaths, 1);
}

TEST(ArrayNode, SetAndCopyCountReferences)
{
    int deaths = 0;
    Counted* x = new Counted(&deaths);
    ArrayNode<Counted*> a;
    a.Append(x);
    a.Set(0, x);  // same node: must survive the swap
    EXPECT_EQ(x->refs, 1);
    {
        ArrayNode<Counted*> b(a);
        EXPECT_EQ(x->refs, 2);
        b = a;
        EXPECT_EQ(x->refs, 2);
    }
    EXPECT_EQ(x->refs, 1);
    a.Set(0, nullptr);
    EXPECT_EQ(deaths, 1);
}

// A holder declared while its node type is still incomplete, as a field header holds
// ArrayNode<SnNode*> with only a declaration of SnNode.
struct LaterNode;
struct Holder {
    ArrayNode<LaterNode*> nodes;
    ~Holder();
};
struct LaterNode {
    int AddRef() { return ++refs; }
    int Release() { return --refs; }
    int refs = 0;
};
Holder::~Holder() = default;

TEST(ArrayNode, NodeTypeNeedsOnlyADeclarationWhereHeld)
{
    LaterNode node;
    {
        Holder h;
        h.nodes.Append(&node);
        EXPECT_EQ(node.refs, 1);
    }
    EXPECT_EQ(node.refs, 0);
}

}  // namespace
