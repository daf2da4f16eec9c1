#include "geometry/GSettledArrays.h"

#include "base/AlignedMapping.h"
#include "geometry/GShell.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer sees the blocks as it sees the general allocator's: room past a block's end,
// a freed block and a region's room not carved yet are poisoned.
constexpr std::size_t kRedzone = 16;
void poison(void const* p, std::size_t n)
{
    ASAN_POISON_MEMORY_REGION(p, n);
}
void unpoison(void const* p, std::size_t n)
{
    ASAN_UNPOISON_MEMORY_REGION(p, n);
}
#else
constexpr std::size_t kRedzone = 0;
void poison(void const*, std::size_t) { }
void unpoison(void const*, std::size_t) { }
#endif

// A block's header, just before the bytes Take answers.
struct BlockHead {
    GShell* owner;   // null once freed
    uint32_t bytes;  // the block's span, header included, a multiple of align
    uint32_t unused;
};
static_assert(sizeof(BlockHead) % GSettledArrays::align == 0, "blocks stay aligned");

// The head of a region, at the start of its mapping; the mapping is aligned to regionBytes, so a
// block finds its region by its address.
struct Region {
    std::size_t mapped;  // bytes mapped (regionBytes, or more for a block larger than that)
    std::size_t used;    // bytes carved, this head included
    std::size_t live;    // bytes of live blocks, headers included
    bool sparse;         // listed to be emptied
};
constexpr std::size_t kHeadBytes =
    (sizeof(Region) + GSettledArrays::align - 1) / GSettledArrays::align * GSettledArrays::align;

struct Store {
    std::mutex lock;
    Region* newest = nullptr;
    std::vector<Region*> sparse;
    std::size_t regions = 0;
    std::size_t live = 0;
};

Store& store()
{
    static Store* s = new Store;  // outlives every shell, however late it is freed
    return *s;
}

std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

// Maps bytes (a multiple of regionBytes) at an address aligned to regionBytes.
Region* mapRegion(Store& s, std::size_t bytes)
{
    void* p = MapAligned(bytes, GSettledArrays::regionBytes);
    if (!p)
        throw std::bad_alloc();
#if defined(MADV_POPULATE_WRITE)
    // Blocks are carved in order and written at once: the pages are all taken in one call
    // rather than in a fault each.
    madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
    Region* r = static_cast<Region*>(p);
    *r = Region {bytes, kHeadBytes, 0, false};
    poison(reinterpret_cast<char*>(r) + kHeadBytes, bytes - kHeadBytes);
    ++s.regions;
    return r;
}

Region* regionOf(const BlockHead* head)
{
    return reinterpret_cast<Region*>(reinterpret_cast<uintptr_t>(head) &
                                     ~uintptr_t(GSettledArrays::regionBytes - 1));
}

void unmapRegion(Store& s, Region* r)
{
    if (r->sparse)
        s.sparse.erase(std::find(s.sparse.begin(), s.sparse.end(), r));
    if (s.newest == r)
        s.newest = nullptr;
    const std::size_t mapped = r->mapped;
    unpoison(r, mapped);  // whatever is mapped here next starts clean
    UnmapAligned(r, mapped);
    --s.regions;
}

// Gives back the whole pages past the carved part of a region that takes no more blocks.
void releaseTail(Region* r)
{
#if defined(MADV_POPULATE_WRITE)
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    char* base = reinterpret_cast<char*>(r);
    char* from = base + roundUp(r->used, page);
    if (from < base + r->mapped)
        madvise(from, std::size_t(base + r->mapped - from), MADV_DONTNEED);
#else
    (void)r;
#endif
}

// A block carved from the newest region, or from a new one; the store is locked.
BlockHead* carve(Store& s, GShell* owner, std::size_t span)
{
    if (span > GSettledArrays::regionBytes - kHeadBytes) {
        Region* own = mapRegion(s, roundUp(span + kHeadBytes, GSettledArrays::regionBytes));
        own->used = own->mapped;
        own->live = span;
        BlockHead* head = reinterpret_cast<BlockHead*>(reinterpret_cast<char*>(own) + kHeadBytes);
        unpoison(head, span - kRedzone);
        *head = BlockHead {owner, uint32_t(span), 0};
        return head;
    }
    Region* r = s.newest;
    if (!r || r->mapped - r->used < span) {
        // The tail no block will take goes back: its pages were only taken ahead.
        if (r)
            releaseTail(r);
        // The region left behind is emptied once its blocks are mostly freed.
        if (r && r->live * 2 < r->used && !r->sparse) {
            r->sparse = true;
            s.sparse.push_back(r);
        }
        r = s.newest = mapRegion(s, GSettledArrays::regionBytes);
    }
    BlockHead* head = reinterpret_cast<BlockHead*>(reinterpret_cast<char*>(r) + r->used);
    unpoison(head, span - kRedzone);
    *head = BlockHead {owner, uint32_t(span), 0};
    r->used += span;
    r->live += span;
    return head;
}

// Moves the live blocks of a sparse region into the newest and unmaps it; the store is locked.
void empty(Store& s, Region* r)
{
    char* at = reinterpret_cast<char*>(r) + kHeadBytes;
    char* end = reinterpret_cast<char*>(r) + r->used;
    while (at < end && r->live) {
        BlockHead* head = reinterpret_cast<BlockHead*>(at);
        at += head->bytes;
        if (!head->owner)
            continue;
        BlockHead* moved = carve(s, head->owner, head->bytes);
        char* from = reinterpret_cast<char*>(head + 1);
        char* to = reinterpret_cast<char*>(moved + 1);
        const std::size_t bytes = head->bytes - sizeof(BlockHead) - kRedzone;
        std::memcpy(to, from, bytes);
        head->owner->MoveSettledArrays(from, to, bytes);
        r->live -= head->bytes;
        head->owner = nullptr;
    }
    unmapRegion(s, r);
}

}  // namespace

char* GSettledArrays::Take(GShell* owner, std::size_t bytes)
{
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    while (!s.sparse.empty())
        empty(s, s.sparse.back());
    BlockHead* head = carve(s, owner, sizeof(BlockHead) + roundUp(bytes, align) + kRedzone);
    s.live += head->bytes;
    return reinterpret_cast<char*>(head + 1);
}

void GSettledArrays::Give(char* block)
{
    if (!block)
        return;
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    BlockHead* head = reinterpret_cast<BlockHead*>(block) - 1;
    Region* r = regionOf(head);
    head->owner = nullptr;
    poison(block, head->bytes - sizeof(BlockHead) - kRedzone);
    r->live -= head->bytes;
    s.live -= head->bytes;
    if (r->live == 0) {
        if (r == s.newest) {
            r->used = kHeadBytes;  // kept for the next blocks
            poison(reinterpret_cast<char*>(r) + kHeadBytes, r->mapped - kHeadBytes);
        } else {
            unmapRegion(s, r);
        }
    } else if (r != s.newest && !r->sparse && r->live * 2 < r->used) {
        r->sparse = true;
        s.sparse.push_back(r);
    }
}

bool GSettledArrays::Holds(char const* block, void const* p)
{
    if (!block || !p)
        return false;
    BlockHead const* head = reinterpret_cast<BlockHead const*>(block) - 1;
    char const* at = static_cast<char const*>(p);
    return at >= block && at < block + (head->bytes - sizeof(BlockHead) - kRedzone);
}

std::size_t GSettledArrays::RegionCount()
{
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.regions;
}

std::size_t GSettledArrays::LiveBytes()
{
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.live;
}
