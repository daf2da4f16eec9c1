#pragma once
// GVertexITable: finds equal corner tuples while a builder fills an indexed
// shell, so that equal corners share one tuple. Hashed on the whole tuple, so
// that many tuples on one position (a corner met by many faces, each with its
// own normal) cost no more to find than tuples spread over many positions.

#include "base/Array.h"
#include "geometry/GVertexI.h"

#include <cstdint>
#include <vector>

class GVertexITable {
public:
    GVertexITable(Array<GVertexI>& vertices, int bucketCount);
    ~GVertexITable();
    GVertexITable(GVertexITable const&) = delete;
    GVertexITable& operator=(GVertexITable const&) = delete;

    // The index of the tuple equal to t; without one, -1, or with insert the
    // index of t appended to the tuples. A tuple whose position lies outside
    // the buckets is never shared: it is appended (or -1 without insert).
    int Lookup(GVertexI& t, int insert);

    // Number of tuples shared on one position (for inspection).
    int ChainLength(int bucket) const;

    int32_t bucketCount = 0;  // the positions whose tuples are shared
    Array<GVertexI>& vertices;
    int32_t entryCount = 0;

private:
    struct Entry {
        int32_t index;
        int32_t next;  // into entries; -1 ends the chain
    };
    void Grow();

    std::vector<int32_t> perPosition;  // tuples per position
    std::vector<int32_t> head;         // per hash slot, first entry or -1; a power of two long
    std::vector<Entry> entries;
};
