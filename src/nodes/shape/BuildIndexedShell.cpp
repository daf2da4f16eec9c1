/*
 * Turns index lists into corner tuples and a face list. Crease groups are worked out first; then
 * the walk hands each usable coordIndex entry to a corner function, which gathers vertex, normal,
 * colour and texture indices into one tuple and looks it up in a table that merges equal tuples.
 * The lookup's answer is what the face list stores. Positions must already be in the shell, since
 * their count bounds the indices.
 */
#include "nodes/shape/BuildIndexedShell.h"

#include <algorithm>

#include "geometry/GShellI.h"
#include "geometry/GVertexFace.h"
#include "geometry/GVertexITable.h"
#include "nodes/shape/CoordIndexWalk.h"

namespace {

// The list's value at position p when it has one there that is not negative, else fallback.
int32_t entryOr(const Array<int32_t>& list, int p, int32_t fallback)
{
    return p < list.getLength() && list[p] >= 0 ? list[p] : fallback;
}

}  // namespace

int BuildIndexedShell(GShellI* shell, bool faceNormals, bool faceColours, bool useColorIndex,
                      bool useNormalIndex, bool ccw, bool creaseNormals, float creaseAngle,
                      const Array<int32_t>& coordIndex, const Array<int32_t>& colorIndex,
                      const Array<int32_t>& normalIndex, const Array<int32_t>& texCoordIndex,
                      GReporter* reporter)
{
    const int nCoord = shell->v.getLength();
    IntArray creaseGroups;
    if (creaseNormals) {
        PointArray faceNormalsUnused;
        const int joined = computeNormalIndices(coordIndex.getLength(), coordIndex.getData(),
                                                nCoord, shell->v.getData(), creaseAngle, ccw,
                                                faceNormalsUnused, creaseGroups);
        // An answer of -1 switches to one normal per face, 0 keeps the caller's setting, and
        // neither leaves crease groups to read.
        if (joined == -1)
            faceNormals = true;
        if (joined <= 0)
            creaseNormals = false;
    }

    CoordIndexWalk walk;
    walk.index = coordIndex.getData();
    walk.count = coordIndex.getLength();
    walk.nCoord = nCoord;
    walk.reporter = reporter;
    walk.indexed = true;

    shell->TuplesToChange().Resize(0);
    GVertexITable table(shell->TuplesToChange(), std::max(nCoord, 1), coordIndex.getLength());
    int maxNormal = -1;
    GFaceList faces;
    walk.run(faces, [&](int32_t v, int p, int face) {
        GVertexI t;
        t.vertex = v;
        // The walk's face number counts dropped faces too, so when face 1 is dropped the next face
        // still takes normal and colour 2.
        const int32_t start = faceNormals ? face : v;
        if (creaseNormals)
            t.normal = entryOr(creaseGroups, p, start);
        else
            t.normal = useNormalIndex ? entryOr(normalIndex, p, start) : start;
        t.color = faceColours ? face : useColorIndex ? entryOr(colorIndex, p, v) : v;
        t.texCoord = entryOr(texCoordIndex, p, v);
        maxNormal = std::max(maxNormal, t.normal);
        return table.Lookup(t, 1);
    });
    shell->SetChanged();
    shell->edit_flags |= GShellI::EditTuples;
    shell->SetFaceList(faces);
    // A highest normal index of 7 gives 8 entries; with no corner visited maxNormal is still -1
    // and the array gets length 0.
    shell->vn.Resize(maxNormal + 1, true);
    return 0;
}
