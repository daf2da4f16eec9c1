// Normals, colours, triangles, silhouettes and the collision model of
// indexed shells, computed through the tuples.

#include "geometry/GShellI.h"

#include "geometry/GSubMesh.h"

#include "geometry/GTriangulateGLU.h"
#include "geometry/RAPID_model.h"
#include "geometry/ShellArrays.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ShellArrays;

// Computes normals, tangents, colours, edges, triangles and the collision model for shells whose
// faces name tuples instead of vertices, and fills the vertex arrays of sub-mesh pieces. Some
// methods walk the face runs and look up the slot that a tuple names. Others lend the plain
// shell's code one position per tuple: they swap an expanded array into v, run the base method,
// and swap the shell's own positions back. Between the two swaps an index into v is a tuple index,
// so nothing there may treat it as a position index of the tuples.
typedef Point3<float> P3;

// The result has one entry for each tuple, even where the position index is bad, because a skipped
// entry would shift all later tuple indices. With ten points and tuples naming positions 5, 2 and
// 99, it holds v[5], v[2] and v[5] again.
PointArray GShellI::ExpandedPositions() const
{
    int n = TupleCount();
    PointArray out;
    out.Resize(n, true);
    P3 fallback(0, 0, 0);
    if (P3 const* first = TuplePosition(0))
        fallback = *first;
    for (int i = 0; i < n; ++i) {
        P3 const* p = TuplePosition(i);
        out[i] = p ? *p : fallback;
    }
    return out;
}

int GShellI::ComputeVertexNormals()
{
    vertexNormalsComputed.fetch_add(1, std::memory_order_relaxed);
    // The request is dropped ahead of the early returns, so a failed computation is not tried
    // again until something raises it anew. The result is 0 without faces, -1 when face normals or
    // slots are missing, and 1 when normals were made.
    action_flags &= ~ActionVertexNormals;
    flags &= ~(VertexNormalsComputedFlag | VertexNormalsReleasedFlag);
    GFaceList const& f = Faces();
    Array<GVertexI> const& vi = Tuples();
    if (f.getLength() == 0)
        return 0;
    if (GetFaceCount() <= 0)
        return -1;
    PointArray const& normals = *GetFN();
    if (normals.getLength() == 0)
        return -1;
    int slots = GetMaxI()->normal;
    // The array grows when the tuples name more slots than it has, but does not shrink; surplus
    // slots are zeroed with the rest.
    if (vn.getLength() < slots)
        vn.Resize(slots);
    MakePrivate(vn);
    // The loop below adds to the slots, so values left from an earlier computation must go first.
    vn.Zero();
    if (vn.getLength() == 0)
        return -1;
    int tuples = vi.getLength();
    // Hole runs take the normal of the face they belong to.
    f.ForEachRun([&](FaceRun const& run) {
        if (run.face < 0 || run.face >= normals.getLength())
            return;
        for (int k = 0; k < run.size; ++k) {
            int t = run.index[k];
            if (t < 0 || t >= tuples)
                continue;
            int slot = vi[t].normal;
            // Tuples that name the same slot are smoothed together, each corner adding its face
            // normal unweighted. Faces with normals (0, 0, 1) and (1, 0, 0) at one slot sum to (1,
            // 0, 1), which Normalize turns into about (0.71, 0, 0.71).
            if (slot >= 0 && slot < vn.getLength())
                vn[slot] += normals[run.face];
        }
    });
    vn.Normalize();
    flags |= VertexNormalsComputedFlag;
    if (flags & TexGenFlag)
        action_flags |= ActionTexGen;
    return 1;
}

