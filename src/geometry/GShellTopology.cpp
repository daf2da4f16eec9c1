// Face counts, triangles, edges, silhouettes, shape tests, bounds and the
// collision model of shells.

#include "geometry/GShell.h"

#include "geometry/GTriangulateGLU.h"
#include "geometry/RAPID_model.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Nearly everything here walks the runs of the face list, each a corner count followed by that
// many vertex indices, where a negative count marks a hole. GetFaceCount caches the number of
// faces and sets the triangle and hole flags. ComputeTriangles calls it first, then reads those
// flags to choose between copying, fanning and tessellating. Triangulate puts the result in place
// of the shell's own list and carries normals and colours over. Edge data is kept in the shell,
// and GetSilhouetteEdges builds its records on first use.
typedef Point3<float> P3;

// Counts afresh and leaves the cached count and flags alone, unlike GetFaceCount. A hole adds 0,
// so a quad with one hole counts as one face.
int GShell::CountFaces() const
{
    int faces = 0;
    Faces().ForEachRun([&](FaceRun const& run) { faces += !run.IsHole(); });
    return faces;
}

// A positive count is returned from the cache, so code that changes the list must set faceCount
// back to 0 to get a recount. A count of 0 is worked out again on each call.
int GShell::GetFaceCount()
{
    if (faceCount > 0)
        return faceCount;
    int faces = 0;
    bool allTriangles = true, holes = false;
    Faces().ForEachRun([&](FaceRun const& run) {
        if (run.IsHole()) {
            holes = true;
            return;
        }
        ++faces;
        allTriangles = allTriangles && run.size == 3;
    });
    faceCount = faces;
    // A list with holes is never copied as plain triangles.
    if (allTriangles && !holes)
        flags |= TrianglesFlag;
    if (holes)
        flags |= HolesFlag;
    return faces;
}

// Returns the length of the copied list in ints, not the number of faces: a triangle and a quad
// give 4 + 5 = 9. Holes are copied too.
int GShell::GetFaceList(GFaceList& out, IntArray* faceOf)
{
    out.Resize(0);
    out.Append(Faces().getLength(), Faces().getData());
    FacesInOrder(out, faceOf);
    return out.getLength();
}

// The growing length of faceOf is the next face number, so triangle, hole, quad gives {0, 1}. A
// null faceOf means the numbers are not wanted.
void GShell::FacesInOrder(GFaceList const& faces, IntArray* faceOf)
{
    if (!faceOf)
        return;
    faceOf->Resize(0);
    faces.ForEachRun([&](FaceRun const& run) {
        if (!run.IsHole())
            faceOf->Append(faceOf->getLength());
    });
}

// Returns the number of triangles; faceOfTriangle names the source face of each. A list that is
// all triangles is copied even when tessellate is set.
int GShell::ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int tessellate)
{
    int faces = GetFaceCount();  // brings the triangle and hole flags up to date
    if (flags & TrianglesFlag) {
        triangles.Resize(0);
        triangles.Append(Faces().getLength(), Faces().getData());
        faceOfTriangle.Resize(faces);
        for (int i = 0; i < faces; ++i)
            faceOfTriangle[i] = i;
        return faces;
    }
    // A fan is right only for convex outlines without holes, so holes or either request for
    // tessellation take this way.
    if (tessellate || (flags & (HolesFlag | TessellateFlag))) {
        tesselateFaceList(Faces(), v, nullptr, triangles, &faceOfTriangle, this);
        // Each triangle takes four ints, the count 3 and its corners, so 12 ints are 3 triangles.
        return triangles.getLength() / 4;
    }
    triangles.Resize(0);
    faceOfTriangle.Resize(0);
    // A run of n corners fans into n - 2 triangles: a pentagon appends 12 ints and its face number
    // three times.
    Faces().ForEachRun([&](FaceRun const& run) {
        ForEachFanTriangle(run, [&](int a, int b, int c) {
            int t[4] = {3, a, b, c};
            triangles.Append(4, t);
            faceOfTriangle.Append(run.face < 0 ? 0 : run.face);
        });
    });
    return faceOfTriangle.getLength();
}

