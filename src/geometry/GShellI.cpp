// Construction, tuple access, expansion and copying of indexed shells.

#include "geometry/GShellI.h"

#include "geometry/GPolylineI.h"
#include "geometry/PackedTopology.h"
#include "geometry/PrimitiveBuilders.h"
#include "geometry/ShellArrays.h"
#include "scenegraph/SnFieldRegistration.h"

#include <algorithm>

using namespace ShellArrays;

// Builds indexed shells, reads and edits their corner tuples, and expands or copies them into
// other shells. A face list entry names a tuple, and the tuple leads on to a position, normal,
// colour and texture coordinate. Methods that edit tuples raise EditTuples and EditV, and Update
// turns EditTuples into a request for new column maxima, which size the arrays the tuples index.
// ComputeShell gives a plain target one vertex per tuple, so the face list carries over without
// renumbering.
SN_NODE_IMPLEMENT(GShellI, GShell)

GShellI::GShellI()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

GShellI::GShellI(int n, Point3<float> const* points, int faceListLength, int const* faces,
                 bool perFaceNormals)
    : GShellI()
{
    // A negative count or a null array counts as no points, so the shared-tuple branch below then
    // makes no tuples either.
    if (n < 0 || !points)
        n = 0;
    GShell::SetV(n, points);
    Array<GVertexI>& vi = TuplesToChange();
    GFaceList& f = FacesToChange();
    if (!perFaceNormals) {
        vi.Resize(n);
        for (int i = 0; i < n; ++i)
            vi[i] = GVertexI {i, i, i, i};
        // A null list is passed on with length zero, whatever faceListLength says.
        CopyIn<int>(f, faces ? faceListLength : 0, faces);
    } else {
        // One tuple per corner; the corners of a face share its normal slot.
        IntArray runs;
        if (faces && faceListLength > 0)
            runs.Append(faceListLength, faces);
        vi.Resize(0);
        f.Resize(0);
        ForEachRun(runs.getData(), runs.getLength(), [&](FaceRun const& run) {
            // The run's count is copied as it stands, while run.size drives the loop. For faces
            // {3, 0, 1, 2, 3, 0, 2, 3} the tuples are numbered 0 to 5 and the list becomes {3, 0,
            // 1, 2, 3, 3, 4, 5}; tuple 3 is {0, 1, 0, 0}, position 0 with the normal of face 1.
            f.Append(run.count);
            for (int k = 0; k < run.size; ++k) {
                int i = run.index[k];
                f.Append(vi.getLength());
                vi.Append(GVertexI {i, run.face, i, i});
            }
        });
    }
    FacesChanged();
    // Runs once the tuples are in place, because a face index is good only below the tuple count.
    ValidateFaceList();
    edit_flags |= EditTuples | EditV;
}

GShellI::~GShellI() = default;

int GShellI::Update()
{
    // Raised ahead of the base Update, so that methods such as SetVertexI, which set edit bits
    // alone, still get new index maxima requested.
    if (edit_flags & EditTuples)
        action_flags |= ActionMaxI;
    return GShell::Update();
}

// Tuples

void GShellI::TuplesChanged(int oldCount)
{
    const int count = TupleCount();
    if (count != oldCount)
        edit_flags |= EditVertexCount;
    edit_flags |= EditTuples | EditV;
    action_flags |= ActionMaxI;
    // Only a shorter list can leave face indices past its end, so growth skips the check.
    if (count < oldCount)
        ValidateFaceList();
}

void GShellI::SetVertices(int n, GVertexI const* tuples)
{
    // The old count has to be read before the copy replaces the tuples, or TuplesChanged could not
    // tell that the number changed.
    int old = TupleCount();
    CopyIn(TuplesToChange(), n, tuples);
    TuplesChanged(old);
}

void GShellI::SetVertices(Array<GVertexI> const& tuples)
{
    SetVertices(tuples.getLength(), tuples.getData());
}

int GShellI::TupleCount() const
{
    // The count comes from wherever the tuples are described at the moment. While they are packed
    // cornerTuples is empty, so its own length would wrongly read as zero.
    if (flags & TopologyLeftFlag)
        return leftTupleCount;
    return (flags & TopologyPackedFlag) && packed ? packed->TupleCount() : cornerTuples.getLength();
}

size_t GShellI::TopologyBytes() const
{
    // Capacity rather than length, so reserved but unused room is counted as well.
    return GShell::TopologyBytes() + sizeof(GVertexI) * size_t(cornerTuples.getCapacity());
}

Array<GVertexI>& GShellI::TuplesToChange()
{
    if (HoldsPackedTopology())
        return cornerTuples;
    packed.reset();
    keepTopology = false;      // changed lists may pack
    topologySource = nullptr;  // nor would their source make them so again
    return cornerTuples;
}

// Returns 0 on success; for an index out of range it returns -1 and leaves the caller's tuple as
// it was.
int GShellI::GetVertexI(int i, GVertexI& tuple) const
{
    Array<GVertexI> const& vi = Tuples();
    if (i < 0 || i >= vi.getLength())
        return -1;
    tuple = vi[i];
    return 0;
}

