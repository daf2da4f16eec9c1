/*
 * Stores vertex indices at 16 or 32 bits and keeps track of who owns the block. Assign picks the
 * width and gets storage from Room, while AssignShortAt and Borrow point the list at a caller's
 * block, which is never freed here. Relocate brings the indices back into storage of the list's
 * own.
 */
#include "geometry/GIndexList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void* GIndexList::Room(int n, bool isWide)
{
    // The width in use keeps its storage, so a list rebuilt every frame is not reallocated.
    if (borrowed || isWide != wide || capacity < n) {
        // Allocated before Clear, so a failure leaves the old list whole; Clear also resets the
        // width, which is why the fields are set after it.
        void* fresh = std::malloc(size_t(n) * (isWide ? 4 : 2));
        if (!fresh)
            throw std::bad_alloc();
        Clear();
        data = fresh;
        capacity = n;
        wide = isWide;
    }
    count = n;
    return data;
}

void GIndexList::Assign(const uint32_t* indices, int n)
{
    if (!indices || n <= 0) {
        Clear();
        return;
    }
    // One large index widens the whole list: 65535 still fits 16 bits, 65536 does not.
    if (*std::max_element(indices, indices + n) <= UINT16_MAX) {
        uint16_t* out = static_cast<uint16_t*>(Room(n, false));
        std::copy(indices, indices + n, out);
    } else {
        std::memcpy(Room(n, true), indices, sizeof(uint32_t) * size_t(n));
    }
}

uint16_t* GIndexList::AssignShort(int n)
{
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    return static_cast<uint16_t*>(Room(n, false));
}

uint16_t* GIndexList::AssignShortAt(void* block, int n)
{
    Clear();
    if (n <= 0 || !block)
        return nullptr;
    // Clear has already reset wide, so the block is read as 16-bit indices.
    data = block;
    count = capacity = n;
    borrowed = true;
    return static_cast<uint16_t*>(data);
}

void GIndexList::Relocate()
{
    if (count == 0)
        return;
    void* fresh = std::malloc(ByteCount());
    if (!fresh)
        throw std::bad_alloc();
    std::memcpy(fresh, data, ByteCount());
    if (!borrowed)
        std::free(data);
    data = fresh;
    capacity = count;
    borrowed = false;
}

void GIndexList::Borrow(void* block)
{
    if (count == 0 || !block)
        return;
    // The width stays as it was, so the block must hold the indices in their present form.
    if (!borrowed)
        std::free(data);
    data = block;
    capacity = count;
    borrowed = true;
}

void GIndexList::Clear()
{
    if (!borrowed)
        std::free(data);
    data = nullptr;
    count = capacity = 0;
    wide = borrowed = false;
}

std::vector<uint32_t> GIndexList::ToVector() const
{
    std::vector<uint32_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = (*this)[i];
    return out;
}
