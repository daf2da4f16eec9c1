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
                                  IntArray& normalIndex, IntArray* firstCorner, P3* slotSums)
{
    faceNormalIndex.Resize(faceCount > 0 ? faceCount : 0);
    int32_t* own = faceNormalIndex.getData();
    std::fill(own, own + faceNormalIndex.getLength(), -1);
    if (vertexCount <= 0)
        return -1;
    bool smoothed = false;
    GVertexFaceEntry const* all = entries.get();
    P3 const* normals = faceNormals.getData();
    int32_t* index = normalIndex.getData();
    int32_t* first = firstCorner ? firstCorner->getData() : nullptr;
    int32_t const* start = starts.data() + 1;  // the filling left position v's start at v + 1
    const float cosine = cosCrease;
    // The slots of a position's corners are kept beside each other while it is worked on; a
    // position with more corners than the stack holds uses the heap's.
    constexpr int kHeld = 16;
    int32_t heldSlots[kHeld];
    std::vector<int32_t> moreSlots;
    for (int v = 0; v < vertexCount; ++v) {
        GVertexFaceEntry const* corners = all + start[v];
        const int k = start[v + 1] - start[v];
        int32_t* slot = heldSlots;
        if (k > kHeld) {
            moreSlots.resize(size_t(k));
            slot = moreSlots.data();
        }
        std::fill(slot, slot + k, -1);
        // Pair pass: greedy, a corner joins the first smoothed partner's slot. A face angle
        // equal to the crease angle is smoothed.
        for (int a = 0; a < k; ++a) {
            P3 const& na = normals[corners[a].face];
            for (int b = a + 1; b < k; ++b) {
                if (!(cosine <= Dot3(na, normals[corners[b].face])))
                    continue;
                smoothed = true;
                if (slot[a] < 0) {
                    if (slot[b] < 0) {
                        slot[b] = ++lastNormal;
                        if (slotSums)
                            slotSums[lastNormal] = P3(0, 0, 0);
                    }
                    slot[a] = slot[b];
                } else if (slot[b] < 0) {
                    slot[b] = slot[a];
                }
            }
        }
        // Assignment pass: the others take their face's own slot.
        for (int a = 0; a < k; ++a) {
            if (slot[a] < 0) {
                int32_t& faceSlot = own[corners[a].face];
                if (faceSlot < 0) {
                    faceSlot = ++lastNormal;
                    if (slotSums)
                        slotSums[lastNormal] = P3(0, 0, 0);
                }
                slot[a] = faceSlot;
            }
            index[corners[a].listPosition] = slot[a];
        }
        // The corners come last listed first: the first corner with a slot is the last one
        // that has it.
        if (first)
            for (int a = 0; a < k; ++a) {
                int32_t at = corners[a].listPosition;
                for (int b = a + 1; b < k; ++b)
                    if (slot[b] == slot[a])
                        at = corners[b].listPosition;
                first[corners[a].listPosition] = at;
            }
        // Added last corner first, which is list order: a smoothed slot is this position's
        // alone, and a face's own slot adds its one normal however its corners come.
        if (slotSums)
            for (int a = k - 1; a >= 0; --a) {
                P3& sum = slotSums[slot[a]];
                P3 const& n = normals[corners[a].face];
                sum.x += n.x;
                sum.y += n.y;
                sum.z += n.z;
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
    // Every list entry is at most one corner, and closes at most one face.
    state.ReserveCorners(length);
    faceNormals.Resize(length);
    P3* normalOf = faceNormals.getData();
    std::unique_ptr<int32_t[]> faceBounds(new int32_t[2 * size_t(length)]);
    // One walk over the list: faces, each one's normal and each position's corners counted, as
    // the placing below takes them. Every negative entry closes a face, and so does the last
    // entry, which is no corner; a face's closing repeat of its first corner is none either.
    int32_t* at = state.starts.data() + 1;
    int faceCount = 0;
    int leftOut = 0;  // entries naming an existing position that make no corner
    int start = 0;
    bool outside = false;  // the open face names a position beyond the count
    auto close = [&](int i, int32_t v) {
        leftOut += v >= 0 && v < coordCount;
        int32_t const* face = coordIndex + start;
        int m = i - start;
        if (m > 1 && face[m - 1] == face[0]) {
            --m;  // a closing repeat of the first corner
            if (face[0] < coordCount) {
                --at[face[0]];
                ++leftOut;
            }
        }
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
            if (!outside && m == 4) {
                P3 const& p0 = coords[face[0]];
                P3 const& p1 = coords[face[1]];
                P3 const& p2 = coords[face[2]];
                P3 const& p3 = coords[face[3]];
                edge(p0, p1);
                edge(p1, p2);
                edge(p2, p3);
                edge(p3, p0);
            } else if (!outside) {
                P3 const* last = &coords[face[0]];
                for (int k = 1; k < m; ++k) {
                    P3 const* point = &coords[face[k]];
                    edge(*last, *point);
                    last = point;
                }
                edge(*last, coords[face[0]]);
            } else {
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
            }
            // Divided as the shell normalizes its own, so that a shell can take these as they are.
            n = P3(x, y, z);
            Normalize3(n);
            if (!ccw)
                n = P3(-n.x, -n.y, -n.z);
        }
        normalOf[faceCount] = n;
        faceBounds[2 * size_t(faceCount)] = start;
        faceBounds[2 * size_t(faceCount) + 1] = m;
        ++faceCount;
        start = i + 1;
        outside = false;
    };
    for (int i = 0; i < length - 1; ++i) {
        const int32_t v = coordIndex[i];
        if (v < 0) {
            close(i, v);
        } else if (v < coordCount) {
            ++at[v];
        } else {
            outside = true;
        }
    }
    if (length > 0)
        close(length - 1, coordIndex[length - 1]);
    if (everyCorner)
        *everyCorner = leftOut == 0;
    state.EndsFromCounts();
    faceNormals.Resize(faceCount, false, true);  // the room for a face an entry given back

    // Each corner naming a position below the count goes straight to its place, from the end
    // of its position's range, so that the corner listed last comes first. Every other entry
    // (a position beyond the count, a closing repeat, a face's end) gets no slot and no first
    // corner here: the slots' pass writes those of the corners.
    normalIndex.Resize(length);
    int32_t* noSlot = normalIndex.getData();
    int32_t* noFirst = nullptr;
    if (firstCorner) {
        firstCorner->Resize(length);
        noFirst = firstCorner->getData();
    }
    auto leftOutEntry = [noSlot, noFirst](int p) {
        noSlot[p] = -1;
        if (noFirst)
            noFirst[p] = -1;
    };
    GVertexFaceEntry* entries = state.entries.get();
    for (int f = 0; f < faceCount; ++f) {
        const int32_t first = faceBounds[2 * size_t(f)];
        const int m = faceBounds[2 * size_t(f) + 1];
        const int next = f + 1 < faceCount ? faceBounds[2 * size_t(f) + 2] : length;
        int32_t const* face = coordIndex + first;
        for (int k = 0; k < m; ++k) {
            const int32_t position = face[k];  // never negative: a negative entry ends the face
            if (position < coordCount)
                entries[size_t(--at[position])] = GVertexFaceEntry {f, first + k};
            else
                leftOutEntry(first + k);
        }
        for (int p = first + m; p < next; ++p)
            leftOutEntry(p);
    }
    faceBounds.reset();

    // Room for a slot per corner, no corner making more than one; each sum is zeroed as its
    // slot is made.
    P3* sums = nullptr;
    if (slotNormals) {
        slotNormals->Resize(state.starts.back());
        sums = slotNormals->getData();
    }
    const int joined =
        state.computeVNIndices(faceCount, faceNormals, normalIndex, firstCorner, sums);
    if (slotNormals) {
        slotNormals->Resize(state.lastNormal + 1);
        P3* slot = slotNormals->getData();
        for (int i = 0; i < slotNormals->getLength(); ++i)
            Normalize3(slot[i]);
    }
    return joined;
}
