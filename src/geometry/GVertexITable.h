#pragma once
// GVertexITable: finds equal corner tuples while a builder fills an indexed
// shell, so that equal corners share one tuple. Direct-addressed by the
// tuple's position index; a chain per position lists its tuples in the order
// they were first seen.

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

    // Number of tuples in the chain of one position (for inspection).
    int ChainLength(int bucket) const;

    int32_t bucketCount = 0;
    Array<GVertexI>& vertices;
    int32_t entryCount = 0;

private:
    struct Entry {
        int32_t index;
        int32_t next;  // into entries; -1 ends the chain
    };
    std::vector<int32_t> head;  // per bucket, first entry or -1
    std::vector<int32_t> tail;  // per bucket, last entry or -1
    std::vector<Entry> entries;
};
