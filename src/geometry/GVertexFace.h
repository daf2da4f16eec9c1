#pragma once
// Crease-angle normals for indexed face sets that bring no normals of their
// own: one normal per face, and per index-list entry the normal slot its
// corner uses. Corners of one position whose faces meet within the crease
// angle share a slot (smooth); the others use their face's own slot (sharp).

#include "base/Array.h"
#include "base/math/PointArray.h"

#include <cstdint>
#include <memory>
#include <vector>

// One face corner, among the corners of its position.
struct GVertexFaceEntry {
    int32_t face;
    int32_t listPosition;  // the corner's entry in the index list
};

// The working state of one computation: the corners grouped by position, each position's
// corners contiguous, last listed first.
class GVertexFace {
public:
    GVertexFace(int vertexCount, float creaseAngle);

    // Whether the corners of two faces are smoothed together.
    bool Smooth(PointArray const& faceNormals, int faceA, int faceB) const;
    // Room for n corners, taken before the first is listed.
    void ReserveCorners(int n) { entries.reset(new GVertexFaceEntry[size_t(n > 0 ? n : 0)]); }
    // Per position, its corner count at starts[position + 1]: made the end of its range, the
    // corners then filled in from each end, which leaves the starts.
    void EndsFromCounts();
    // Hands out the normal slots; answers 1 when any pair was smoothed, else -1. firstCorner,
    // when given, receives per entry the list position of the first corner of the list at the
    // same position with the same slot (its own position when it is that corner). slotSums,
    // when given, has room for a slot per corner and receives per slot the sum of the normals
    // of the faces whose corners use it, added in list order.
    int computeVNIndices(int faceCount, PointArray const& faceNormals, IntArray& normalIndex,
                         IntArray* firstCorner = nullptr, Point3<float>* slotSums = nullptr);

    int32_t vertexCount;
    float cosCrease;
    int32_t lastNormal = -1;
    IntArray faceNormalIndex;
    // Per position v, its corner count at v + 1 before EndsFromCounts, then the end of its
    // range; once every corner is in place, its first entry at v + 1, and the entry count
    // after the last.
    std::vector<int32_t> starts;
    // Every position's corners, contiguous, last listed first; only positions below
    // vertexCount have corners.
    std::unique_ptr<GVertexFaceEntry[]> entries;
};

// coordIndex: length entries, faces separated by negative entries; coords:
// coordCount positions; creaseAngle in radians. faceNormals receives one unit
// normal per face, normalIndex one slot per entry (-1 for separators and
// corners that got none). Answers 1 when at least one pair of corners was
// smoothed, -1 when none was or coordCount is not positive. firstCorner, when given, receives per
// entry the list position of the first entry whose corner has the same position and slot (-1
// where normalIndex is -1): corners that would make equal tuples, found in the one pass that
// visits each position's corners. slotNormals, when given, receives per slot the normalized sum
// of the normals of the faces whose corners use it, in list order. everyCorner, when given,
// receives whether every entry naming an existing position is a corner with a slot (none was a
// dropped closing repeat or the last entry of an unclosed list).
int computeNormalIndices(int length, int32_t const* coordIndex, int coordCount,
                         Point3<float> const* coords, float creaseAngle, bool ccw,
                         PointArray& faceNormals, IntArray& normalIndex,
                         IntArray* firstCorner = nullptr, PointArray* slotNormals = nullptr,
                         bool* everyCorner = nullptr);