int GShell::Triangulate()
{
    bool hadEdges = (flags & EdgeListFlag) && edgeCount >= 1;
    // The normals of the polygons stay, and so do those a shell of face normals was given.
    bool normals =
        !(flags & NoVertexNormalsFlag) || (vn.getLength() && !(action_flags & ActionVertexNormals));
    // Called while the polygons are still the face list, so normals not yet made come from them
    // and not from the triangles.
    if (normals)
        GetVN();
    // FillPieces may have dropped computed face normals; they must be back before fn is copied
    // below.
    RestoreFaceNormals();
    GFaceList triangles;
    IntArray faceOfTriangle;
    GTriangulateGLU::TakeFannedForBudget();  // what earlier triangulations left
    ComputeTriangles(triangles, faceOfTriangle, 1);
    fannedForBudget = GTriangulateGLU::TakeFannedForBudget();

    // Face attributes follow their faces, resolved through fcIndex.
    int n = faceOfTriangle.getLength();
    // Entry k takes the value of face faceOfTriangle[k], so a quad cut in two has its colour and
    // normal written twice.
    PointArray colors, normalsOfFaces;
    if (fc.getLength()) {
        colors.Resize(n, true);
        for (int k = 0; k < n; ++k)
            if (P3 const* c = FaceColor(fc, faceOfTriangle[k]))
                colors[k] = *c;
    }
    if (fn.getLength()) {
        normalsOfFaces.Resize(n, true);
        for (int k = 0; k < n; ++k)
            if (faceOfTriangle[k] >= 0 && faceOfTriangle[k] < fn.getLength())
                normalsOfFaces[k] = fn[faceOfTriangle[k]];
    }

    // The old faces end here, so whatever depends on their numbering had to be gathered above.
    SetFaceList(triangles.getLength(), triangles.getData());
    UpdateActions();
    if (normals) {
        action_flags &= ~ActionVertexNormals;
        // the polygons' normals: not made again
        flags &= ~(VertexNormalsComputedFlag | VertexNormalsRemadeExactlyFlag);
    }
    flags |= TrianglesFlag;
    if (colors.getLength()) {
        // The new colours are already in triangle order; an index left from the polygons would
        // redirect them a second time.
        fcIndex.Resize(0);
        SetFC(colors.getLength(), colors.getData());
    }
    if (normalsOfFaces.getLength())
        SetFN(normalsOfFaces.getLength(), normalsOfFaces.getData(), 0);
    if (hadEdges)
        flags |= EdgeListFlag;
    return 0;
}

// Returns 0 without faces and leaves an earlier edge list as it was; otherwise returns 1.
int GShell::ComputeEdgeList(bool fromOutlines)
{
    if (Faces().getLength() == 0)
        return 0;
    IntArray pairs;
    if (fromOutlines) {
        BuildLineList(Faces(), !HasOpenRuns(), pairs);
    } else {
        std::vector<std::pair<int, int>> edges;
        std::set<std::pair<int, int>> seen;
        // The smaller index goes first, so 5-2 and 2-5 from neighbouring faces are one edge.
        // Triangles 0 1 2 and 2 1 3 give five edges, not six.
        auto add = [&](int a, int b) {
            std::pair<int, int> e(std::min(a, b), std::max(a, b));
            if (seen.insert(e).second)
                edges.push_back(e);
        };
        Faces().ForEachRun([&](FaceRun const& run) {
            for (int k = 0; k + 1 < run.size; ++k)
                add(run.index[k], run.index[k + 1]);
            // The closing edge. For a run of two corners it repeats the first edge, and the set
            // drops it.
            if (run.size >= 1)
                add(run.index[run.size - 1], run.index[0]);
        });
        // Only the first vertex is compared; the stable sort keeps edges that share it in the
        // order they were found.
        std::stable_sort(edges.begin(), edges.end(),
                         [](auto const& a, auto const& b) { return a.first < b.first; });
        for (auto const& e : edges) {
            pairs.Append(e.first);
            pairs.Append(e.second);
        }
    }
    edgeCount = pairs.getLength() / 2;
    edgeList.reset(new int32_t[size_t(pairs.getLength()) + 1]);
    std::copy(pairs.getData(), pairs.getData() + pairs.getLength(), edgeList.get());
    flags |= EdgeListFlag;
    return 1;
}

// Makes one record for each pair of faces meeting at an edge; faceB stays -1 at a border.
int GShell::ComputeEdgeInfoSilhouette()
{
    edgeInfo.Resize(0);
    if (Faces().getLength() == 0)
        return 0;
    bool open = HasOpenRuns();
    std::vector<EdgeInfo> records;
    std::map<std::pair<int, int>, std::vector<int>> byPair;
    Faces().ForEachRun([&](FaceRun const& run) {
        for (int k = 0; k < run.size; ++k) {
            // An open run has no edge from its last corner back to its first.
            if (k == 0 && open)
                continue;
            int pred = run.index[k == 0 ? run.size - 1 : k - 1];
            int corner = run.index[k];
            if (pred == corner)
                continue;
            std::pair<int, int> key(std::min(pred, corner), std::max(pred, corner));
            auto& list = byPair[key];
            // A record holds two faces, so a third starts another: faces 4, 7 and 9 on edge 1-2
            // give {1, 2, 4, 7} and {1, 2, 9, -1}.
            bool joined = false;
            for (int r : list)
                if (records[size_t(r)].faceB == -1) {
                    records[size_t(r)].faceB = run.face;
                    joined = true;
                    break;
                }
            if (!joined) {
                list.push_back(int(records.size()));
                records.push_back(EdgeInfo {key.first, key.second, run.face, -1});
            }
        }
    });
    // Sorting has to wait until the walk is done, because byPair holds positions in records.
    std::stable_sort(records.begin(), records.end(),
                     [](EdgeInfo const& a, EdgeInfo const& b) { return a.vertexA < b.vertexA; });
    edgeInfo.Append(int(records.size()), records.data());
    return edgeInfo.getLength();
}

