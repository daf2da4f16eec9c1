#include "geometry/GVertexITable.h"

namespace {

bool Same(GVertexI const& a, GVertexI const& b)
{
    return a.vertex == b.vertex && a.normal == b.normal && a.color == b.color &&
        a.texCoord == b.texCoord;
}

uint32_t Hash(GVertexI const& t)
{
    uint32_t h = uint32_t(t.vertex) * 0x9E3779B1u;
    h = (h ^ (h >> 15)) + uint32_t(t.normal) * 0x85EBCA77u;
    h = (h ^ (h >> 13)) + uint32_t(t.color) * 0xC2B2AE3Du;
    h = (h ^ (h >> 16)) + uint32_t(t.texCoord) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

}  // namespace

GVertexITable::GVertexITable(Array<GVertexI>& tuples, int buckets)
    : bucketCount(buckets > 0 ? buckets : 0), vertices(tuples), perPosition(size_t(bucketCount), 0)
{
    size_t slots = 16;
    while (slots < size_t(bucketCount))
        slots *= 2;
    head.assign(slots, -1);
}

GVertexITable::~GVertexITable()
{
    // The tuples are complete: the room kept for growing goes back, as a shell keeps its tuples
    // for as long as it lives.
    if (!vertices.isBorrowed() && vertices.getCapacity() > vertices.getLength())
        vertices.Resize(vertices.getLength(), false, true);
}

void GVertexITable::Grow()
{
    head.assign(head.size() * 2, -1);
    const size_t mask = head.size() - 1;
    for (size_t e = 0; e < entries.size(); ++e) {
        const int index = entries[e].index;
        // A tuple dropped behind the table's back is never found again, wherever it goes.
        const size_t slot = index < vertices.getLength() ? Hash(vertices[index]) & mask : 0;
        entries[e].next = head[slot];
        head[slot] = int32_t(e);
    }
}

int GVertexITable::Lookup(GVertexI& t, int insert)
{
    const bool hashed = t.vertex >= 0 && t.vertex < bucketCount;
    const size_t mask = head.size() - 1;
    if (hashed) {
        for (int32_t e = head[Hash(t) & mask]; e >= 0; e = entries[size_t(e)].next) {
            int index = entries[size_t(e)].index;
            if (index < vertices.getLength() && Same(vertices[index], t))
                return index;
        }
    }
    if (!insert)
        return -1;
    int index = vertices.getLength();
    vertices.Append(t);
    if (hashed) {
        // A chain holds one tuple of each key, so its order does not matter.
        const size_t slot = Hash(t) & mask;
        entries.push_back(Entry {index, head[slot]});
        head[slot] = int32_t(entries.size()) - 1;
        ++perPosition[size_t(t.vertex)];
        if (entries.size() > head.size())
            Grow();
    }
    ++entryCount;
    return index;
}

int GVertexITable::ChainLength(int bucket) const
{
    if (bucket < 0 || bucket >= bucketCount)
        return 0;
    return perPosition[size_t(bucket)];
}
