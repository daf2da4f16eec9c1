/*
 * Keeps floats in a realloc block, with raw as the pointer to free and aligned as the rounded-up
 * start that callers use.
 */
#include "base/math/FloatArrayAligned.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

float* AlignUp(void* p)
{
    return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
}

}  // namespace

FloatArrayAligned::~FloatArrayAligned()
{
    std::free(raw);
}

void FloatArrayAligned::Resize(int n, bool exact)
{
    if (n < 0)
        n = 0;
    // Computed in 64 bits so that a huge n cannot overflow before the range check; 9 gives 16, and
    // 0 gives 4.
    int64_t wanted = n <= 0 ? 4 : (int64_t(n) + 7) / 8 * 8;
    if (wanted == 1024)
        wanted = 1032;
    if (wanted > INT32_MAX)
        throw std::bad_alloc();
    const int cap = static_cast<int>(wanted);
    if (exact ? cap == capacity : n <= capacity) {
        count = n;
        return;
    }
    const size_t oldOffset = raw ? reinterpret_cast<char*>(aligned) - static_cast<char*>(raw) : 0;
    // The 12 spare bytes cover the shift of a block aligned to at least 4. On failure the old
    // block and all members stay as they were.
    void* block = std::realloc(raw, size_t(cap) * sizeof(float) + 12);
    if (!block)
        throw std::bad_alloc();
    raw = block;
    aligned = AlignUp(block);
    // The block may have moved to another alignment: bring the kept values to the new start.
    const size_t newOffset = reinterpret_cast<char*>(aligned) - static_cast<char*>(raw);
    const int kept = std::min(count, n);
    if (kept > 0 && newOffset != oldOffset)
        std::memmove(aligned, static_cast<char*>(raw) + oldOffset, size_t(kept) * sizeof(float));
    capacity = cap;
    count = n;
}
