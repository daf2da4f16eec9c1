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
#include "scenegraph/SnNodePool.h"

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

TEST(SnNodePool, NodesReadOnOneThreadAreFreedOnAnother)
{
    // Rounds of two readers at once, the worlds of each round freed on this thread while the
    // next round reads into the slots they leave.
    const int n = 600;
    const std::string text = smallNodes(n);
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
            ASSERT_TRUE(holdsSmallNodes(*w, n)) << "round " << round << "\n" << w->reporter.all();
        previous = std::move(worlds);
    }
    // A reader's slots given back by a thread that has ended serve the next.
    std::thread([&previous] { previous.clear(); }).join();
    RWorld again(text.c_str());
    EXPECT_TRUE(holdsSmallNodes(again, n));
}
