#include "geometry/GVertexFace.h"

#include <algorithm>
#include <cmath>
#include <vector>

typedef Point3<float> P3;

namespace {

// The products summed in the order VectorOps::Dot sums them, so that every comparison and every
// length comes out as there, bit for bit.
inline float Dot3(P3 const& a, P3 const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// As VectorOps::Normalize: each component divided by the length; a zero vector stays zero.
inline void Normalize3(P3& p)
{
    const float length = std::sqrt(Dot3(p, p));
    if (length != 0) {
        p.x /= length;
        p.y /= length;
        p.z /= length;
    }
}

}  // namespace

GVertexFace::GVertexFace(int count, float creaseAngle)
    : vertexCount(count), cosCrease(std::cos(creaseAngle)),
      starts(size_t(count > 0 ? count : 0) + 2, 0)
{
}

bool GVertexFace::Smooth(PointArray const& faceNormals, int faceA, int faceB) const
{
    // A face angle equal to the crease angle is smoothed.
    return cosCrease <= Dot3(faceNormals[faceA], faceNormals[faceB]);
}

void GVertexFace::EndsFromCounts()
{
    const size_t n = starts.size() - 2;
    int32_t* at = starts.data() + 1;
    for (size_t v = 1; v < n; ++v)
        at[v] += at[v - 1];
    starts[n + 1] = n > 0 ? at[n - 1] : 0;
}

int GVertexFace::computeVNIndices(int faceCount, PointArray const& faceNormals,
                                  IntArray& normalIndex, IntArray* firstCorner)
{
    faceNormalIndex.Resize(faceCount > 0 ? faceCount : 0);
    int32_t* own = faceNormalIndex.getData();
    std::fill(own, own + faceNormalIndex.getLength(), -1);
    if (vertexCount <= 0)
        return -1;
    bool smoothed = false;
    GVertexFaceEntry* all = entries.get();
    P3 const* normals = faceNormals.getData();
    int32_t* index = normalIndex.getData();
    int32_t* first = firstCorner ? firstCorner->getData() : nullptr;
    int32_t const* start = starts.data() + 1;  // the filling left position v's start at v + 1
    const float cosine = cosCrease;
    for (int v = 0; v < vertexCount; ++v) {
        GVertexFaceEntry* begin = all + start[v];
        GVertexFaceEntry* end = all + start[v + 1];
        // Pair pass: greedy, a corner joins the first smoothed partner's slot. A face angle
        // equal to the crease angle is smoothed.
        for (GVertexFaceEntry* a = begin; a < end; ++a) {
            P3 const& na = normals[a->face];
            for (GVertexFaceEntry* b = a + 1; b < end; ++b) {
                if (!(cosine <= Dot3(na, normals[b->face])))
                    continue;
                smoothed = true;
                if (a->normal < 0) {
                    if (b->normal < 0)
                        b->normal = ++lastNormal;
                    a->normal = b->normal;
                } else if (b->normal < 0) {
                    b->normal = a->normal;
                }
            }
        }
        // Assignment pass: the others take their face's own slot.
        for (GVertexFaceEntry* a = begin; a < end; ++a) {
            if (a->normal < 0) {
                int32_t& slot = own[a->face];
                if (slot < 0)
                    slot = ++lastNormal;
                a->normal = slot;
            }
            index[a->listPosition] = a->normal;
        }
        // The corners come last listed first: the first corner with a slot is the last one
        // that has it.
        if (first)
            for (GVertexFaceEntry* a = begin; a < end; ++a) {
                int32_t at = a->listPosition;
                for (GVertexFaceEntry* b = a + 1; b < end; ++b)
                    if (b->normal == a->normal)
                        at = b->listPosition;
                first[a->listPosition] = at;
            }
    }
    return smoothed ? 1 : -1;
}

int computeNormalIndices(int length, int32_t const* coordIndex, int coordCount, P3 const* coords,
                         float creaseAngle, bool ccw, PointArray& faceNormals,
                         IntArray& normalIndex, IntArray* firstCorner, PointArray* slotNormals,
                         bool* everyCorner)
{
    if (length < 0 || !coordIndex)
        length = 0;
    if (!coords)
        coordCount = 0;
    GVertexFace state(coordCount, creaseAngle);
    // Every list entry is at most one corner.
    state.ReserveCorners(length);
    // Faces and each position's corners counted first, as the walk below takes them: every
    // negative entry closes a face, and so does the last entry, which is no corner; a face's
    // closing repeat of its first corner is none either.
    int32_t* at = state.starts.data() + 1;
    int faceCount = 0;
    int leftOut = 0;  // entries naming an existing position that make no corner
    for (int i = 0, start = 0; i < length; ++i) {
        const int32_t v = coordIndex[i];
        if (v >= 0 && i != length - 1) {
            if (v < coordCount)
                ++at[v];
            continue;
        }
        ++faceCount;
        leftOut += v >= 0 && v < coordCount;
        const int32_t last = i - start > 1 ? coordIndex[i - 1] : -1;
        if (last >= 0 && last == coordIndex[start] && last < coordCount) {
            --at[last];
            ++leftOut;
        }
        start = i + 1;
    }
    if (everyCorner)
        *everyCorner = leftOut == 0;
    state.EndsFromCounts();
    faceNormals.Resize(faceCount);
    P3* normalOf = faceNormals.getData();
    int faces = 0;

    // Each corner naming a position below the count goes straight to its place, from the end
    // of its position's range, so that the corner listed last comes first.
    GVertexFaceEntry* entries = state.entries.get();
    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (coordIndex[i] >= 0 && i != length - 1)
            continue;
        // A face's corners are the list's entries start .. i - 1, in order: the last entry ends
        // the walk and is no corner.
        int32_t const* face = coordIndex + start;
        const int number = faces++;
        int m = i - start;
        if (m > 1 && face[m - 1] == face[0])
            --m;  // a closing repeat of the first corner
        P3 n(0, 0, 1);
        if (m >= 3) {
            // Newell normal over the corners that name existing positions, each edge from one
            // of them to the next, the last back to the first.
            float x = 0, y = 0, z = 0;
            auto edge = [&](P3 const& a, P3 const& b) {
                x += (a.y - b.y) * (a.z + b.z);
                y += (a.z - b.z) * (a.x + b.x);
                z += (a.x - b.x) * (a.y + b.y);
            };
            P3 const* first = nullptr;
            P3 const* last = nullptr;
            for (int k = 0; k < m; ++k) {
                if (face[k] >= coordCount)
                    continue;
                P3 const* point = &coords[face[k]];
                if (last)
                    edge(*last, *point);
                else
                    first = point;
                last = point;
            }
            if (last)
                edge(*last, *first);
            // Divided as the shell normalizes its own, so that a shell can take these as they are.
            n = P3(x, y, z);
            Normalize3(n);
            if (!ccw)
                n = P3(-n.x, -n.y, -n.z);
        }
        normalOf[number] = n;
        for (int k = 0; k < m; ++k) {
            const int32_t position = face[k];  // never negative: a negative entry ends the face
            if (position >= coordCount)
                continue;
            entries[size_t(--at[position])] = GVertexFaceEntry {number, -1, start + k};
        }
        start = i + 1;
    }

    normalIndex.Resize(length);
    std::fill(normalIndex.getData(), normalIndex.getData() + length, -1);
    if (firstCorner) {
        firstCorner->Resize(length);
        std::fill(firstCorner->getData(), firstCorner->getData() + length, -1);
    }
    const int joined = state.computeVNIndices(faces, faceNormals, normalIndex, firstCorner);
    if (slotNormals) {
        // Summed in list order, as a shell whose faces are this list's sums its slots.
        slotNormals->Resize(state.lastNormal + 1);
        P3* sums = slotNormals->getData();
        const int slots = slotNormals->getLength();
        std::fill(sums, sums + slots, P3(0, 0, 0));
        P3 const* normals = faceNormals.getData();
        int32_t const* slot = normalIndex.getData();
        int f = 0;
        for (int i = 0; i < length; ++i) {
            if (coordIndex[i] < 0) {
                ++f;
                continue;
            }
            if (slot[i] >= 0) {
                P3& sum = sums[slot[i]];
                P3 const& n = normals[f];
                sum.x += n.x;
                sum.y += n.y;
                sum.z += n.z;
            }
        }
        for (int i = 0; i < slots; ++i)
            Normalize3(sums[i]);
    }
    return joined;
}
