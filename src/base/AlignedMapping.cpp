/*
 * Maps more than asked with mmap and trims both ends, so exactly the aligned bytes stay mapped and
 * UnmapAligned needs only the place and that size.
 */
#include "base/AlignedMapping.h"

#include <cstdint>

#include <sys/mman.h>

void* MapAligned(std::size_t bytes, std::size_t alignment)
{
    // alignment more than asked, so that an aligned span lies inside; the rest is unmapped.
    const std::size_t span = bytes + alignment;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    // Rounds start up: with alignment 0x10000, 0x12345000 becomes 0x12350000, while an aligned
    // start stays.
    const uintptr_t aligned = (start + alignment - 1) & ~uintptr_t(alignment - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (const std::size_t tail = start + span - (aligned + bytes))
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}

void UnmapAligned(void* place, std::size_t bytes)
{
    if (place)
        munmap(place, bytes);
}
