#pragma once
// GSettledArrays: the storage of the drawing arrays of pieces once first drawn, blocks that
// last as long as their shapes.
//
// Blocks are carved in order from regions of regionBytes mapped for them alone, apart from the
// general heap, where a frame's scratch (shell builds, the driver's per-frame buffers) comes
// and goes: held there, lasting blocks would cut the heap into gaps too small for the next
// scratch, which would then take fresh memory. A region whose blocks are all freed is unmapped;
// one left less than half live is emptied by the next Take, which moves its live blocks into the
// newest region (each owner's arrays follow through GShell::MoveSettledArrays), so that freed
// blocks never hold more than about as much again as the live ones and a region. A region's
// pages are taken when it is mapped, in one call rather than a fault each, since blocks are
// written as they are carved; the tail of a region passed over goes back. Blocks are
// taken, moved and freed on the thread that draws and frees the shells. Under AddressSanitizer
// a block's overrun and its use once freed are caught as in the general allocator's blocks.

#include <cstddef>

class GShell;

class GSettledArrays {
public:
    enum : std::size_t {
        regionBytes = 1 << 20,
        align = 16,  // every block starts on it, as the general allocator aligns
    };
    // A block of bytes for owner's arrays.
    static char* Take(GShell* owner, std::size_t bytes);
    // Frees a block Take answered (null: nothing).
    static void Give(char* block);
    // Whether p lies in the block Take answered.
    static bool Holds(char const* block, void const* p);

    // What the store holds now (for tests): regions mapped, and bytes of live blocks.
    static std::size_t RegionCount();
    static std::size_t LiveBytes();
};