bool GShellI::AdoptNormals(PointArray& faceNormals, PointArray& slotNormals)
{
    // Everything is compared before anything is written, so a refusal changes no array. The match
    // with vn also bounds the second copy below, since vn is not resized here.
    if ((edit_flags & (EditV | EditFaces | EditTuples)) || (flags & FlippedFlag) ||
        Faces().getLength() == 0 || faceNormals.getLength() != GetFaceCount() ||
        slotNormals.getLength() != vn.getLength() || GetMaxI()->normal != vn.getLength())
        return false;
    // Copied into arrays sized as a computation sizes them, where it would make them.
    MakePrivate(fn);
    fn.Resize(faceNormals.getLength());
    std::memcpy(static_cast<void*>(fn.getData()), faceNormals.getData(),
                sizeof(P3) * size_t(faceNormals.getLength()));
    MakePrivate(vn);
    std::memcpy(static_cast<void*>(vn.getData()), slotNormals.getData(),
                sizeof(P3) * size_t(slotNormals.getLength()));
    action_flags &= ~(ActionFaceNormals | ActionVertexNormals);
    flags &= ~(FaceNormalsReleasedFlag | VertexNormalsReleasedFlag);
    // They are what a computation from nothing makes: dropped, they can be made again exactly.
    flags |= FaceNormalsComputedFlag | VertexNormalsComputedFlag | VertexNormalsRemadeExactlyFlag;
    if (flags & TexGenFlag)
        action_flags |= ActionTexGen;
    return true;
}

int GShellI::ComputeTangentBinormal(PointArray const& texCoords, PointArray& tangents,
                                    PointArray& binormals)
{
    Array<GVertexI> const& vi = Tuples();
    int tuples = vi.getLength();
    return AccumulateTangents(texCoords, tangents, binormals, texCoords.getLength(),
                              [&](int i, P3 const*& position, int& slot) {
                                  position = TuplePosition(i);
                                  // TuplePosition gives null for an index outside the tuples, so
                                  // vi[i] is read only when i is in range.
                                  if (!position)
                                      return false;
                                  slot = vi[i].texCoord;
                                  return i < tuples;
                              });
}

namespace {

// Each tuple's colour becomes the average of the colours of the faces that
// use it; the tuples are pointed at their own colour slot.
template <class T>
int TupleColorsFromFaces(GShellI& shell, Array<T>& vertexColors, Array<T> const& faceColors)
{
    GFaceList const& f = shell.Faces();
    if (f.getLength() == 0)
        return 0;
    if (shell.GetFaceCount() <= 0 || faceColors.getLength() == 0)
        return -1;
    Array<GVertexI>& vi = shell.TuplesToChange();
    int tuples = vi.getLength();
    // One slot per tuple is needed from here on; a longer array keeps its length, and its surplus
    // entries are zeroed too.
    if (vertexColors.getLength() < tuples) {
        vertexColors.Resize(tuples);
        shell.edit_flags |= GShell::EditLength;
    }
    MakePrivate(vertexColors);
    MakePrivate(vi);
    // Tuples that shared a colour slot are separated, otherwise faces touching one of them would
    // tint the others.
    for (int i = 0; i < tuples; ++i)
        vi[i].color = i;
    std::memset(static_cast<void*>(vertexColors.getData()), 0,
                sizeof(T) * size_t(vertexColors.getLength()));
    std::vector<int> uses(size_t(tuples), 0);
    f.ForEachRun([&](FaceRun const& run) {
        if (run.face < 0 || run.face >= faceColors.getLength())
            return;
        for (int k = 0; k < run.size; ++k) {
            int t = run.index[k];
            if (t < 0 || t >= tuples)
                continue;
            // Sums and counts go by corner: a tuple used once by a face of colour 1 and once by a
            // face of colour 0 ends at 1 / 2 = 0.5. A tuple that occurs twice in a run counts
            // twice.
            vertexColors[t] += faceColors[run.face];
            ++uses[size_t(t)];
        }
    });
    // Tuples that no coloured face uses keep zero, and skipping them avoids a division by zero.
    for (int i = 0; i < tuples; ++i)
        if (uses[size_t(i)])
            vertexColors[i] /= float(uses[size_t(i)]);
    shell.edit_flags |= GShell::EditVertexAttributes | GShellI::EditTuples;
    return 1;
}

}  // namespace

int GShellI::ComputeVertexColorsFromFaceColors()
{
    return TupleColorsFromFaces(*this, vc, fc);
}

