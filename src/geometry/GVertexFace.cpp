#include "geometry/GVertexFace.h"

#include <cmath>

typedef Point3<float> P3;

GVertexFace::GVertexFace(int count, float creaseAngle)
    : vertexCount(count), cosCrease(std::cos(creaseAngle)),
      corners(size_t(count > 0 ? count : 0), -1)
{
}

bool GVertexFace::Smooth(PointArray const& faceNormals, int faceA, int faceB) const
{
    // A face angle equal to the crease angle is smoothed.
    return cosCrease <= faceNormals[faceA].Dot(faceNormals[faceB]);
}

int GVertexFace::computeVNIndices(int faceCount, PointArray const& faceNormals,
                                  IntArray& normalIndex, IntArray* firstCorner)
{
    faceNormalIndex.Resize(faceCount > 0 ? faceCount : 0);
    for (int i = 0; i < faceNormalIndex.getLength(); ++i)
        faceNormalIndex[i] = -1;
    if (vertexCount <= 0)
        return -1;
    bool smoothed = false;
    for (int v = 0; v < vertexCount; ++v) {
        int32_t head = corners[size_t(v)];
        // Pair pass: greedy, a corner joins the first smoothed partner's slot.
        for (int32_t a = head; a >= 0; a = entries[size_t(a)].nextEntry) {
            for (int32_t b = entries[size_t(a)].nextEntry; b >= 0;
                 b = entries[size_t(b)].nextEntry) {
                GVertexFaceEntry& ea = entries[size_t(a)];
                GVertexFaceEntry& eb = entries[size_t(b)];
                if (!Smooth(faceNormals, ea.face, eb.face))
                    continue;
                smoothed = true;
                if (ea.normal < 0) {
                    if (eb.normal < 0)
                        eb.normal = ++lastNormal;
                    ea.normal = eb.normal;
                } else if (eb.normal < 0) {
                    eb.normal = ea.normal;
                }
            }
        }
        // Assignment pass: the others take their face's own slot.
        for (int32_t a = head; a >= 0; a = entries[size_t(a)].nextEntry) {
            GVertexFaceEntry& e = entries[size_t(a)];
            if (e.normal < 0) {
                int32_t& own = faceNormalIndex[e.face];
                if (own < 0)
                    own = ++lastNormal;
                e.normal = own;
            }
            normalIndex[e.listPosition] = e.normal;
        }
        // The chain lists its corners last first: the first corner with a slot is the last
        // entry of the chain that has it.
        if (firstCorner)
            for (int32_t a = head; a >= 0; a = entries[size_t(a)].nextEntry) {
                int32_t first = entries[size_t(a)].listPosition;
                for (int32_t b = entries[size_t(a)].nextEntry; b >= 0;
                     b = entries[size_t(b)].nextEntry)
                    if (entries[size_t(b)].normal == entries[size_t(a)].normal)
                        first = entries[size_t(b)].listPosition;
                (*firstCorner)[entries[size_t(a)].listPosition] = first;
            }
    }
    return smoothed ? 1 : -1;
}

int computeNormalIndices(int length, int32_t const* coordIndex, int coordCount, P3 const* coords,
                         float creaseAngle, bool ccw, PointArray& faceNormals,
                         IntArray& normalIndex, IntArray* firstCorner, PointArray* slotNormals)
{
    if (length < 0 || !coordIndex)
        length = 0;
    if (!coords)
        coordCount = 0;
    GVertexFace state(coordCount, creaseAngle);
    faceNormals.Resize(0);
    // Every list entry is at most one corner: the chains never grow their storage again.
    state.entries.reserve(size_t(length));
    // A face takes at least four entries with its separator; more faces grow the array.
    faceNormals.Resize(length / 4);
    faceNormals.Resize(0);
    int faces = 0;

    // A face's corners are the list's entries start .. end - 1, in order.
    auto closeFace = [&](int start, int end) {
        int32_t const* face = coordIndex + start;
        int number = faces++;
        int m = end - start;
        if (m > 1 && face[m - 1] == face[0])
            --m;  // a closing repeat of the first corner
        P3 n(0, 0, 1);
        if (m >= 3) {
            // Newell normal over the corners that name existing positions, each edge from one
            // of them to the next, the last back to the first.
            P3 sum(0, 0, 0);
            auto edge = [&sum](P3 const& a, P3 const& b) {
                sum.x += (a.y - b.y) * (a.z + b.z);
                sum.y += (a.z - b.z) * (a.x + b.x);
                sum.z += (a.x - b.x) * (a.y + b.y);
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
            n = sum;
            n.Normalize();
            if (!ccw)
                n = -n;
        }
        faceNormals.Append(n);
        const bool loop = m >= 3;
        for (int k = 0; k < m; ++k) {
            int32_t previous = loop ? face[k == 0 ? m - 1 : k - 1] : -1;
            int32_t following = loop ? face[k + 1 == m ? 0 : k + 1] : -1;
            state.AddCorner(face[k],
                            GVertexFaceEntry {number, previous, following, -1, start + k, -1});
        }
    };

    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (coordIndex[i] < 0) {
            closeFace(start, i);
            start = i + 1;
        } else if (i == length - 1) {
            closeFace(start, i);  // the last entry ends the walk and is no corner
        }
    }

    normalIndex.Resize(length);
    for (int i = 0; i < length; ++i)
        normalIndex[i] = -1;
    if (firstCorner) {
        firstCorner->Resize(length);
        for (int i = 0; i < length; ++i)
            (*firstCorner)[i] = -1;
    }
    const int joined = state.computeVNIndices(faces, faceNormals, normalIndex, firstCorner);
    if (slotNormals) {
        // Summed in list order, as a shell whose faces are this list's sums its slots.
        slotNormals->Resize(state.lastNormal + 1);
        slotNormals->Zero();
        P3* sums = slotNormals->getData();
        P3 const* normals = faceNormals.getData();
        int32_t const* slot = normalIndex.getData();
        int f = 0;
        for (int i = 0; i < length; ++i) {
            if (coordIndex[i] < 0) {
                ++f;
                continue;
            }
            if (slot[i] >= 0)
                sums[slot[i]] += normals[f];
        }
        slotNormals->Normalize();
    }
    return joined;
}
