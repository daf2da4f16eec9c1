#pragma once
// Crease-angle normals for indexed face sets that bring no normals of their
// own: one normal per face, and per index-list entry the normal slot its
// corner uses. Corners of one position whose faces meet within the crease
// angle share a slot (smooth); the others use their face's own slot (sharp).

#include "base/Array.h"
#include "base/math/PointArray.h"

#include <cstdint>
#include <vector>

// One face corner, in the chain of its position.
struct GVertexFaceEntry {
    int32_t face;
    int32_t previous;   // position index of the preceding corner; -1 in faces under three corners
    int32_t following;  // position index of the next corner (cyclic); -1 likewise
    int32_t normal;     // the slot given to the corner; -1 until given
    int32_t listPosition;  // the corner's entry in the index list
    int32_t nextEntry;     // next entry of the same chain; -1 ends it
};

// The working state of one computation.
class GVertexFace {
public:
    GVertexFace(int vertexCount, float creaseAngle);

    // Puts a corner at the head of the chain of its position (ignored when
    // the position is not below vertexCount).
    void AddCorner(int position, GVertexFaceEntry const& entry)
    {
        if (position < 0 || position >= vertexCount)
            return;
        entries.push_back(entry);
        entries.back().nextEntry = corners[size_t(position)];
        corners[size_t(position)] = int32_t(entries.size()) - 1;
    }
    // Whether the corners of two faces are smoothed together.
    bool Smooth(PointArray const& faceNormals, int faceA, int faceB) const;
    // Hands out the normal slots; answers 1 when any pair was smoothed, else -1. firstCorner,
    // when given, receives per entry the list position of the first corner of the list at the
    // same position with the same slot (its own position when it is that corner).
    int computeVNIndices(int faceCount, PointArray const& faceNormals, IntArray& normalIndex,
                         IntArray* firstCorner = nullptr);

    int32_t vertexCount;
    float cosCrease;
    int32_t lastNormal = -1;
    IntArray faceNormalIndex;
    std::vector<int32_t> corners;           // per position, its chain's head entry or -1
    std::vector<GVertexFaceEntry> entries;  // every chain's entries
};

// coordIndex: length entries, faces separated by negative entries; coords:
// coordCount positions; creaseAngle in radians. faceNormals receives one unit
// normal per face, normalIndex one slot per entry (-1 for separators and
// corners that got none). Answers 1 when at least one pair of corners was
// smoothed, -1 when none was or coordCount is not positive. firstCorner, when given, receives per
// entry the list position of the first entry whose corner has the same position and slot (-1
// where normalIndex is -1): corners that would make equal tuples, found in the one pass that
// visits each position's corners. slotNormals, when given, receives per slot the normalized sum
// of the normals of the faces whose corners use it, in list order.
int computeNormalIndices(int length, int32_t const* coordIndex, int coordCount,
                         Point3<float> const* coords, float creaseAngle, bool ccw,
                         PointArray& faceNormals, IntArray& normalIndex,
                         IntArray* firstCorner = nullptr, PointArray* slotNormals = nullptr);