int GShellI::ComputeVertexColorsFromFaceColorsRGBA()
{
    return TupleColorsFromFaces(*this, vcrgba, fcrgba);
}

int GShellI::isPlanar(Plane3<float>& plane)
{
    // The base test looks up v by face index, which fits here only while v holds one position per
    // tuple.
    return WithTuplePositions([&] { return GShell::isPlanar(plane); });
}

int GShellI::ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int tessellate)
{
    // The triangles hold tuple indices; only the tessellator reads positions.
    const int tuples = TupleCount();
    PointArray expanded = ExpandedPositions();
    const int before = expanded.getLength();
    // The swap is written out instead of using WithTuplePositions, because the expanded array is
    // still needed afterwards for the positions appended to it.
    std::swap(v, expanded);
    const int result = GShell::ComputeTriangles(triangles, faceOfTriangle, tessellate);
    std::swap(v, expanded);
    // The corners the tessellator made (a crossing, or the two ends of a bridge merged) were
    // appended beside the per-tuple positions, and their new tuples point there: they move to
    // the shell's own positions.
    if (expanded.getLength() > before) {
        // Taken before v grows. With 8 own positions and 24 tuples, base is 8 - 24 = -16, so an
        // appended position 24 lands at 8, the first free place in v.
        const int base = v.getLength() - before;
        for (int k = before; k < expanded.getLength(); ++k)
            v.Append(expanded[k]);
        Array<GVertexI>& vi = TuplesToChange();
        // Tuples from before the call already index the shell's own positions, so the shift starts
        // at the new ones.
        for (int t = tuples; t < vi.getLength(); ++t)
            if (vi[t].vertex >= before)
                vi[t].vertex += base;
    }
    return result;
}

int GShellI::ComputeEdgeList(bool fromOutlines)
{
    GFaceList const& f = Faces();
    if (f.getLength() == 0)
        return 0;
    if (fromOutlines)
        return GShell::ComputeEdgeList(true);
    int tuples = TupleCount();
    // One bucket per smaller tuple index, in first-seen order.
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tuples));
    size_t count = 0;
    f.ForEachRun([&](FaceRun const& run) {
        if (run.size == 0)
            return;
        // Starting from the last corner includes the edge that closes the run.
        int previous = run.index[run.size - 1];
        for (int k = 0; k < run.size; ++k) {
            int current = run.index[k];
            // Ordering the ends makes 5-2 and 2-5 the same edge, and lets the one test below check
            // both: a is the smaller and b the larger. The run 3, 4, 2 gives 2-3, 3-4 and 2-4,
            // written out as 2, 3, 2, 4, 3, 4.
            int a = std::min(previous, current), b = std::max(previous, current);
            previous = current;
            if (a < 0 || b >= tuples)
                continue;
            std::vector<int>& bucket = buckets[size_t(a)];
            if (std::find(bucket.begin(), bucket.end(), b) == bucket.end()) {
                bucket.push_back(b);
                ++count;
            }
        }
    });
    int32_t* edges = new int32_t[2 * count + 1];
    size_t out = 0;
    for (int a = 0; a < tuples; ++a)
        for (int b : buckets[size_t(a)]) {
            edges[out++] = a;
            edges[out++] = b;
        }
    // The array is handed over here and not freed in this method.
    SetEdgeListByRef(int(count), edges);
    return 1;
}

int GShellI::GetSilhouetteEdges(P3 const& eye, bool withBorders, Array<unsigned short>& out)
{
    return WithTuplePositions([&] { return GShell::GetSilhouetteEdges(eye, withBorders, out); });
}

GShell* GShellI::ComputeRapidModel()
{
    // Kept in a member and not in a local, because the model's triangles point into these
    // positions. Swapping exchanges the storage without copying it, so pointers taken while it
    // served as v still hold once it is back in rapidPositions.
    rapidPositions = ExpandedPositions();
    std::swap(v, rapidPositions);
    GShell* result = GShell::ComputeRapidModel();
    std::swap(v, rapidPositions);
    return result;
}