int GShellI::SetVertexI(int i, GVertexI const& tuple)
{
    Array<GVertexI>& vi = TuplesToChange();
    if (i < 0 || i >= vi.getLength())
        return -1;
    // An element is about to be overwritten in place, so the array must first stop sharing its
    // storage with other holders. A bad index has already returned, without a copy or an edit bit.
    MakePrivate(vi);
    vi[i] = tuple;
    edit_flags |= EditTuples | EditV;
    return 0;
}

// Two checks are made, the tuple index and then the position index inside it. The result points
// into v, so it lasts only until v is resized or swapped.
Point3<float> const* GShellI::TuplePosition(int t) const
{
    Array<GVertexI> const& vi = Tuples();
    if (t < 0 || t >= vi.getLength())
        return nullptr;
    int p = vi[t].vertex;
    return p >= 0 && p < v.getLength() ? &v[p] : nullptr;
}

int GShellI::GetVertexX(int i, GVertexX& vertex) const
{
    Array<GVertexI> const& vi = Tuples();
    if (i < 0 || i >= vi.getLength())
        return -1;
    GVertexI const& t = vi[i];
    // An index outside its array leaves the slot untouched, so the caller's earlier value
    // survives; ComputeShell relies on this with its scratch vertex.
    auto take = [&](PointArray const& a, int index, int slot) {
        if (index >= 0 && index < a.getLength())
            vertex.slot[slot] = a[index];
    };
    take(v, t.vertex, GVertexX::PositionSlot);
    take(vn, t.normal, GVertexX::NormalSlot);
    take(vc, t.color, GVertexX::ColorSlot);
    for (int u = 0; u < numTexUnits && u < GShellMaxTexUnits; ++u)
        if (t.texCoord >= 0 && t.texCoord < vp[u].getLength())
            vertex.slot[GVertexX::FirstTexSlot + u] = vp[u][t.texCoord];
    return 0;
}

int GShellI::ComputeMaxVertexI(GVertexI& counts) const
{
    // The largest index of each column, then its count: an index from a file may be the largest
    // int32, whose count saturates there; none above -1 counts none.
    int32_t vertex = -1, normal = -1, color = -1, texCoord = -1;
    Array<GVertexI> const& vi = Tuples();
    GVertexI const* t = vi.getData();
    for (int i = 0; i < vi.getLength(); ++i) {
        vertex = std::max(vertex, t[i].vertex);
        normal = std::max(normal, t[i].normal);
        color = std::max(color, t[i].color);
        texCoord = std::max(texCoord, t[i].texCoord);
    }
    // The sum is made in 64 bits because adding one to INT32_MAX would overflow an int32: -1 gives
    // 0, 4 gives 5 and INT32_MAX stays as it is.
    auto count = [](int32_t index) {
        return int32_t(std::min<int64_t>(int64_t(index) + 1, INT32_MAX));
    };
    counts = GVertexI {count(vertex), count(normal), count(color), count(texCoord)};
    return 0;
}

void GShellI::ComputeDefaultTexCoords(PointArray& coords)
{
    // GetMaxI holds counts, not largest indices, so it is the array length as it stands.
    coords.Resize(GetMaxI()->texCoord, true, true);
    ComputeBoxParams(*GetBBox(), Tuples(), v, coords);
}

// Appending

int GShellI::AppendVertex(GVertexI const& t, int reuse)
{
    Array<GVertexI>& vi = TuplesToChange();
    // The search is linear and compares position and normal alone: on a match the colour and
    // texCoord of t are dropped and no edit bit is raised.
    if (reuse)
        for (int i = 0; i < vi.getLength(); ++i)
            if (vi[i].vertex == t.vertex && vi[i].normal == t.normal)
                return i;
    vi.Append(t);
    edit_flags |= EditVertexCount | EditV | EditTuples;
    action_flags |= ActionMaxI;
    return vi.getLength() - 1;
}

int GShellI::AppendVertex(Point3<float> const& p, int merge)
{
    // Released normals come back first, because the length tests below read vn.
    RestoreVertexNormals();
    int k = AppendV(p, merge);
    // An array already in use grows to cover k, so that the tuple {k, k, k, k} finds an entry
    // there; an empty one stays empty and its index reads as left out. With four normals and k =
    // 4, vn grows to five.
    for (Array<Point3<float>>* a :
         {static_cast<Array<Point3<float>>*>(&vn), &vp[0], static_cast<Array<Point3<float>>*>(&vc)})
        if (a->getLength() && k >= a->getLength())
            a->Resize(k + 1, true);
    return AppendVertex(GVertexI {k, k, k, k}, merge);
}

