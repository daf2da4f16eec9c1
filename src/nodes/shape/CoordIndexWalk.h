#pragma once
// CoordIndexWalk: the walk over an IndexedFaceSet-style coordIndex list that face sets and
// elevation grids share. Negative entries close faces; a face left with fewer than 3 corners is
// dropped with a warning; an index of nCoord or more is skipped with a warning. Each kept entry
// becomes a face-list index through the caller's corner function.

#include <cstdint>

#include "base/Array.h"
#include "base/GReporter.h"
#include "geometry/GFaceList.h"

struct CoordIndexWalk {
    const int32_t* index = nullptr;
    int count = 0;
    int nCoord = 0;
    GReporter* reporter = nullptr;   // warnings go here when its detailed switch is on
    bool indexed = false;            // message forms of the indexed shell (face numbers)
    bool skipRepeatedFirst = false;  // a face returning to its first index loses the repeat

    // corner(v, position, faceNumber) answers the face-list index of entry v at position. The
    // face number counts every negative entry that closes a face, kept or dropped. Answers
    // whether every entry was taken: no face dropped, no index skipped.
    template <class Corner> bool run(GFaceList& faces, Corner corner) const
    {
        // Each entry adds at most one value (a corner, or the count of the run it opens) after
        // the first run's count: the room is taken once and written through a cursor.
        const int base = faces.getLength();
        faces.Resize(base + (count > 0 ? count : 0) + 1);
        int* f = faces.getData();
        int out = base;
        int face = 0;
        int runStart = out;
        f[out++] = 0;
        bool whole = true;
        for (int p = 0; p < count; ++p) {
            const int32_t v = index[p];
            int corners = out - runStart - 1;
            if (v < 0) {
                if (p == count - 1)
                    break;
                if (corners > 2) {
                    f[runStart] = corners;
                    runStart = out;
                    f[out++] = 0;
                } else {
                    warnShort(face, corners, p);
                    out = runStart + 1;
                    whole = false;
                }
                ++face;
                continue;
            }
            if (v >= nCoord) {
                warnRange(v, p);
                whole = false;
                continue;
            }
            // Only the repeat that closes the face: a bridge to a hole passes the first corner
            // again on its way.
            if (skipRepeatedFirst && corners > 0 && f[runStart + 1] == v &&
                (p + 1 == count || index[p + 1] < 0)) {
                whole = false;
                continue;
            }
            f[out++] = corner(v, p, face);
        }
        const int corners = out - runStart - 1;
        if (corners > 2) {
            f[runStart] = corners;
        } else {
            if (count > 0)
                warnShort(face, corners, count - 1);
            out = runStart;
            whole = false;
        }
        faces.Resize(out);
        return whole;
    }

private:
    bool warns() const { return reporter && reporter->verbose; }
    void warnShort(int face, int corners, int position) const
    {
        if (!warns())
            return;
        if (indexed)
            reporter->Warning("IndexedFaceSet: face %d has only %d vertices at list position %d "
                              "number of coordinates %d",
                              face, corners, position, nCoord);
        else
            reporter->Warning("IndexedFaceSet: face has only %d vertices at list position %d "
                              "number of coordinates %d",
                              corners, position, nCoord);
    }
    void warnRange(int32_t v, int position) const
    {
        if (!warns())
            return;
        if (indexed)
            reporter->Warning("IndexedFaceSet: coordIndex value %d at list position %d exceedes "
                              "max number of coordinates %d",
                              v, position, nCoord);
        else
            reporter->Warning("IndexedFaceSet: coordIndex value %d  at list position %d exceedes "
                              "max number of coordinates %d",
                              v, position, nCoord);
    }
};
