#include "geometry/GVertexFace.h"

#include <cmath>
#include <vector>

typedef Point3<float> P3;

GVertexFace::GVertexFace(int count, float creaseAngle)
    : vertexCount(count), cosCrease(std::cos(creaseAngle)),
      starts(size_t(count > 0 ? count : 0) + 1, 0)
{
}

bool GVertexFace::Smooth(PointArray const& faceNormals, int faceA, int faceB) const
{
    // A face angle equal to the crease angle is smoothed.
    return cosCrease <= faceNormals[faceA].Dot(faceNormals[faceB]);
}

void GVertexFace::GroupCorners()
{
    // Counts become starts; each position's corners fill its range from the end, so that the
    // corner listed last comes first.
    for (size_t v = 1; v < starts.size(); ++v)
        starts[v] += starts[v - 1];
    std::vector<int32_t> end(starts.begin() + 1, starts.end());
    for (int32_t i = 0; i < listedCount; ++i) {
        GVertexFaceEntry const& corner = listed[size_t(i)];
        GVertexFaceEntry& e = entries[size_t(--end[size_t(corner.normal)])];
        e = corner;
        e.normal = -1;
    }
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
    GVertexFaceEntry* all = entries;
    int32_t* index = normalIndex.getData();
    for (int v = 0; v < vertexCount; ++v) {
        GVertexFaceEntry* begin = all + starts[size_t(v)];
        GVertexFaceEntry* end = all + starts[size_t(v) + 1];
        // Pair pass: greedy, a corner joins the first smoothed partner's slot.
        for (GVertexFaceEntry* a = begin; a < end; ++a) {
            for (GVertexFaceEntry* b = a + 1; b < end; ++b) {
                if (!Smooth(faceNormals, a->face, b->face))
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
                int32_t& own = faceNormalIndex[a->face];
                if (own < 0)
                    own = ++lastNormal;
                a->normal = own;
            }
            index[a->listPosition] = a->normal;
        }
        // The corners come last listed first: the first corner with a slot is the last one
        // that has it.
        if (firstCorner)
            for (GVertexFaceEntry* a = begin; a < end; ++a) {
                int32_t first = a->listPosition;
                for (GVertexFaceEntry* b = a + 1; b < end; ++b)
                    if (b->normal == a->normal)
                        first = b->listPosition;
                (*firstCorner)[a->listPosition] = first;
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
    // Every list entry is at most one corner; every negative entry closes a face, and so does
    // the last entry when it is none.
    state.ReserveCorners(length);
    int faceCount = length > 0 && coordIndex[length - 1] >= 0 ? 1 : 0;
    for (int i = 0; i < length; ++i)
        faceCount += coordIndex[i] < 0;
    faceNormals.Resize(faceCount);
    P3* normalOf = faceNormals.getData();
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
            n.Normalize();
            if (!ccw)
                n = -n;
        }
        normalOf[number] = n;
        for (int k = 0; k < m; ++k)
            state.AddCorner(face[k], number, start + k);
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
    state.GroupCorners();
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
