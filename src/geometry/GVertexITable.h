#pragma once
// GVertexITable: finds equal corner tuples while a builder fills an indexed
// shell, so that equal corners share one tuple. Direct-addressed by the
// tuple's position index; a chain per position lists its first tuples in the
// order they were first seen, and tuples past a short chain go to a table
// hashed on the whole tuple, so that a position met by many faces, each with
// its own normal, costs no more than any other.

#include "base/Array.h"
#include "geometry/GVertexI.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

class GVertexITable {
public:
    // expected: the lookups to come (a shell's corners), room for which is taken at once.
    GVertexITable(Array<GVertexI>& vertices, int bucketCount, int expected = 0);
    ~GVertexITable();
    GVertexITable(GVertexITable const&) = delete;
    GVertexITable& operator=(GVertexITable const&) = delete;

    // The index of the tuple equal to t; without one, -1, or with insert the
    // index of t appended to the tuples. A tuple whose position lies outside
    // the buckets is never shared: it is appended (or -1 without insert).
    int Lookup(GVertexI& t, int insert);

    // Number of tuples shared on one position (for inspection).
    int ChainLength(int bucket) const;

    // Tuples of one position kept in its chain; the rest are hashed.
    static constexpr int maxChain = 8;

    // Tuples compared by every table so far, added as each table goes: what a build costs, for
    // tests to count. A lookup compares at most maxChain + 1.
    static std::atomic<int64_t> comparedTotal;

    int32_t bucketCount = 0;
    Array<GVertexI>& vertices;
    int32_t entryCount = 0;

private:
    int64_t compared = 0;
    struct Entry {
        int32_t index;
        int32_t next;  // into entries; -1 ends the chain
    };
    struct Key {
        int32_t vertex, normal, color, texCoord;
        bool operator==(Key const& o) const
        {
            return vertex == o.vertex && normal == o.normal && color == o.color &&
                texCoord == o.texCoord;
        }
    };
    struct KeyHash {
        size_t operator()(Key const& k) const;
    };
    std::vector<int32_t> head;  // per bucket, first entry or -1
    std::vector<int32_t> tail;  // per bucket, last entry or -1
    std::vector<Entry> entries;
    std::unordered_map<Key, int32_t, KeyHash> overflow;  // tuples past full chains
};
