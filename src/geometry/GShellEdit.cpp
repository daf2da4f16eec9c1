// Construction, setters, copying, vertex access and appending of shells.

#include "geometry/GShell.h"

#include "geometry/GSettledArrays.h"
#include "geometry/GSubMesh.h"
#include "geometry/PackedTopology.h"
#include "geometry/PrimitiveBuilders.h"
#include "geometry/RAPID_model.h"
#include "geometry/ShellArrays.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

using namespace ShellArrays;

// GetVertex and SetVertex copy sizeof(GVertexX) bytes out of or into a GVertex, so a size mismatch
// would read or write past the end of the smaller one.
static_assert(sizeof(GVertex) == sizeof(GVertexX),
              "GVertexX reads a GVertex as a sequence of points");
static_assert(std::is_trivially_copyable<GVertex>::value, "GVertex is copied as plain bytes");

#include "scenegraph/SnFieldRegistration.h"

GShell::GShell()
{
    // Shells have no fields: the class table stays empty.
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

// Positions go in before faces because SetFaceList validates the indexes it is given, and SetV on
// a shell that still has no vertices has no face list to check.
GShell::GShell(int n, Point3<float> const* points, int faceListLength, int const* faces) : GShell()
{
    GShell::SetV(n, points);
    GShell::SetFaceList(faceListLength, faces);
    indexType = D3DPT_TRIANGLELIST;
}

GShell::~GShell()
{
    LeaveFold();
    GSettledArrays::Give(settledArrays);
}

// Positions

void GShell::SetV(int n, Point3<float> const* points)
{
    // The old length is kept so that a shrink can be noticed after the copy. Going from 8 vertices
    // to 4, for example, leaves a face that names vertex 6 pointing past the end, so the face list
    // is validated again. Growing cannot put an index out of range, so it skips that work.
    int old = v.getLength();
    if (CopyIn(v, n, points))
        edit_flags |= EditVertexCount;
    edit_flags |= EditV;
    action_flags |= ActionBBox | ActionRapid;
    if (v.getLength() < old)
        ValidateFaceList();
}

// Same bookkeeping as SetV, but the array is lent rather than copied, so the caller's points must
// stay alive while the shell refers to them. Code that changes elements has to call MakePrivate or
// MakeWritable first.
void GShell::SetVByRef(int n, Point3<float> const* points)
{
    int old = v.getLength();
    if (Lend(v, n, points))
        edit_flags |= EditVertexCount;
    edit_flags |= EditV;
    action_flags |= ActionBBox | ActionRapid;
    if (v.getLength() < old)
        ValidateFaceList();
}

// Vertex normals

namespace {

void Normalize(Array<Point3<float>>& a)
{
    for (int i = 0; i < a.getLength(); ++i)
        a[i].Normalize();
}

void Negate(Array<Point3<float>>& a)
{
    for (int i = 0; i < a.getLength(); ++i)
        a[i] = -a[i];
}

}  // namespace

// Replaces the vertex normals with a copy and cancels the pending computation of them, which would
// otherwise overwrite the given values. With normalize zero the values are kept exactly as passed,
// which Copy relies on.
void GShell::SetVN(int n, Point3<float> const* normals, int normalize)
{
    ExpandFlatNormals();
    CopyIn(vn, n, normals);
    if (normalize)
        Normalize(vn);
    edit_flags |= EditVertexAttributes;
    action_flags &= ~ActionVertexNormals;
    // Given normals are never dropped to be computed again, and replace packed ones.
    flags &= ~(VertexNormalsComputedFlag | VertexNormalsReleasedFlag |
               VertexNormalsRemadeExactlyFlag | NormalsPackedFlag);
    drawNormals.Clear();
    // While texture coordinates are being generated, new normals ask for them to be generated
    // again.
    if (flags & TexGenFlag)
        action_flags |= ActionTexGen;
}

// The two modes treat lengths differently: copied normals are brought to unit length, while lent
// ones are used as they are and should already be unit length if that matters to the user of the
// shell.
void GShell::SetVNByRef(int n, Point3<float> const* normals, bool copy, bool flip)
{
    ExpandFlatNormals();
    if (copy) {
        CopyIn(vn, n, normals);
        if (flip)
            Negate(vn);
        Normalize(vn);
    } else {
        Lend(vn, n, normals);
        if (flip) {
            // Flipping writes to the elements, so the shell first gets its own array; otherwise
            // the caller's normals would be negated too.
            MakePrivate(vn);
            Negate(vn);
        }
    }
    edit_flags |= EditVertexAttributes;
    action_flags &= ~ActionVertexNormals;
    // Given normals are never dropped to be computed again, and replace packed ones.
    flags &= ~(VertexNormalsComputedFlag | VertexNormalsReleasedFlag |
               VertexNormalsRemadeExactlyFlag | NormalsPackedFlag);
    drawNormals.Clear();
    if (flags & TexGenFlag)
        action_flags |= ActionTexGen;
}

// Vertex colours and texture coordinates

void GShell::SetVC(int n, Point3<float> const* colors)
{
    // A changed colour count is reported apart from changed colour values: EditLength is raised
    // when CopyIn reports a new length, EditVertexAttributes on each call.
    if (CopyIn(vc, n, colors))
        edit_flags |= EditLength;
    edit_flags |= EditVertexAttributes;
}

void GShell::SetVCByRef(int n, Point3<float> const* colors)
{
    if (Lend(vc, n, colors))
        edit_flags |= EditLength;
    edit_flags |= EditVertexAttributes;
}

void GShell::SetVCRGBA(int n, Point4<float> const* colors)
{
    if (CopyIn(vcrgba, n, colors))
        edit_flags |= EditLength;
    edit_flags |= EditVertexAttributes;
}

void GShell::SetVCRGBAByRef(int n, Point4<float> const* colors)
{
    if (Lend(vcrgba, n, colors))
        edit_flags |= EditLength;
    edit_flags |= EditVertexAttributes;
}

// Stores coordinates for one texture unit; a unit outside 0 to GShellMaxTexUnits - 1 is ignored.
// The last argument has no effect here.
void GShell::SetVP(int unit, int n, Point3<float> const* coords, unsigned)
{
    if (unit < 0 || unit >= GShellMaxTexUnits)
        return;
    // Given coordinates for unit 0 take the place of the default ones, so the request to make
    // those is withdrawn.
    if (unit == 0)
        flags &= ~DefaultTexCoordsFlag;
    // The unit count is one past the highest unit used and does not shrink here. Setting unit 2 on
    // a shell with one unit makes it 3, and unit 1 may then be an empty array, which is why
    // readers test each unit's length.
    if (unit >= numTexUnits) {
        numTexUnits = unit + 1;
        edit_flags |= EditLength;
    }
    if (CopyIn(vp[unit], n, coords))
        edit_flags |= EditLength;
    edit_flags |= EditVertexAttributes;
}

void GShell::SetVPByRef(int unit, int n, Point3<float> const* coords, unsigned)
{
    if (unit < 0 || unit >= GShellMaxTexUnits)
        return;
    if (unit == 0)
        flags &= ~DefaultTexCoordsFlag;
    if (unit >= numTexUnits) {
        numTexUnits = unit + 1;
        edit_flags |= EditLength;
    }
    if (Lend(vp[unit], n, coords))
        edit_flags |= EditLength;
    edit_flags |= EditVertexAttributes;
}

// Returns null for a unit out of range, otherwise a pointer to the shell's own array, which may be
// empty when create is false. Asking for unit 0 first makes any pending default coordinates, so
// the caller sees real values.
Array<Point3<float>>* GShell::GetVP(int unit, bool create)
{
    if (unit < 0 || unit >= GShellMaxTexUnits)
        return nullptr;
    if (unit == 0)
        MakeDefaultTexCoords();
    // An existing array is left alone whatever its length; create just gives an empty one an
    // element per vertex.
    if (create && vp[unit].getLength() == 0) {
        vp[unit].Resize(v.getLength(), true);
        edit_flags |= EditLength;
        if (unit >= numTexUnits)
            numTexUnits = unit + 1;
    }
    return &vp[unit];
}

void GShell::SetTexGen(int unit, GTexCoordGen* generator)
{
    if (unit < 0 || unit >= GShellMaxTexUnits)
        return;
    texGen[unit] = generator;
    // A null generator empties the slot and leaves the flags and the unit count as they are.
    if (!generator)
        return;
    flags = (flags | TexGenFlag) & ~DefaultTexCoordsFlag;
    action_flags |= ActionTexGen;
    if (unit >= numTexUnits) {
        numTexUnits = unit + 1;
        edit_flags |= EditLength;
    }
}

// Per-face arrays

void GShell::SetFN(int n, Point3<float> const* normals, int normalize)
{
    // Clearing normals that do not exist must stop here, or the padding below would give the shell
    // an array of face normals it was never given.
    if (n <= 0 && fn.getLength() == 0)
        return;
    // Given normals are never dropped to be computed again.
    flags &= ~(FaceNormalsComputedFlag | FaceNormalsReleasedFlag);
    CopyIn(fn, n, normals);
    if (normalize)
        Normalize(fn);
    // Padding comes after normalizing, so Normalize sees just the normals the caller passed.
    int faces = GetFaceCount();
    if (faces > fn.getLength())
        fn.Resize(faces, true);
    // A pending face change must not mark the given normals stale.
    UpdateActions();
    edit_flags |= EditFaceAttributes;
    action_flags &= ~ActionFaceNormals;
}

namespace {

// Copies face colours and pads them to the face count; answers whether the count changed.
template <class T> bool SetFaceArray(Array<T>& a, int n, T const* src, int faces)
{
    // The length is compared after padding, not after the copy. With 12 faces and 12 old colours,
    // passing 5 colours gives 5, then 12 again, and the answer is false.
    int old = a.getLength();
    CopyIn(a, n, src);
    if (faces > a.getLength())
        a.Resize(faces, true);
    return a.getLength() != old;
}

template <class T>
void SetFaceArrayByIndex(Array<T>& a, int n, int const* index, int colourCount, T const* colours,
                         int faces, T const& white)
{
    // Missing input of either kind empties the array instead of filling it with white.
    if (n <= 0 || !index || colourCount <= 0 || !colours) {
        a.Resize(0);
        return;
    }
    // The loop writes elements, so a lent array must become the shell's own first.
    MakePrivate(a);
    a.Resize(std::max(n, faces), true);
    // Resolves each face's colour through the index; an index outside the palette gives white.
    // With 3 colours, the indexes 0, 5 and -1 give colour 0, white and white.
    for (int k = 0; k < n; ++k) {
        int i = index[k];
        a[k] = (i < 0 || i >= colourCount) ? white : colours[i];
    }
}

}  // namespace

void GShell::SetFC(int n, Point3<float> const* colors)
{
    // Without this early return, SetFaceArray would pad an uncoloured shell to its face count and
    // so give it colours.
    if (n <= 0 && fc.getLength() == 0)
        return;
    if (SetFaceArray(fc, n, colors, GetFaceCount()))
        edit_flags |= EditLength;
    edit_flags |= EditFaceAttributes;
}

void GShell::SetFCRGBA(int n, Point4<float> const* colors)
{
    if (n <= 0 && fcrgba.getLength() == 0)
        return;
    if (SetFaceArray(fcrgba, n, colors, GetFaceCount()))
        edit_flags |= EditLength;
    edit_flags |= EditFaceAttributes;
}

void GShell::SetFCByIndex(int n, int const* index, int colourCount, Point3<float> const* colours)
{
    SetFaceArrayByIndex(fc, n, index, colourCount, colours, GetFaceCount(), Point3<float>(1, 1, 1));
    edit_flags |= EditFaceAttributes;
}

void GShell::SetFCRGBAByIndex(int n, int const* index, int colourCount,
                              Point4<float> const* colours)
{
    SetFaceArrayByIndex(fcrgba, n, index, colourCount, colours, GetFaceCount(),
                        Point4<float>(1, 1, 1, 1));
    edit_flags |= EditFaceAttributes;
}

// Faces and edges

void GShell::SetFaceList(int n, int const* runs)
{
    // A piece's dropped list is replaced, not made again first.
    flags &= ~FaceListReleasedFlag;
    // The list is a sequence of runs, each a count followed by that many vertex indexes, with a
    // negative count marking a hole. A null pointer is taken as an empty list whatever n says.
    CopyIn<int>(FacesToChange(), runs ? n : 0, runs);
    FacesChanged();
    ValidateFaceList();
}

// Takes over the caller's list without copying it. Unlike SetFaceList it does not validate, so the
// indexes must already be in range for this shell's vertices.
void GShell::TakeFaceList(GFaceList&& faces)
{
    flags &= ~FaceListReleasedFlag;
    GFaceList& list = FacesToChange();
    list = std::move(faces);
    // A list built by appending may hold spare room; resizing to its own length lets that go.
    if (list.getCapacity() != list.getLength())
        list.Resize(list.getLength(), false, true);
    FacesChanged();
}

// Keeps the caller's array itself rather than a copy, and rewrites it in place. The edge flag is
// raised even for a null or empty list, so the shell then counts as having an explicit list with
// no edges.
void GShell::SetEdgeListByRef(int count, int* edges)
{
    edgeList.reset(edges);
    edgeCount = 0;
    flags |= EdgeListFlag;
    if (!edges || count <= 0)
        return;
    // Pairs that name a missing vertex are dropped.
    int limit = FaceIndexLimit();
    // Kept pairs are moved down over dropped ones. edgeCount cannot exceed k, so a write never
    // lands on a pair still to be read. With a limit of 4, the pairs 0-1, 2-9 and 3-0 become 0-1
    // and 3-0, and edgeCount ends at 2.
    for (int k = 0; k < count; ++k) {
        int a = edges[2 * k], b = edges[2 * k + 1];
        if (a < 0 || a >= limit || b < 0 || b >= limit)
            continue;
        edges[2 * edgeCount] = a;
        edges[2 * edgeCount + 1] = b;
        ++edgeCount;
    }
}

// Copying

GShell* GShell::CopyGeometry(GShell* target) const
{
    // With no target the caller receives a new shell to own. An existing target gets its positions
    // and faces replaced, vertices first so that the faces are validated against the new ones; its
    // other arrays are not touched here.
    if (!target)
        return new GShell(v.getLength(), v.getData(), Faces().getLength(), Faces().getData());
    if (target == this)
        return target;
    target->SetV(v.getLength(), v.getData());
    target->SetFaceList(Faces());
    return target;
}

GShell* GShell::Copy(GShell* target) const
{
    GShell* copy = CopyGeometry(target);
    if (copy == this)
        return copy;
    // Attributes go through the setters so that the copy's flags are updated too. Empty arrays are
    // skipped, so a target that already had such an attribute keeps it.
    if (fn.getLength())
        copy->SetFN(fn.getLength(), fn.getData(), 0);
    if (fc.getLength())
        copy->SetFC(fc.getLength(), fc.getData());
    // Making dropped normals again changes no value the shell shows.
    const_cast<GShell*>(this)->RestoreVertexNormals();
    if (vn.getLength())
        copy->SetVN(vn.getLength(), vn.getData(), 0);
    if (vc.getLength())
        copy->SetVC(vc.getLength(), vc.getData());
    // Set directly because SetVP can raise the unit count but not lower it: a target with 3 units
    // copied from a shell with 1 must end up with 1.
    if (copy->numTexUnits != numTexUnits) {
        copy->numTexUnits = numTexUnits;
        copy->edit_flags |= EditLength;
    }
    for (int u = 0; u < numTexUnits && u < GShellMaxTexUnits; ++u)
        if (vp[u].getLength())
            copy->SetVP(u, vp[u].getLength(), vp[u].getData(), 3);
    // The copy makes the same default coordinates from its own geometry when it needs them.
    if (!vp[0].getLength())
        copy->flags |= flags & DefaultTexCoordsFlag;
    return copy;
}

// Default coordinates are made on demand. The flag stands for a pending request and is dropped in
// either case, so a second call costs nothing, and coordinates that already exist win over the
// defaults.
void GShell::MakeDefaultTexCoords()
{
    if (!(flags & DefaultTexCoordsFlag))
        return;
    flags &= ~DefaultTexCoordsFlag;
    if (vp[0].getLength())
        return;
    PointArray coords;
    ComputeDefaultTexCoords(coords);
    SetVP(0, coords, 2);
}

void GShell::ComputeDefaultTexCoords(PointArray& coords)
{
    // The array needs one element per vertex before ComputeBoxParams fills it from the vertices
    // and their bounding box.
    coords.Resize(v.getLength(), true, true);
    ComputeBoxParams(*GetBBox(), v, coords);
}

// Vertex access

int GShell::GetVertexX(int i, GVertexX& vertex) const
{
    if (i < 0)
        return 0;
    const_cast<GShell*>(this)->ExpandFlatNormals();
    // The order matches the slots of GVertexX: position, normal, colour, with texture units from
    // FirstTexSlot on. A slot whose array has no element i keeps the caller's value, so callers
    // should fill in defaults beforehand. The result is 0 in all cases.
    Array<Point3<float>> const* arrays[3] = {&v, &vn, &vc};
    for (int s = 0; s < 3; ++s)
        if (i < arrays[s]->getLength())
            vertex.slot[s] = (*arrays[s])[i];
    for (int u = 0; u < numTexUnits && u < GShellMaxTexUnits; ++u)
        if (i < vp[u].getLength())
            vertex.slot[GVertexX::FirstTexSlot + u] = vp[u][i];
    return 0;
}

// The counterpart of GetVertexX: it writes the slots whose arrays reach index i and drops the
// others, without growing an array.
int GShell::SetVertexX(int i, GVertexX const& vertex)
{
    if (i < 0)
        return 0;
    ExpandFlatNormals();
    Array<Point3<float>>* arrays[3] = {&v, &vn, &vc};
    for (int s = 0; s < 3; ++s)
        if (i < arrays[s]->getLength()) {
            // The array may be lent, so it is made writable before the element is stored.
            MakeWritable(*arrays[s]);
            (*arrays[s])[i] = vertex.slot[s];
        }
    for (int u = 0; u < numTexUnits && u < GShellMaxTexUnits; ++u)
        if (i < vp[u].getLength()) {
            MakeWritable(vp[u]);
            vp[u][i] = vertex.slot[GVertexX::FirstTexSlot + u];
        }
    edit_flags |= EditV | EditVertexAttributes;
    action_flags |= ActionBBox | ActionRapid;
    return 0;
}

int GShell::GetVertex(int i, GVertex& vertex) const
{
    GVertexX x;
    // The caller's vertex is copied in before the read, so members the shell has no data for come
    // back unchanged instead of uninitialized.
    std::memcpy(static_cast<void*>(&x), &vertex, sizeof x);
    GetVertexX(i, x);
    std::memcpy(static_cast<void*>(&vertex), &x, sizeof x);
    return 0;
}

int GShell::SetVertex(int i, GVertex const& vertex)
{
    GVertexX x;
    std::memcpy(static_cast<void*>(&x), &vertex, sizeof x);
    return SetVertexX(i, x);
}

// The arrays run in parallel, so one index serves all of them. A member whose array has no element
// i keeps the caller's value.
int GShell::GetVertexI(int i, GVertexI& tuple) const
{
    if (i < 0)
        return 0;
    const_cast<GShell*>(this)->ExpandFlatNormals();
    if (i < v.getLength())
        tuple.vertex = i;
    if (i < vn.getLength())
        tuple.normal = i;
    if (i < vc.getLength())
        tuple.color = i;
    if (i < vp[0].getLength())
        tuple.texCoord = i;
    return 0;
}

int GShell::ComputeMaxVertexI(GVertexI& counts) const
{
    const_cast<GShell*>(this)->ExpandFlatNormals();
    counts.vertex = v.getLength();
    counts.normal = vn.getLength();
    counts.color = vc.getLength();
    counts.texCoord = vp[0].getLength();
    return 0;
}

// Copies at most n positions and returns how many: asking for 10 from a shell of 8 gives 8. The
// out array needs room for n points or the vertex count, whichever is less.
int GShell::GetVertexParametersNative(int n, Point3<float>* out)
{
    int count = std::min(n, v.getLength());
    if (count <= 0 || !out)
        return 0;
    std::memcpy(static_cast<void*>(out), v.getData(), sizeof(Point3<float>) * size_t(count));
    return count;
}

int GShell::FindNearestV(Point3<float> const& p, float& distance2)
{
    // With no vertices the answer is -1 and distance2 is not written.
    if (v.getLength() == 0)
        return -1;
    return v.FindNearest(p, distance2);
}

// Appending

int GShell::AppendV(Point3<float> const& p, int merge)
{
    // With merge on, a vertex close enough to p is reused: its index is returned and nothing is
    // marked as changed. Both sides of the comparison are squared, so a limit of 0.0001 accepts
    // points up to 0.01 away.
    if (merge) {
        float d2 = 0;
        int i = FindNearestV(p, d2);
        if (i >= 0 && d2 <= maxLookupDistance2)
            return i;
    }
    v.Append(p);
    edit_flags |= EditV | EditVertexCount;
    action_flags |= ActionBBox | ActionRapid;
    return v.getLength() - 1;
}

int GShell::AppendVertex(GVertex const& vertex)
{
    ExpandFlatNormals();
    v.Append(vertex.position);
    int n = v.getLength();
    // Attributes follow only where the shell already has them; an empty array stays empty, so
    // appending a coloured vertex to an uncoloured shell adds no colours. A shorter array is first
    // brought up to the new vertex count so the value lands at the new index.
    auto extend = [n](Array<Point3<float>>& a, Point3<float> const& value) {
        if (a.getLength() == 0)
            return;
        a.Resize(n, true);
        a[n - 1] = value;
    };
    extend(vn, vertex.normal);
    extend(vc, vertex.color);
    for (int u = 0; u < (vp.HasOthers() ? int(GShellMaxTexUnits) : 1); ++u)
        extend(vp[u], vertex.texCoord[u]);
    edit_flags |= EditV | EditVertexAttributes | EditVertexCount;
    action_flags |= ActionBBox | ActionRapid;
    return n - 1;
}

int GShell::AppendV(PointArray const& points, int merge, IntArray* map, Matrix const* m)
{
    PointArray moved;
    PointArray const* src = &points;
    // A private copy is needed to transform the points without touching the caller's, and also
    // when the shell appends its own vertices, since growing v could move the storage being read.
    if (m || &points == &v) {
        moved.Append(points.getLength(), points.getData());
        if (m)
            moved.Mult(*m);
        src = &moved;
    }
    int n = src->getLength();
    if (map)
        map->Resize(n);
    for (int i = 0; i < n; ++i) {
        // With merge on, each point is also compared with those appended just before it, so the
        // points A, B, A added to an empty shell give the map 0, 1, 0 when A and B are farther
        // apart than the limit. Without merge the flags are raised once after the loop.
        int index = merge ? AppendV((*src)[i], merge) : (v.Append((*src)[i]), v.getLength() - 1);
        if (map)
            (*map)[i] = index;
    }
    edit_flags |= EditV | EditVertexCount;
    action_flags |= ActionBBox | ActionRapid;
    return 0;
}

namespace {

// Appends other's per-element array when this one had exactly one element per
// old item, else empties it (or, with padTo >= 0 and a non-empty array, sizes
// it to padTo).
template <class T>
void FollowAppend(Array<T>& mine, Array<T> const& theirs, int oldCount, bool allowed, int padTo)
{
    // Lengths must match for the elements to stay lined up: 8 colours on 8 vertices plus 4 more
    // give 12. An empty array on an empty shell also matches, 0 to 0, and so takes over the
    // other's elements.
    if (allowed && mine.getLength() == oldCount && theirs.getLength() > 0) {
        Array<T> copy(theirs);  // theirs may be mine
        mine.Append(copy.getLength(), copy.getData());
    } else if (padTo >= 0 && mine.getLength() > 0) {
        mine.Resize(padTo, true);
    } else {
        mine.Resize(0);
    }
}

// The elements of a per-face array for the faces that faceOf names, one each; empty when the
// array is.
template <class T> Array<T> PerFace(Array<T> const& theirs, IntArray const& faceOf)
{
    Array<T> out;
    if (theirs.getLength() == 0)
        return out;
    out.Resize(faceOf.getLength());
    // A face that was split appears several times in faceOf: the entries 0, 0, 1 over the colours
    // red, blue give red, red, blue. A face without an element gets a default value.
    for (int k = 0; k < faceOf.getLength(); ++k) {
        const int face = faceOf[k];
        out[k] = face >= 0 && face < theirs.getLength() ? theirs[face] : T();
    }
    return out;
}

}  // namespace

// Adds the other shell's vertices, then its faces with renumbered indexes, then the attributes
// that can follow. Passing the shell itself works on copies of the points and faces, so the lists
// are not read while they grow.
int GShell::Append(GShell& other, int merge, Matrix const* m)
{
    // Coordinates follow only where both shells hold them: pending ones are made first.
    MakeDefaultTexCoords();
    other.MakeDefaultTexCoords();
    RestoreFaceNormals();
    other.RestoreFaceNormals();
    RestoreVertexNormals();
    other.RestoreVertexNormals();
    // Both counts must be taken before anything is added; FollowAppend compares the old array
    // lengths with them.
    int oldFaces = GetFaceCount();
    int oldVertices = v.getLength();
    IntArray map;
    AppendV(other.v, merge, &map, m);

    GFaceList scratch;
    IntArray faceOf;  // a polyline's colour and normal go with every segment it becomes
    other.GetFaceList(scratch, &faceOf);
    int mapped = map.getLength();
    GFaceList& f = FacesToChange();
    scratch.ForEachRun([&](FaceRun const& run) {
        // The run's count is known only after its indexes are filtered, so a placeholder is
        // written and filled in later. Its position is kept as an index because appending may move
        // the list. A run 0, 1, 2, 9 with 8 mapped vertices loses the 9 and gets count 3.
        int countAt = f.getLength();
        f.Append(0);
        int kept = 0;
        for (int k = 0; k < run.size; ++k) {
            int i = run.index[k];
            if (i < 0 || i >= mapped)
                continue;
            f.Append(map[i]);
            ++kept;
        }
        // An emptied hole is removed along with its placeholder, because minus zero is just 0 and
        // would no longer read as a hole. An emptied face stays, with count 0.
        if (run.IsHole() && kept == 0)
            f.Resize(countAt);
        else
            f[countAt] = run.IsHole() ? -kept : kept;
    });
    FacesChanged();

    // Without merge, vertex i of the other shell lands at oldVertices + i, so per-vertex arrays
    // can simply be joined. Merged vertices break that correspondence.
    if (!merge) {
        int vertices = v.getLength();
        // Normals are joined only when there is no matrix, since the matrix is applied to
        // positions alone. Where joining is impossible, normals and coordinates are emptied, while
        // existing colours are kept and sized to the new count.
        FollowAppend(vn, other.vn, oldVertices, !m, -1);
        FollowAppend(vc, other.vc, oldVertices, true, vertices);
        FollowAppend(vp[0], other.vp[0], oldVertices, true, -1);
        FollowAppend(fn, PerFace(other.fn, faceOf), oldFaces, !m, -1);
        FollowAppend(fc, PerFace(other.fc, faceOf), oldFaces, true, GetFaceCount());
        edit_flags |= EditVertexAttributes | EditFaceAttributes | EditLength;
    }
    return 0;
}
