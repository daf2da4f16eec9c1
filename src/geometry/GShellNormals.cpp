// Face and vertex normals, face planes, flipping, tangents and colour
// conversions of shells.

#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GVertexI.h"

#include "geometry/ShellArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace ShellArrays;

namespace {

typedef Point3<float> P3;

// Newell normal of a polygon in its stored order; at(i) is the position of corner index i.
template <class At> P3 NewellNormal(At const& at, FaceRun const& run)
{
    P3 n(0, 0, 0);
    // Sums over every edge, so concave polygons work too. For (0,0,0), (1,0,0), (0,1,0) only the
    // second edge adds to n.z, (1 - 0) * (0 + 1) = 1, giving (0,0,1); the length is twice the area
    // until the caller normalizes it.
    for (int k = 0; k < run.size; ++k) {
        P3 const& a = at(run.index[k]);
        P3 const& b = at(run.index[k + 1 == run.size ? 0 : k + 1]);
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The two coordinates kept when projecting along the dominant normal axis.
uint32_t ProjectionAxes(P3 const& n)
{
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > ay && ax > az)
        return FacePlane::Axes(1, 2);
    if (ay > ax && ay > az)
        return FacePlane::Axes(0, 2);
    return FacePlane::Axes(0, 1);
}

}  // namespace

int GShell::ComputeFaceNormals(int withPlanes)
{
    return ComputeFaceNormalsAt(withPlanes, v.getLength(),
                                [this](int i) -> P3 const& { return v[i]; });
}

// Through the tuples, each corner at its tuple's position (a tuple without a valid one at tuple
// 0's, or the origin), read in place.
int GShellI::ComputeFaceNormals(int withPlanes)
{
    Array<GVertexI> const& vi = Tuples();
    // Runs of an indexed shell hold tuple numbers, so the range check in ComputeFaceNormalsAt must
    // be given the tuple count, not the number of positions.
    const int tuples = vi.getLength();
    const int positions = v.getLength();
    P3 const* first = TuplePosition(0);
    const P3 fallback = first ? *first : P3(0, 0, 0);
    return ComputeFaceNormalsAt(withPlanes, tuples, [&](int i) -> P3 const& {
        const int p = vi[i].vertex;
        return p >= 0 && p < positions ? v[p] : fallback;
    });
}

// Answers 0 without a face list, -1 when it holds no faces and 1 when done. at() is called only
// with indices from 0 to vertices - 1, so the callers' accessors need not check them.
template <class At> int GShell::ComputeFaceNormalsAt(int withPlanes, int vertices, At const& at)
{
    action_flags &= ~ActionFaceNormals;
    flags &= ~FaceNormalsReleasedFlag;
    if (Faces().getLength() == 0)
        return 0;
    int faces = GetFaceCount();
    if (faces < 1)
        return -1;
    MakePrivate(fn);
    fn.Resize(faces);
    if (withPlanes)
        facePlanes.reset(new FacePlane[faces]);
    Faces().ForEachRun([&](FaceRun const& run) {
        // Only outer contours give a normal; a hole run would otherwise write its own over the
        // face's entry.
        if (run.IsHole() || run.face >= faces)
            return;
        // A face with fewer than three corners or a bad index keeps this default normal instead of
        // an undefined one.
        P3 n(0, 0, 1);
        FacePlane plane;
        plane.axes = FacePlane::Axes(0, 1);
        bool inRange = true;
        for (int k = 0; k < run.size; ++k)
            inRange = inRange && run.index[k] >= 0 && run.index[k] < vertices;
        if (run.size >= 3 && inRange) {
            n = NewellNormal(at, run);
            n.Normalize();
            if (withPlanes) {
                P3 sum(0, 0, 0);
                for (int k = 0; k < run.size; ++k)
                    sum += at(run.index[k]);
                // d comes from the average corner, which spreads the error of a polygon that is
                // not quite flat. A square at z = 2 with normal (0,0,1) has sum.z = 8, so d = -8 /
                // 4 = -2 and n·x + d is 0 on it.
                plane.d = -n.Dot(sum) / float(run.size);
                plane.axes = ProjectionAxes(n);
            }
        }
        fn[run.face] = n;
        if (withPlanes)
            facePlanes[run.face] = plane;
    });
    flags |= FaceNormalsComputedFlag;
    // The walk above works from corner order alone, so a flipped shell must have its normals
    // negated again after each computation or the flip would be lost.
    if (flags & FlippedFlag) {
        for (int i = 0; i < faces; ++i)
            fn[i] = -fn[i];
        // Keep n·x + d = 0 true for the flipped normal.
        if (withPlanes)
            for (int i = 0; i < faces; ++i)
                facePlanes[i].d = -facePlanes[i].d;
    }
    return 1;
}

std::atomic<int64_t> GShell::vertexNormalsComputed {0};

int64_t GShell::VertexNormalComputations()
{
    return vertexNormalsComputed.load(std::memory_order_relaxed);
}

int GShell::ComputeVertexNormals()
{
    vertexNormalsComputed.fetch_add(1, std::memory_order_relaxed);
    action_flags &= ~ActionVertexNormals;
    ExpandFlatNormals();
    // Cleared before the early returns and set again only at the end, so a failed run does not
    // count as computed; vn is then left at (0,0,1) throughout.
    flags &= ~(VertexNormalsComputedFlag | VertexNormalsReleasedFlag | NormalsPackedFlag);
    drawNormals.Clear();
    if (flags & TexGenFlag)
        action_flags |= ActionTexGen;  // generators reading normals run again
    int vertices = v.getLength();
    MakePrivate(vn);
    vn.Resize(vertices);
    for (int i = 0; i < vertices; ++i)
        vn[i] = P3(0, 0, 1);
    if (Faces().getLength() == 0)
        return 0;
    if (GetFaceCount() <= 0)
        return -1;
    PointArray const& normals = *GetFN();
    if (normals.getLength() == 0)
        return -1;
    vn.Zero();
    Faces().ForEachRun([&](FaceRun const& run) {
        if (run.face < 0 || run.face >= normals.getLength())
            return;
        // Each run adds its face normal once per corner, without weighting by area. A vertex
        // shared by faces with normals (0,0,1) and (1,0,0) sums to (1,0,1), which normalizes to
        // about (0.71,0,0.71).
        for (int k = 0; k < run.size; ++k) {
            int c = run.index[k];
            if (c >= 0 && c < vn.getLength())
                vn[c] += normals[run.face];
        }
    });
    vn.Normalize();
    flags |= VertexNormalsComputedFlag;
    if (flags & TexGenFlag)
        action_flags |= ActionTexGen;
    return 1;
}

int GShell::FlipNormals()
{
    ExpandFlatNormals();
    flags ^= FlippedFlag;
    MakePrivate(fn);
    MakePrivate(vn);
    // Negation flips the sign bit, so zero components become negative zero.
    for (int i = 0; i < fn.getLength(); ++i)
        fn[i] = -fn[i];
    for (int i = 0; i < vn.getLength(); ++i)
        vn[i] = -vn[i];
    // The axes stay as they are, since ProjectionAxes looks at absolute values only; just d has to
    // follow the sign of the normal.
    if (facePlanes)
        for (int i = 0; i < fn.getLength(); ++i)
            facePlanes[i].d = -facePlanes[i].d;
    edit_flags |= EditVertexAttributes;
    return (flags & FlippedFlag) ? 1 : 0;
}

int GShell::ComputeTangentBinormal(PointArray const& texCoords, PointArray& tangents,
                                   PointArray& binormals)
{
    int vertices = v.getLength();
    return AccumulateTangents(texCoords, tangents, binormals, vertices,
                              [&](int i, P3 const*& position, int& slot) {
                                  if (i < 0 || i >= vertices)
                                      return false;
                                  position = &v[i];
                                  slot = i;
                                  return true;
                              });
}

// cornerOf turns a corner index into a position and the slot that its texture coordinate and
// results use. Result arrays longer than slots keep their length but are zeroed as well.
int GShell::AccumulateTangents(PointArray const& texCoords, PointArray& tangents,
                               PointArray& binormals, int slots,
                               std::function<bool(int, P3 const*&, int&)> const& cornerOf)
{
    if (GetFaceCount() <= 0)
        return -1;
    for (PointArray* a : {&tangents, &binormals}) {
        MakePrivate(*a);
        if (a->getLength() < slots)
            a->Resize(slots);
        a->Zero();
    }
    int limit = std::min({slots, texCoords.getLength(), tangents.getLength()});
    Faces().ForEachRun([&](FaceRun const& run) {
        ForEachFanTriangle(run, [&](int c0, int c1, int c2) {
            P3 const* p[3] = {};
            int i[3] = {-1, -1, -1};
            int corners[3] = {c0, c1, c2};
            // The return leaves only this triangle: one unusable corner drops it, while the rest
            // of the fan still counts.
            for (int k = 0; k < 3; ++k)
                if (!cornerOf(corners[k], p[k], i[k]) || i[k] < 0 || i[k] >= limit)
                    return;
            P3 const& t0 = texCoords[i[0]];
            P3 const& t1 = texCoords[i[1]];
            P3 const& t2 = texCoords[i[2]];
            float ds1 = t1.x - t0.x, ds2 = t2.x - t0.x, dt1 = t1.y - t0.y, dt2 = t2.y - t0.y;
            float D = ds1 * dt2 - ds2 * dt1;
            // D is twice the signed triangle area in texture space; near zero the division below
            // would blow up. The negated test also turns away NaN.
            if (!(std::fabs(D) > 1e-12f))
                return;
            // Solves edge = ds * tangent + dt * binormal for one axis at a time. With positions
            // (0,0,0), (2,0,0), (0,2,0) and coordinates (0,0), (1,0), (0,1), D is 1; on x A is -2
            // and on y B is -2, so subtracting them adds 2 to tangent.x and 2 to binormal.y.
            for (int k = 0; k < 3; ++k) {
                float e1 = (*p[1])[k] - (*p[0])[k], e2 = (*p[2])[k] - (*p[0])[k];
                float A = (dt1 * e2 - e1 * dt2) / D;
                float B = (e1 * ds2 - ds1 * e2) / D;
                for (int slot : i) {
                    tangents[slot][k] -= A;
                    binormals[slot][k] -= B;
                }
            }
        });
    });
    tangents.Normalize();
    binormals.Normalize();
    return 0;
}

// With a filled fcIndex the face number is looked up there first, otherwise it is the colour index
// itself. Null means no colour for this face; a result points into colors and must not be kept
// across a resize.
template <class T> T const* GShell::FaceColor(Array<T> const& colors, int face) const
{
    int i = face;
    if (fcIndex.getLength()) {
        if (face < 0 || face >= fcIndex.getLength())
            return nullptr;
        i = fcIndex[face];
    }
    if (i < 0 || i >= colors.getLength())
        return nullptr;
    return &colors[i];
}

template P3 const* GShell::FaceColor(Array<P3> const&, int) const;
template Point4<float> const* GShell::FaceColor(Array<Point4<float>> const&, int) const;

namespace {

// Averages the colours of the faces that use each vertex.
constexpr int kNoFaceColors = -2;

// The separate code for missing face colours lets the two callers pass a count of 0 to their
// setter in that case alone, before they answer -1.
template <class T, class Shell>
int VertexColorsFromFaces(Shell& shell, Array<T>& vertexColors, Array<T> const& faceColors)
{
    if (shell.Faces().getLength() == 0)
        return 0;
    if (shell.GetFaceCount() <= 0)
        return -1;
    if (faceColors.getLength() == 0)
        return kNoFaceColors;
    int vertices = shell.v.getLength();
    if (vertexColors.getLength() < vertices) {
        vertexColors.Resize(vertices);
        shell.edit_flags |= GShell::EditLength;
    }
    MakePrivate(vertexColors);
    std::memset(static_cast<void*>(vertexColors.getData()), 0,
                sizeof(T) * size_t(vertexColors.getLength()));
    std::vector<int> uses(size_t(vertexColors.getLength()), 0);
    shell.Faces().ForEachRun([&](FaceRun const& run) {
        T const* color = shell.FaceColor(faceColors, run.face);
        if (!color)
            return;
        for (int k = 0; k < run.size; ++k) {
            int c = run.index[k];
            if (c < 0 || c >= vertexColors.getLength())
                continue;
            vertexColors[c] += *color;
            ++uses[size_t(c)];
        }
    });
    // A vertex that no coloured face uses stays at zero, which also avoids dividing by zero; red
    // (1,0,0) and blue (0,0,1) meeting at one average to (0.5,0,0.5).
    for (int i = 0; i < vertexColors.getLength(); ++i)
        if (uses[size_t(i)])
            vertexColors[i] /= float(uses[size_t(i)]);
    shell.edit_flags |= GShell::EditVertexAttributes;
    return 1;
}

}  // namespace

int GShell::ComputeVertexColorsFromFaceColors()
{
    int result = VertexColorsFromFaces(*this, vc, fc);
    if (result == kNoFaceColors) {
        SetVC(0, nullptr);
        return -1;
    }
    return result;
}

int GShell::ComputeVertexColorsFromFaceColorsRGBA()
{
    int result = VertexColorsFromFaces(*this, vcrgba, fcrgba);
    if (result == kNoFaceColors) {
        SetVCRGBA(0, nullptr);
        return -1;
    }
    return result;
}

int GShell::ComputeFaceColorsFromVertexColors()
{
    if (Faces().getLength() == 0)
        return 0;
    int faces = GetFaceCount();
    if (faces <= 0 || GetVC()->getLength() == 0)
        return -1;
    if (fc.getLength() < faces)
        fc.Resize(faces);
    MakePrivate(fc);
    P3 sum(0, 0, 0);
    int counted = 0;
    Faces().ForEachRun([&](FaceRun const& run) {
        if (run.face < 0 || run.face >= fc.getLength())
            return;
        // The sums live outside the walk because a hole run carries on its outer contour's
        // average: four outer corners followed by four of a hole end as a mean of eight, written
        // over the mean of four.
        if (!run.IsHole()) {
            sum = P3(0, 0, 0);
            counted = 0;
        }
        for (int k = 0; k < run.size; ++k) {
            GVertexI corner;
            if (!CornerOf(run.index[k], corner) || corner.color < 0 ||
                corner.color >= vc.getLength())
                continue;
            sum += vc[corner.color];
            ++counted;
        }
        // A face without a single coloured corner becomes white.
        fc[run.face] = counted ? sum / float(counted) : P3(1, 1, 1);
    });
    edit_flags |= EditFaceAttributes;
    return 1;
}
