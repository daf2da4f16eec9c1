#pragma once
// Memory mapped apart from the general heap, at an alignment, for stores that carve their own
// blocks and find a block's region by its address.

#include <cstddef>

// bytes of fresh zeroed memory starting at a multiple of alignment (a power of two, a multiple
// of the page size), or null when the system has none.
void* MapAligned(std::size_t bytes, std::size_t alignment);
// Gives back what MapAligned answered, of the same size.
void UnmapAligned(void* place, std::size_t bytes);
