#include "scenegraph/SnNodePool.h"

#include "base/AlignedMapping.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define SN_NODE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SN_NODE_POOL_OFF 1
#endif
#endif

#ifndef SN_NODE_POOL_OFF
namespace {

constexpr std::size_t poolClasses = SnNodePool::largest / SnNodePool::grain;

struct PoolSlot {
    PoolSlot* next;
};

// A thread's slots of one size class: a list of freed slots, then what is left of its newest
// chunk.
struct PoolBin {
    PoolSlot* free;
    std::size_t count;
    char* carve;
    char* end;
};

// Trivially destructible, so it stays usable until the thread is gone, after the destructors of
// the thread's objects have run (which may free nodes).
struct PoolThread {
    PoolBin bins[poolClasses];
    bool entered;  // its flusher is registered for the thread's end
    bool ended;    // the flusher has run: the shared store serves the thread
};
thread_local PoolThread poolThread;

// Chunks are linked through a header of one grain, so that they stay reachable.
struct PoolChunk {
    PoolChunk* previous;
};
static_assert(sizeof(PoolChunk) <= SnNodePool::grain, "the chunk header takes one grain");

struct PoolShared {
    std::mutex lock;
    PoolSlot* free[poolClasses] = {};
    PoolChunk* chunks = nullptr;
    char* region = nullptr;  // the uncarved rest of the newest region
    char* regionEnd = nullptr;
};

// Chunks are carved from regions of one huge page, mapped at its alignment: a large world then
// faults its nodes in once per region instead of once per small page.
constexpr std::size_t poolRegionBytes = std::size_t(2) << 20;
static_assert(SnNodePool::grain + SnNodePool::slotsPerChunk * SnNodePool::largest <=
                  poolRegionBytes,
              "a chunk fits a region");

// bytes of a new chunk, from the shared region (under the lock).
char* poolChunkMemory(PoolShared& shared, std::size_t bytes)
{
    if (shared.regionEnd - shared.region < (std::ptrdiff_t)bytes) {
        char* start = static_cast<char*>(MapAligned(poolRegionBytes, poolRegionBytes));
        if (!start)
            return static_cast<char*>(::operator new(bytes));
        char* end = start + poolRegionBytes;
#ifdef MADV_HUGEPAGE
        madvise(start, poolRegionBytes, MADV_HUGEPAGE);  // a hint: small pages serve as well
#endif
        // The rest of the previous region too small for a chunk stays unused.
        shared.region = start;
        shared.regionEnd = end;
    }
    char* memory = shared.region;
    shared.region += bytes;
    return memory;
}

PoolShared& poolShared()
{
    // Never destroyed: nodes may be freed by other units' destructors at exit.
    static PoolShared* shared = new PoolShared;
    return *shared;
}

constexpr std::size_t poolClassOf(std::size_t size)
{
    return (std::max(size, sizeof(PoolSlot)) + SnNodePool::grain - 1) / SnNodePool::grain - 1;
}

constexpr std::size_t poolSlotBytes(std::size_t c)
{
    return (c + 1) * SnNodePool::grain;
}

// Puts the slots linked from first to last on the shared list of class c (under its lock).
void poolGiveBack(PoolShared& shared, std::size_t c, PoolSlot* first, PoolSlot* last)
{
    last->next = shared.free[c];
    shared.free[c] = first;
}

// At the thread's end its slots, the uncarved rest of its chunks included, go to the shared store.
struct PoolFlusher {
    PoolFlusher() { poolThread.entered = true; }
    ~PoolFlusher()
    {
        PoolShared& shared = poolShared();
        std::lock_guard<std::mutex> hold(shared.lock);
        for (std::size_t c = 0; c < poolClasses; ++c) {
            PoolBin& bin = poolThread.bins[c];
            for (; bin.carve && bin.end - bin.carve >= (std::ptrdiff_t)poolSlotBytes(c);
                 bin.carve += poolSlotBytes(c)) {
                auto* s = reinterpret_cast<PoolSlot*>(bin.carve);
                poolGiveBack(shared, c, s, s);
            }
            if (bin.free) {
                PoolSlot* last = bin.free;
                while (last->next)
                    last = last->next;
                poolGiveBack(shared, c, bin.free, last);
            }
            bin = PoolBin {};
        }
        poolThread.ended = true;
    }
};

void poolEnterThread()
{
    static thread_local PoolFlusher flusher;
}

// A thread's list of class c is empty and its chunk used up: a batch from the shared store, or
// a new chunk. Answers a slot. Kept out of line, so that the common case stays short.
__attribute__((noinline)) void* poolRefill(std::size_t c)
{
    if (!poolThread.entered)
        poolEnterThread();
    PoolShared& shared = poolShared();
    PoolBin& bin = poolThread.bins[c];
    std::lock_guard<std::mutex> hold(shared.lock);
    if (PoolSlot* first = shared.free[c]) {
        if (poolThread.ended) {
            shared.free[c] = first->next;
            return first;
        }
        PoolSlot* last = first;
        std::size_t n = 1;
        for (; n < SnNodePool::batch && last->next; ++n)
            last = last->next;
        shared.free[c] = last->next;
        last->next = nullptr;
        bin.free = first->next;
        bin.count = n - 1;
        return first;
    }
    if (poolThread.ended)
        return ::operator new(poolSlotBytes(c));  // a slot of its own, given back as any other
    const std::size_t chunkBytes = SnNodePool::grain + SnNodePool::slotsPerChunk * poolSlotBytes(c);
    char* memory = poolChunkMemory(shared, chunkBytes);
    auto* chunk = reinterpret_cast<PoolChunk*>(memory);
    chunk->previous = shared.chunks;
    shared.chunks = chunk;
    // The rest of a previous chunk too small for a slot stays unused.
    bin.carve = memory + SnNodePool::grain + poolSlotBytes(c);
    bin.end = memory + chunkBytes;
    return memory + SnNodePool::grain;
}

// A thread's list of class c has grown past two batches: one batch goes to the shared store.
__attribute__((noinline)) void poolSpill(std::size_t c)
{
    PoolBin& bin = poolThread.bins[c];
    PoolSlot* first = bin.free;
    PoolSlot* last = first;
    for (std::size_t n = 1; n < SnNodePool::batch; ++n)
        last = last->next;
    bin.free = last->next;
    bin.count -= SnNodePool::batch;
    PoolShared& shared = poolShared();
    std::lock_guard<std::mutex> hold(shared.lock);
    poolGiveBack(shared, c, first, last);
}

}  // namespace
#endif

