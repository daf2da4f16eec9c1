#pragma once
// GIndexList: the vertex index list a shell draws from. It is kept in 16 bits when every index
// fits, which halves its memory and lets OpenGL drivers take their short-index path (llvmpipe
// draws such lists about a tenth faster), and in 32 bits otherwise.
//
// The list may show a block someone else owns (Borrow), as Array does: it never frees that
// block, and the next Assign makes storage of its own.

#include <cstddef>
#include <cstdint>
#include <vector>

class GIndexList {
public:
    GIndexList() = default;
    ~GIndexList() { Clear(); }
    GIndexList(const GIndexList&) = delete;
    GIndexList& operator=(const GIndexList&) = delete;

    // Replaces the list with count indices.
    void Assign(const uint32_t* indices, int count);
    // Makes the list count 16-bit indices and answers their storage, for the caller to fill
    // (every index must fit 16 bits); exactly sized when the list had no more room before.
    uint16_t* AssignShort(int count);
    // As AssignShort, in room for count 16-bit indices at block, which the caller owns.
    uint16_t* AssignShortAt(void* block, int count);
    // Empties the list and gives its storage back.
    void Clear();
    // Moves the indices into fresh storage of their exact size, of the list's own.
    void Relocate();
    // The bytes the indices take (getCount() of them at their width).
    size_t ByteCount() const { return size_t(count) * (wide ? 4 : 2); }
    // Shows the same indices at block, ByteCount() bytes the caller copied there and owns.
    void Borrow(void* block);
    bool isBorrowed() const { return borrowed; }

    int getCount() const { return count; }
    bool isShort() const { return !wide; }
    // The indices as stored: uint16_t when isShort, else uint32_t; null when empty.
    const void* getData() const { return count ? data : nullptr; }
    uint32_t operator[](int i) const
    {
        return wide ? static_cast<const uint32_t*>(data)[i] : static_cast<const uint16_t*>(data)[i];
    }
    std::vector<uint32_t> ToVector() const;

private:
    // Room for count indices of the given width: the storage in use when it is the list's own,
    // of that width and large enough, else fresh storage of exactly count.
    void* Room(int count, bool wide);

    void* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;  // indices of the width in use
    bool wide = false;
    bool borrowed = false;
};