void GShellI::FillPieceVertices(GSubMesh& piece, int packed)
{
    GShell& s = *piece.shell;
    const int n = s.v.getLength();
    if (n == 0)
        return;
    Array<GVertexI> const& vi = Tuples();
    const int tuples = vi.getLength();
    const int units = std::min<int>(numTexUnits, GShellMaxTexUnits);
    const int pieceUnits = std::min<int>(s.numTexUnits, GShellMaxTexUnits);
    // The piece's arrays as SetVertexX writes them: those longer than the vertex, made private
    // (a unit past the first reached for writing, as it reaches it).
    Array<P3>* columns[GShellMaxTexUnits] = {};
    // Must come before the passes below take their data pointers, since making an array private
    // can move its storage.
    s.MakeWritable(s.v);
    if (s.vn.getLength())
        s.MakeWritable(s.vn);
    if (s.vc.getLength())
        s.MakeWritable(s.vc);
    for (int u = 0; u < pieceUnits; ++u) {
        Array<P3>& coords = s.vp[u];
        if (coords.getLength())
            s.MakeWritable(coords);
        columns[u] = &coords;
    }
    // Column by column, each pass writing one array; a piece that is the shell's first n tuples
    // reads them in place.
    std::vector<GVertexI> pieceTuples;
    GVertexI const* t = vi.getData();
    // Without a vertex map, and with enough tuples, piece vertex i is simply tuple i and no copy
    // is made. Otherwise the tuples are gathered first; a vertex without a valid source keeps -1
    // in all four columns and so reads as zero.
    if (piece.vertexMap.getLength() || n > tuples) {
        // An attribute the tuple leaves out reads as zero, as a fresh GVertexX holds.
        pieceTuples.assign(size_t(n), GVertexI {-1, -1, -1, -1});
        for (int i = 0; i < n; ++i) {
            const int source = piece.SourceVertex(i);
            if (source >= 0 && source < tuples)
                pieceTuples[size_t(i)] = vi[source];
        }
        t = pieceTuples.data();
    }
    // Writes stop at the shorter of the vertex count and the target's length, so an empty target
    // is left alone. A bad index writes zero, so nothing carries over from the vertex before.
    auto column = [n, t](Array<P3> const& from, int32_t GVertexI::*index, P3* to, int count) {
        const int length = from.getLength();
        P3 const* values = from.getData();
        for (int i = 0; i < std::min(n, count); ++i) {
            const int k = t[i].*index;
            to[i] = k >= 0 && k < length ? values[k] : P3(0, 0, 0);
        }
    };
    column(v, &GVertexI::vertex, s.v.getData(), n);
    column(vn, &GVertexI::normal, s.vn.getData(), s.vn.getLength());
    column(vc, &GVertexI::color, s.vc.getData(), s.vc.getLength());
    TexUnitSlots<Array<P3>> const& sourceUnits = vp;  // read only: no block for other units
    for (int u = 0; u < pieceUnits; ++u) {
        Array<P3>& to = *columns[u];
        // Units the piece has but this shell does not are zeroed, so they hold no stale values.
        if (u < units)
            column(sourceUnits[u], &GVertexI::texCoord, to.getData(), to.getLength());
        else
            std::fill(to.getData(), to.getData() + std::min(n, to.getLength()), P3(0, 0, 0));
    }
    const int normals = vn.getLength();
    P3 const* from = vn.getData();
    // The packed drawing normals are set from the same tuples and source normals as the vn column,
    // with the same zero for a bad index, so the two agree.
    for (int i = 0; i < std::min(n, packed); ++i) {
        const int k = t[i].normal;
        s.drawNormals.Set(i, k >= 0 && k < normals ? from[k] : P3(0, 0, 0));
    }
    s.edit_flags |= EditV | EditVertexAttributes;
    // The positions were written directly into the arrays, so the piece's bounding box and
    // collision model have to be requested here.
    s.action_flags |= ActionBBox | ActionRapid;
}
