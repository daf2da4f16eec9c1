#pragma once
// The one walk over face-list runs that every consumer shares.
//
// A run is a count c followed by |c| vertex indices; c < 0 is a hole contour of
// the face before it. A count that claims more indices than the list still
// holds is cut at the end of the list, so no walker reads past it.

#include <cstdint>

struct FaceRun {
    int count;         // the count as stored (clamped to the list)
    int size;          // number of indices in the run, |count|
    int const* index;  // the run's indices
    int face;  // face index: of this face, or of the face a hole belongs to (-1 before any face)
    int position;    // position of the count in the list
    bool truncated;  // the stored count claimed more indices than the list holds
    bool IsHole() const { return count < 0; }
};

// Calls f(FaceRun const&) for every run of the list of n ints.
template <class F> void ForEachRun(int const* list, int n, F&& f)
{
    int face = -1;
    int p = 0;
    while (p < n) {
        int64_t c = list[p];
        int64_t size = c < 0 ? -c : c;
        int64_t left = int64_t(n) - p - 1;
        FaceRun run;
        run.truncated = size > left;
        if (run.truncated)
            size = left;
        run.size = int(size);
        run.count = c < 0 ? -run.size : run.size;
        run.index = list + p + 1;
        if (c >= 0)
            ++face;
        run.face = face;
        run.position = p;
        f(static_cast<FaceRun const&>(run));
        p += run.size + 1;
    }
}

// Calls f(i0, ik, ik1) for the fan triangles of one run.
template <class F> void ForEachFanTriangle(FaceRun const& run, F&& f)
{
    for (int k = 1; k + 1 < run.size; ++k)
        f(run.index[0], run.index[k], run.index[k + 1]);
}
