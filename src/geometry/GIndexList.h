#pragma once
// GIndexList: the vertex index list a shell draws from. It is kept in 16 bits when every index
// fits, which halves its memory and lets OpenGL drivers take their short-index path (llvmpipe
// draws such lists about a tenth faster), and in 32 bits otherwise.

#include <cstdint>
#include <vector>

class GIndexList {
public:
    // Replaces the list with count indices.
    void Assign(const uint32_t* indices, int count);
    // Makes the list count 16-bit indices and answers their storage, for the caller to fill
    // (every index must fit 16 bits); exactly sized when the list had no more room before.
    uint16_t* AssignShort(int count);
    // Empties the list and gives its storage back.
    void Clear();
    // Moves the indices into fresh storage of their exact size (as Array::Relocate).
    void Relocate();

    int getCount() const { return int(isShort() ? narrow.size() : wide.size()); }
    bool isShort() const { return wide.empty(); }
    // The indices as stored: uint16_t when isShort, else uint32_t; null when empty.
    const void* getData() const;
    uint32_t operator[](int i) const { return isShort() ? narrow[i] : wide[i]; }
    std::vector<uint32_t> ToVector() const;

private:
    std::vector<uint16_t> narrow;
    std::vector<uint32_t> wide;
};
