/*
 * Fills a caller's tuple array so that equal tuples whose position lies inside the buckets get one
 * index. Lookup walks the position's chain, probes the hash map once that chain is full, and
 * appends only when both miss. Chains and map hold indices into the array, which the table does
 * not own; the array must outlive the table, as the destructor still trims it.
 */
#include "geometry/GVertexITable.h"

#include <cstdint>

std::atomic<int64_t> GVertexITable::comparedTotal {0};

GVertexITable::GVertexITable(Array<GVertexI>& tuples, int buckets, int expected)
    : bucketCount(buckets > 0 ? buckets : 0), vertices(tuples), head(size_t(bucketCount), -1),
      tail(size_t(bucketCount), -1)
{
    // At most one tuple and one chain entry a lookup: neither grows again while the table fills;
    // the destructor gives the tuples' unused room back.
    if (expected > 0) {
        entries.reserve(size_t(expected));
        // Summed in 64 bits, so that a large expected count cannot overflow before the INT32_MAX
        // test.
        const int64_t room = int64_t(vertices.getLength()) + expected;
        if (!vertices.isBorrowed() && room <= INT32_MAX && vertices.getCapacity() < room) {
            const int n = vertices.getLength();
            vertices.Resize(n + expected);
            vertices.Resize(n);
        }
    }
}

GVertexITable::~GVertexITable()
{
    comparedTotal.fetch_add(compared, std::memory_order_relaxed);
    // The tuples are complete: the room kept for growing goes back, as a shell keeps its tuples
    // for as long as it lives.
    if (!vertices.isBorrowed() && vertices.getCapacity() > vertices.getLength())
        vertices.Resize(vertices.getLength(), false, true);
}

namespace {

bool Same(GVertexI const& a, GVertexI const& b)
{
    return a.vertex == b.vertex && a.normal == b.normal && a.color == b.color &&
        a.texCoord == b.texCoord;
}

}  // namespace

size_t GVertexITable::KeyHash::operator()(Key const& k) const
{
    // Casting to 32 bits first keeps a negative index from sign-extending into the upper half. The
    // last fold brings the high bits down for a size_t that keeps only the low 32.
    uint64_t h = uint64_t(uint32_t(k.vertex)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29)) + uint64_t(uint32_t(k.normal)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31)) + uint64_t(uint32_t(k.color)) * 0x94D049BB133111EBull;
    h = (h ^ (h >> 30)) + uint64_t(uint32_t(k.texCoord)) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 32));
}

int GVertexITable::Lookup(GVertexI& t, int insert)
{
    const bool hashed = t.vertex >= 0 && t.vertex < bucketCount;
    int chain = 0;
    if (hashed) {
        // On a miss, chain ends as the chain's length and decides where a new tuple goes: with 8
        // entries on position 5, the ninth distinct tuple passes all 8 and lands in the map.
        for (int32_t e = head[size_t(t.vertex)]; e >= 0; e = entries[size_t(e)].next, ++chain) {
            int index = entries[size_t(e)].index;
            ++compared;
            if (index < vertices.getLength() && Same(vertices[index], t))
                return index;
        }
        if (chain >= maxChain && !overflow.empty()) {
            auto found = overflow.find(Key {t.vertex, t.normal, t.color, t.texCoord});
            ++compared;
            if (found != overflow.end() && found->second < vertices.getLength() &&
                Same(vertices[found->second], t))
                return found->second;
        }
    }
    if (!insert)
        return -1;
    int index = vertices.getLength();
    vertices.Append(t);
    if (hashed && chain >= maxChain) {
        overflow[Key {t.vertex, t.normal, t.color, t.texCoord}] = index;
    } else if (hashed) {
        entries.push_back(Entry {index, -1});
        int32_t e = int32_t(entries.size()) - 1;
        // An empty chain has -1 here, and its first entry then becomes head and tail alike.
        int32_t& last = tail[size_t(t.vertex)];
        if (last < 0)
            head[size_t(t.vertex)] = e;
        else
            entries[size_t(last)].next = e;
        last = e;
    }
    ++entryCount;
    return index;
}

int GVertexITable::ChainLength(int bucket) const
{
    if (bucket < 0 || bucket >= bucketCount)
        return 0;
    int n = 0;
    for (int32_t e = head[size_t(bucket)]; e >= 0; e = entries[size_t(e)].next)
        ++n;
    // The map is not grouped by position, so this visits every overflow tuple.
    for (auto const& kept : overflow)
        n += kept.first.vertex == bucket;
    return n;
}
