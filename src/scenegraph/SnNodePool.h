#pragma once
// SnNodePool: the storage of nodes.
//
// A world is read as tens of thousands of nodes of a few hundred bytes each. Their storage is
// carved from chunks of slots of one size class and reused once a node is freed, so a node costs
// no call of the general allocator. Each thread takes and gives back slots from lists of its own,
// without a lock. A node may be freed on another thread than the one that made it (a loader
// reads, the GUI thread frees): its slot joins the freeing thread's list, and a list grown past a
// bound hands a batch of slots to a store all threads share, as does a thread that ends. Chunks
// are carved from regions of one huge page, so that reading a large world faults its nodes in a
// region at a time, and are kept for the program's life; their slots serve later worlds.
//
// Under AddressSanitizer nodes come from the general allocator, so that it sees every misuse of
// a freed node and every node left unfreed.

#include <cstddef>

class SnNodePool {
public:
    // Storage of size bytes, aligned to the grain (a node class aligns to no more, which its
    // type record checks); larger than the largest size class, from the general allocator.
    static void* allocate(std::size_t size);
    // Takes back storage that allocate answered for the same size, on any thread.
    static void release(void* place, std::size_t size);

    enum : std::size_t {
        grain = 8,           // size classes are multiples of it
        largest = 1024,      // the largest size class
        slotsPerChunk = 64,  // slots carved from one allocation
        batch = 64,          // slots moved between a thread's list and the shared store at once
    };

    // Whether nodes come from the pool in this build.
    static bool pooled();
};