int GShellI::AppendVertex(GVertex const& g)
{
    RestoreVertexNormals();
    v.Append(g.position);
    int k = v.getLength() - 1;
    // The arrays may differ in length, so each index comes from its own array. With 8 positions, 3
    // normals and no colours beforehand, the tuple gets vertex 8, normal 3 and colour 8, which
    // lies outside the empty array and so reads as left out.
    auto add = [k](Array<Point3<float>>& a, Point3<float> const& value) {
        if (a.getLength() == 0)
            return k;
        a.Append(value);
        return a.getLength() - 1;
    };
    GVertexI t;
    t.vertex = k;
    t.normal = add(vn, g.normal);
    t.color = add(vc, g.color);
    t.texCoord = add(vp[0], g.texCoord[0]);
    for (int u = 1; u < numTexUnits && u < GShellMaxTexUnits; ++u)
        if (vp[u].getLength())
            vp[u].Append(g.texCoord[u]);
    edit_flags |= EditV | EditVertexCount;
    action_flags |= ActionBBox | ActionRapid;
    return AppendVertex(t, 0);
}

void GShellI::AppendTriangle(int a, int b, int c, int faceNormal, int faceColor,
                             bool normalPerVertex, bool colorPerFace)
{
    Array<GVertexI>& vi = TuplesToChange();
    GFaceList& f = FacesToChange();
    int k = vi.getLength();
    for (int i : {a, b, c}) {
        GVertexI t {i, normalPerVertex ? i : faceNormal, colorPerFace ? faceColor : i, i};
        vi.Append(t);
    }
    MakePrivate(f);
    // Corners are not shared with earlier triangles: with six tuples present the run is {3, 6, 7,
    // 8}.
    int run[4] = {3, k, k + 1, k + 2};
    f.Append(4, run);
    edit_flags |= EditVertexCount | EditV | EditTuples;
    action_flags |= ActionMaxI;
    FacesChanged();
}

// Expansion and copying

GShell* GShellI::ComputeShell(GShell* target, int withAttributes)
{
    if (!target)
        target =
            dynamic_cast<GPolylineI*>(this) ? static_cast<GShell*>(new GPolylineI) : new GShell;
    if (target == this)
        return target;
    if (withAttributes) {
        // Done before any length is tested, since the lengths decide which attributes the target
        // receives.
        MakeDefaultTexCoords();
        RestoreFaceNormals();
        RestoreVertexNormals();
    }
    Array<GVertexI> const& vi = Tuples();
    int n = vi.getLength();
    // Plain targets get room for one coordinate per tuple, filled later by SetVertexX; indexed
    // targets get the arrays as they are, since their tuples still index them.
    auto copyUnits = [&](GShell& s, bool sizeToTuples) {
        if (s.numTexUnits != numTexUnits) {
            s.numTexUnits = numTexUnits;
            s.edit_flags |= EditLength;
        }
        for (int u = 0; u < numTexUnits && u < GShellMaxTexUnits; ++u)
            if (vp[u].getLength()) {
                if (sizeToTuples)
                    s.SetVP(u, n, nullptr, 2);
                else
                    s.SetVP(u, vp[u].getLength(), vp[u].getData(), 2);
            }
    };
    if (GShellI* indexed = dynamic_cast<GShellI*>(target)) {
        indexed->SetV(v);
        indexed->SetVertices(vi);
        if (withAttributes) {
            if (vn.getLength())
                indexed->SetVN(vn, 0);
            if (vc.getLength())
                indexed->SetVC(vc);
            copyUnits(*indexed, false);
        }
    } else {
        // Null data only sizes the arrays; the loop below writes the values, tuple i becoming
        // vertex i.
        target->SetV(n, nullptr);
        if (withAttributes) {
            if (vn.getLength())
                target->SetVN(n, nullptr, 0);
            if (vc.getLength())
                target->SetVC(n, nullptr);
            copyUnits(*target, true);
        }
        // One scratch vertex: an attribute a tuple leaves out keeps the
        // previous tuple's value.
        GVertexX x = {};
        for (int i = 0; i < n; ++i) {
            GetVertexX(i, x);
            target->SetVertexX(i, x);
        }
    }
    target->SetFaceList(Faces());
    target->UpdateActions();
    if (withAttributes) {
        // Cleared after UpdateActions, so that a pending request does not replace the normals just
        // copied.
        if (target->vn.getLength())
            target->action_flags &= ~ActionVertexNormals;
        // Face normals and colours go by face number, which expansion does not change, so they are
        // copied whole.
        if (fn.getLength())
            target->SetFN(fn, 0);
        if (fc.getLength())
            target->SetFC(fc);
        target->flags |= flags & (NoVertexNormalsFlag | TrianglesFlag);
    }
    return target;
}

SnNode* GShellI::EvalAs(TypeId type, int withAttributes)
{
    if (type == Id())
        return this;
    // The plain shell of the same kind: an indexed polyline's runs stay open lines.
    if (type == TypeId(GShell::info))
        return ComputeShell(NewSubMeshShell(), withAttributes);
    return nullptr;
}

// Attribute arrays are not copied. The tuples keep their normal, colour and texture indices, which
// read as left out while the target lacks those arrays.
GShell* GShellI::CopyGeometry(GShell* target) const
{
    if (target == this)
        return target;
    if (!target)
        target = new GShellI;
    target->SetV(v);
    if (GShellI* indexed = dynamic_cast<GShellI*>(target))
        indexed->SetVertices(Tuples());
    target->SetFaceList(Faces());
    return target;
}
