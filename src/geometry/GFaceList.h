#pragma once
// GFaceList: the face format of the geometry kernel.
//
// A flat list of runs: a count c and |c| vertex indices. c > 0 is a face (a
// polyline in a polyline shell, a point group in a point shell), c < 0 a hole
// contour of the face before it, c = 0 an empty face. Face i is the i-th run
// with a non-negative count. Walk the runs with ForEachRun (FaceRun.h).

#include "base/Array.h"
#include "geometry/FaceRun.h"

#include <cstdint>

class GFaceList : public IntArray {
public:
    GFaceList() = default;

    // Calls f(FaceRun const&) for every run.
    template <class F> void ForEachRun(F&& f) const { ::ForEachRun(getData(), getLength(), f); }

    // Generators; each replaces the contents unless said otherwise.
    // [n, 0, 1, ..., n-1]: one face over the first n vertices.
    void SetPolygon(int n);
    // n/4 quads over consecutive vertices; answers the entries written, -1 without storage.
    int SetQuad(int n);
    // The faces of a rows x columns vertex grid (vertex (r, c) at r*columns + c): quads,
    // optionally closed across the seams, or two triangles per cell. Answers the entries
    // written, -1 without storage.
    int SetGrid(int rows, int columns, bool quads, bool closedU, bool closedV);
    // Appends the two-index segments of the runs of source from entry start on; answers the
    // index of the last polyline seen (-1 when none). lineOf, when given, is emptied and receives
    // for each run appended the polyline it comes from.
    int SetPolyline(GFaceList const& source, int start, IntArray* lineOf = nullptr);

    // From entry start on, the sum of |c| - 2 over the runs with |c| >= 2 (holes included):
    // the size of a fan triangulation.
    int GetTriangleCount(int start) const;
};

// Vertex-index pairs of a GL line list: consecutive corners of each face (c >= 2), and the
// closing pair when closed and the last corner differs from the first. Holes and shorter runs
// give nothing. Answers the number of indices written (the length of out).
int BuildLineList(GFaceList const& faces, bool closed, Array<uint32_t>& out, int unused = 0);
int BuildLineList(GFaceList const& faces, bool closed, IntArray& out, int unused = 0);