bool SnNodePool::pooled()
{
#ifdef SN_NODE_POOL_OFF
    return false;
#else
    return true;
#endif
}

void* SnNodePool::allocate(std::size_t size)
{
#ifdef SN_NODE_POOL_OFF
    return ::operator new(size);
#else
    if (size > largest)
        return ::operator new(size);
    const std::size_t c = poolClassOf(size);
    PoolBin& bin = poolThread.bins[c];
    if (PoolSlot* s = bin.free) {
        bin.free = s->next;
        --bin.count;
        return s;
    }
    if (bin.end - bin.carve >= (std::ptrdiff_t)poolSlotBytes(c)) {
        void* place = bin.carve;
        bin.carve += poolSlotBytes(c);
        return place;
    }
    return poolRefill(c);
#endif
}

void SnNodePool::release(void* place, std::size_t size)
{
#ifdef SN_NODE_POOL_OFF
    ::operator delete(place);
#else
    if (!place)
        return;
    if (size > largest) {
        ::operator delete(place);
        return;
    }
    const std::size_t c = poolClassOf(size);
    auto* s = static_cast<PoolSlot*>(place);
    if (!poolThread.entered)
        poolEnterThread();
    if (poolThread.ended) {
        PoolShared& shared = poolShared();
        std::lock_guard<std::mutex> hold(shared.lock);
        poolGiveBack(shared, c, s, s);
        return;
    }
    PoolBin& bin = poolThread.bins[c];
    s->next = bin.free;
    bin.free = s;
    if (++bin.count > 2 * batch)
        poolSpill(c);
#endif
}