// Returns the number of indices written, two per edge. The eye is compared with the vertices
// directly, so it must be in the shell's own coordinates.
int GShell::GetSilhouetteEdges(P3 const& eye, bool withBorders, Array<unsigned short>& out)
{
    PointArray const& normals = *GetFN();
    if (normals.getLength() == 0)
        return 0;
    if (edgeInfo.getLength() == 0)
        ComputeEdgeInfoSilhouette();
    out.Resize(0);
    int faces = normals.getLength();
    int vertices = v.getLength();
    for (int i = 0; i < edgeInfo.getLength(); ++i) {
        // vertexA is never above vertexB, so testing the low end of one and the high end of the
        // other covers both.
        EdgeInfo const& e = edgeInfo[i];
        // Indices are 16 bits wide: larger shells are drawn through sub-meshes.
        if (e.vertexB > 0xffff || e.vertexA < 0 || e.vertexB >= vertices)
            continue;
        bool silhouette;
        if (e.faceB < 0) {
            silhouette = withBorders;
        } else {
            if (e.faceA < 0 || e.faceA >= faces || e.faceB >= faces)
                continue;
            P3 d = (eye - v[e.vertexA]).Normalized();
            // The signs differ when one face looks towards the eye and the other away: 0.5 * -0.2
            // is a silhouette, 0.5 * 0.3 is not. A face seen exactly edge-on gives 0 and counts.
            silhouette = d.Dot(normals[e.faceA]) * d.Dot(normals[e.faceB]) <= 0;
        }
        if (silhouette) {
            out.Append((unsigned short)e.vertexA);
            out.Append((unsigned short)e.vertexB);
        }
    }
    return out.getLength();
}

// Only a result of 1 means planar: six faces without PlanarFlag give 6, and the plane is written
// all the same.
int GShell::isPlanar(Plane3<float>& plane)
{
    // Even a single triangle takes four ints, so a shorter list holds none.
    if (Faces().getLength() <= 3 || GetFN()->getLength() == 0)
        return 0;
    int first = -1;
    Faces().ForEachRun([&](FaceRun const& run) {
        if (first < 0 && run.size > 0)
            first = run.index[0];
    });
    if (first < 0 || first >= v.getLength())
        return 0;
    P3 const& n = fn[0];
    plane = Plane3<float>(n, v[first]);
    int faces = GetFaceCount();
    return (faces == 1 || (flags & PlanarFlag)) ? 1 : faces;
}

int GShell::isOutside(P3 const& p)
{
    BBox3<float> const& box = *GetBBox();
    // Comparisons with NaN are false, so without its own test such a point would pass as inside.
    // Points on the box's surface are not outside.
    for (int k = 0; k < 3; ++k)
        if (std::isnan(p[k]) || p[k] < box.min[k] || p[k] > box.max[k])
            return 1;
    return 0;
}

// Without vertices the caller's box is left unchanged.
void GShell::ComputeBBox(BBox3<float>& box) const
{
    int n = v.getLength();
    if (n == 0)
        return;
    box = BoundsOf(v.getData(), n);
}

// The mean of the vertices, not the middle of the box: x values 0, 0 and 3 give 1, not 1.5.
// Without vertices centre keeps its value.
void GShell::ComputeCenter(P3& centre) const
{
    int n = v.getLength();
    if (n == 0)
        return;
    double sum[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            sum[k] += v[i][k];
    centre = P3(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n));
}

int GShell::Do(GBBoxTraversal& t)
{
    if (v.getLength() == 0)
        return 0;
    // Noted before GetBBox, so the mark is seen even if that call brings the box up to date.
    bool stale = (action_flags & ActionBBox) != 0;
    BBox3<float> const& box = *GetBBox();
    if (box.IsEmpty())
        return 1;
    Matrix const identity = IdentityMatrix();
    // The stack element collects the box in the shell's own coordinates, while worldBox below
    // takes it through the current transformation.
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        element->box.Union(identity, box);
        ++element->count;
        if (stale)
            element->flag = true;
    }
    GMatrixStack* placed = GMatrixStack::Current(t);
    t.worldBox.Union(placed ? placed->transformation : identity, box);
    return 1;
}

GShell* GShell::ComputeRapidModel()
{
    if (!rapidModel)
        rapidModel.reset(new RAPID_model);
    rapidModel->BeginModel();
    int triangle = 0;
    int runIndex = 0;
    int vertices = v.getLength();
    // Holes advance runIndex too, so face, hole, face hands over 0 and 2: positions in the list,
    // not face numbers.
    Faces().ForEachRun([&](FaceRun const& run) {
        if (!run.IsHole())
            ForEachFanTriangle(run, [&](int a, int b, int c) {
                // Checked before the vertices are addressed. A skipped triangle uses up no number,
                // so the triangle numbers have no gaps.
                if (a < 0 || b < 0 || c < 0 || a >= vertices || b >= vertices || c >= vertices)
                    return;
                rapidModel->AddTri(&v[a].x, &v[b].x, &v[c].x, triangle++, runIndex);
            });
        ++runIndex;
    });
    rapidModel->EndModel();
    action_flags &= ~ActionRapid;
    return this;
}
