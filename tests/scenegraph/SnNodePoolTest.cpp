// The node pool: reading nodes calls the general allocator once per chunk of slots, not once
// per node, and nodes read on one thread are freed on another and their slots used again.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ReadTestNodes.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodePool.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnSFNumber.h"

#if !defined(__SANITIZE_ADDRESS__)
// Counts the calls of the general allocator (AddressSanitizer keeps its own).
namespace {
std::atomic<long> generalAllocations {0};
}

void* operator new(std::size_t size)
{
    generalAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

// count nodes of three classes, the Transforms numbered by their translation.
std::string smallNodes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        switch (i % 3) {
        case 0:
            text += "Group { }\n";
            break;
        case 1:
            text += "Transform { translation " + std::to_string(i) + " 0 0 }\n";
            break;
        default:
            text += "Pair { }\n";
        }
    return text;
}

// Whether the world holds smallNodes(count) as read.
bool holdsSmallNodes(const RWorld& w, int count)
{
    if (!w.ok || w.root.getNum() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        SnNode* n = w.top(i);
        const TypeInfo& type = i % 3 == 0 ? RGroup::info
            : i % 3 == 1                  ? RTransform::info
                                          : RPair::info;
        if (!n || !n->IsA(type) || n->getRefCount() != 1)
            return false;
        if (i % 3 == 1 && static_cast<RTransform*>(n)->translation.getValue()[0] != (float)i)
            return false;
    }
    return true;
}

// A PROTO and count instances of it, each with its field numbered; every other instance leaves
// the field at its default, so that instances of both sizes (with and without a value read) mix.
std::string protoInstances(int count)
{
    std::string text = "PROTO Box [ field SFFloat size -1 field SFFloat weight 0 ] { Group { } }\n";
    for (int i = 0; i < count; ++i)
        text += "Box { size " + std::to_string(i) + " }\nPair { }\n";
    return text;
}

// Whether the world holds protoInstances(count) as read.
bool holdsProtoInstances(const RWorld& w, int count)
{
    if (!w.ok || w.root.getNum() != 2 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        auto* n = static_cast<SnProtoInstance*>(w.top(2 * i));
        if (!n || !n->IsA(SnProtoInstance::info) || n->getRefCount() != 1 || n->getNumFields() != 2)
            return false;
        auto* size = dynamic_cast<SnSFFloat*>(n->getField("size"));
        auto* weight = dynamic_cast<SnSFFloat*>(n->getField("weight"));
        if (!size || size->getValue() != (float)i || !weight || weight->getValue() != 0.0f)
            return false;
        if (!w.top(2 * i + 1) || !w.top(2 * i + 1)->IsA(RPair::info))
            return false;
    }
    return true;
}

#if !defined(__SANITIZE_ADDRESS__)
long allocationsToRead(const std::string& text)
{
    const long before = generalAllocations.load();
    RWorld w(text.c_str());
    EXPECT_TRUE(w.ok) << w.reporter.all();
    return generalAllocations.load() - before;
}
#endif

}  // namespace

TEST(SnNodePool, ReadingNodesCallsTheGeneralAllocatorPerChunkNotPerNode)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "nodes come from the general allocator under AddressSanitizer";
#else
    ASSERT_TRUE(SnNodePool::pooled());
    allocationsToRead(smallNodes(30));  // the classes' field tables
    const int n = 3000;
    const long once = allocationsToRead(smallNodes(n));
    const long twice = allocationsToRead(smallNodes(2 * n));
    // n more nodes take about n / slotsPerChunk chunks; one allocation a node would be n.
    EXPECT_LT(twice - once, n / 8) << once << " and " << twice << " allocations";
#endif
}

TEST(SnNodePool, ReadingProtoInstancesCallsTheGeneralAllocatorPerChunkNotPerInstance)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "nodes come from the general allocator under AddressSanitizer";
#else
    allocationsToRead(protoInstances(30));
    const int n = 2000;
    const long once = allocationsToRead(protoInstances(n));
    const long twice = allocationsToRead(protoInstances(2 * n));
    EXPECT_LT(twice - once, n / 8) << once << " and " << twice << " allocations";
#endif
}

TEST(SnNodePool, ReadingStringListsCallsTheGeneralAllocatorPerChunkNotPerList)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "string lists come from the general allocator under AddressSanitizer";
#else
    // Each instance holds a list of two short strings, as a world's labels and tags are.
    auto lists = [](int count) {
        std::string text = "PROTO Tagged [ field MFString tags [] ] { Group { } }\n";
        for (int i = 0; i < count; ++i)
            text += "Tagged { tags [ \"t" + std::to_string(i % 10) + "\" \"second\" ] }\n";
        return text;
    };
    allocationsToRead(lists(30));
    const int n = 2000;
    const long once = allocationsToRead(lists(n));
    const long twice = allocationsToRead(lists(2 * n));
    EXPECT_LT(twice - once, n / 8) << once << " and " << twice << " allocations";
    RWorld w(lists(3).c_str());
    ASSERT_TRUE(w.ok) << w.reporter.all();
    auto* tags =
        dynamic_cast<SnMFString*>(static_cast<SnProtoInstance*>(w.top(2))->getField("tags"));
    ASSERT_TRUE(tags && tags->getNum() == 2);
    EXPECT_STREQ((*tags)[0], "t2");
    EXPECT_STREQ((*tags)[1], "second");
#endif
}

// Rounds of two readers at once, the worlds of each round freed on this thread while the next
// round reads into the slots they leave; then a reader's slots given back by a thread that has
// ended serve the next. holds checks each world read.
template <class Holds> void ReadOnTwoThreadsFreeOnAnother(const std::string& text, Holds holds)
{
    std::vector<std::unique_ptr<RWorld>> previous;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<RWorld>> worlds(2);
        std::vector<std::thread> readers;
        for (auto& w : worlds)
            readers.emplace_back([&w, &text] { w = std::make_unique<RWorld>(text.c_str()); });
        previous.clear();
        for (std::thread& t : readers)
            t.join();
        for (const auto& w : worlds)
            ASSERT_TRUE(holds(*w)) << "round " << round << "\n" << w->reporter.all();
        previous = std::move(worlds);
    }
    std::thread([&previous] { previous.clear(); }).join();
    RWorld again(text.c_str());
    EXPECT_TRUE(holds(again));
}

TEST(SnNodePool, NodesReadOnOneThreadAreFreedOnAnother)
{
    const int n = 600;
    ReadOnTwoThreadsFreeOnAnother(smallNodes(n),
                                  [n](const RWorld& w) { return holdsSmallNodes(w, n); });
}

TEST(SnNodePool, ProtoInstancesReadOnOneThreadAreFreedOnAnother)
{
    // An instance is larger than its class: given back by another size than it took, its slot
    // would join another class's list, and a larger node made in it would overlap the next slot.
    const int n = 300;
    ReadOnTwoThreadsFreeOnAnother(protoInstances(n),
                                  [n](const RWorld& w) { return holdsProtoInstances(w, n); });
}
