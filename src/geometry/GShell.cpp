#include "geometry/GShell.h"

#include "base/GReporter.h"
#include "geometry/GSubMesh.h"
#include "geometry/GTopologySource.h"
#include "geometry/Meshobj.h"
#include "geometry/PackedTopology.h"
#include "geometry/RAPID_model.h"
#include "scenegraph/SnFieldRegistration.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

SN_NODE_IMPLEMENT(GShell, GObject)

int GShell::maxSubMeshVertices = 32767;
const float GShell::maxLookupDistance2 = 1e-6f;
const uint32_t GShell::initial_flags = 0;
const uint32_t GShell::initial_edit_flags = 0x80;

BBox3<float>* GShell::GetBBox()
{
    if (action_flags & ActionBBox) {
        // A shell whose vertices were all removed has no extent any more.
        if (v.getLength() == 0)
            bbox.SetEmpty();
        else
            ComputeBBox(bbox);
        action_flags &= ~ActionBBox;
    }
    return &bbox;
}

bool GShell::getBBox(BBox3<float>& box)
{
    box = *GetBBox();
    return !box.IsEmpty();
}

GVertexI* GShell::GetMaxI()
{
    if (action_flags & ActionMaxI) {
        ComputeMaxVertexI(maxI);
        action_flags &= ~ActionMaxI;
    }
    return &maxI;
}

PointArray* GShell::GetFN()
{
    if (fn.getLength() == 0 || (action_flags & ActionFaceNormals))
        ComputeFaceNormals(0);
    return &fn;
}

void GShell::RestoreFaceNormals()
{
    if (flags & FaceNormalsReleasedFlag)
        GetFN();
}

void GShell::RestoreVertexNormals()
{
    UnpackDrawingNormals();
    ExpandFlatNormals();
    if (flags & VertexNormalsReleasedFlag)
        GetVN();
}

void GShell::ExpandFlatNormals()
{
    if (!(flags & VertexNormalsFlatFlag))
        return;
    flags &= ~VertexNormalsFlatFlag;
    const int n = flatNormalCount;
    flatNormalCount = 0;
    if (vn.getLength() != 1 || n < 1)
        return;
    const Point3<float> normal = vn[0];
    vn.Resize(n, false, true);
    for (int i = 1; i < n; ++i)
        vn[i] = normal;
}

void GShell::HoldFlatNormals()
{
    const int n = vn.getLength();
    if (!(flags & PlanarFlag) || !(flags & VertexNormalsComputedFlag) ||
        (flags & (VertexNormalsFlatFlag | NoVertexNormalsFlag | NormalsPackedFlag | TexGenFlag)) ||
        (action_flags & ActionVertexNormals) || IsDynamic() || cutFrom || subMeshes || n < 2 ||
        n != v.getLength() || vn.isBorrowed() || !UsesVertexArrays())
        return;
    Point3<float> const* p = vn.getData();
    for (int i = 1; i < n; ++i)
        if (std::memcmp(&p[i], &p[0], sizeof p[0]) != 0)
            return;
    vn.Resize(1, false, true);
    flatNormalCount = n;
    flags |= VertexNormalsFlatFlag;
    // The face normals only made these: drawing with them makes them again.
    if ((flags & FaceNormalsComputedFlag) && fn.getLength()) {
        fn = PointArray();
        flags |= FaceNormalsReleasedFlag;
    }
}

void GShell::RestoreFaceList()
{
    if ((flags & FaceListReleasedFlag) && cutFrom)
        cutFrom->RemakePieceFaces();
    RestoreOwnFaceList();
    if (flags & TopologyLeftFlag) {
        RemakeLeftTopology();
        return;
    }
    if ((flags & TopologyPackedFlag) && packed) {
        if (packed->Unpack(faceRuns, PackedTuples())) {
            flags &= ~TopologyPackedFlag;
            return;
        }
        // The lists stay packed for the next reader to try again; this one meets no faces
        // rather than made-up ones, and the pieces go on drawing the shell.
        if (!unpackReported && GReporter::current)
            GReporter::current->Error("Shell: packed face list of %d entries could not be "
                                      "unpacked (out of memory?): its faces are left out",
                                      packed->FaceListLength());
        unpackReported = true;
    }
}

bool GShell::RemakeLeftTopology()
{
    flags &= ~TopologyLeftFlag;
    // A shell whose lists a reader needed packs them from then on: readers that come back
    // (collision near the viewer, picks under the pointer, writers) unpack them for less than
    // the source's work, and the lists do not stay plain.
    topologyRemade = true;
    Array<GVertexI>* tuples = PackedTuples();
    if (topologySource && topologySource->RemakeTopology(*this, faceRuns, tuples) &&
        faceRuns.getLength() == leftFaceLength &&
        (tuples ? tuples->getLength() : 0) == leftTupleCount && TopologyHash() == leftHash)
        return true;
    // Made from values that changed since (a coordinate change comes before its patch): no
    // faces rather than others, and the builder builds the shell again.
    faceRuns = GFaceList();
    if (tuples)
        *tuples = Array<GVertexI>();
    if (topologySource)
        topologySource->TopologyNotRemade(*this);
    topologySource = nullptr;
    topologyLost = true;
    return false;
}

uint64_t GShell::TopologyHash()
{
    // FNV-1a over the entries taken two 32-bit words at a time (an odd last one alone), and
    // the count: every entry and every tuple field counts, in half the steps of one a word.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t const* p, size_t n) {
        size_t i = 0;
        for (; i + 1 < n; i += 2) {
            uint64_t pair;
            std::memcpy(&pair, p + i, sizeof pair);
            h = (h ^ pair) * 1099511628211ull;
        }
        if (i < n)
            h = (h ^ p[i]) * 1099511628211ull;
        h = (h ^ n) * 1099511628211ull;
    };
    mix(reinterpret_cast<uint32_t const*>(faceRuns.getData()), size_t(faceRuns.getLength()));
    if (Array<GVertexI>* tuples = PackedTuples())
        mix(reinterpret_cast<uint32_t const*>(tuples->getData()),
            sizeof(GVertexI) / sizeof(uint32_t) * size_t(tuples->getLength()));
    return h;
}

void GShell::LeaveTopologySource()
{
    if ((flags & TopologyLeftFlag) && getRefCount() > 1)
        RestoreFaceList();
    else if (flags & TopologyLeftFlag)
        flags &= ~TopologyLeftFlag;  // its last holder lets it go: the lists are not needed
    topologySource = nullptr;
}

int GShell::FaceListLength() const
{
    if (flags & TopologyLeftFlag)
        return leftFaceLength;
    return (flags & TopologyPackedFlag) && packed ? packed->FaceListLength() : Faces().getLength();
}

size_t GShell::TopologyBytes() const
{
    return sizeof(int) * size_t(faceRuns.getCapacity()) + (packed ? packed->ByteCount() : 0);
}

GFaceList& GShell::FacesToChange()
{
    if (HoldsPackedTopology())
        return faceRuns;
    packed.reset();
    keepTopology = false;      // changed lists may pack
    topologySource = nullptr;  // nor would their source make them so again
    flags &= ~FaceListReleasedFlag;
    return faceRuns;
}

bool GShell::HoldsPackedTopology()
{
    RestoreFaceList();
    if (!(flags & TopologyPackedFlag) || !packed) {
        flags &= ~TopologyPackedFlag;
        return false;
    }
    // The packed lists are the only copy of the faces: they stay until an unpack works, and the
    // change goes to the empty lists that the next unpack refills.
    if (!changeLostReported && GReporter::current)
        GReporter::current->Error("Shell: a change of a face list that could not be unpacked "
                                  "(out of memory?) is left out; the faces are kept");
    changeLostReported = true;
    return true;
}

void GShell::PackTopology(Fold fold)
{
    if (MakePack(fold))
        WaitForFold();
}

bool GShell::MakePack(Fold fold)
{
    // Only while the pieces are up to date: a pending rebuild or refresh reads the lists at once.
    // A shell whose vertex data change at run time reads them at every change: it keeps them.
    if (!PacksTopology() || !subMeshes || IsDynamic() ||
        (flags & (TopologyPackedFlag | TopologyLeftFlag)) || keepTopology ||
        faceRuns.getLength() == 0 ||
        (action_flags & (ActionRebuild | ActionRefresh | ActionRefreshMore)))
        return false;
    if (topologySource && !topologyRemade && !packed) {
        // Its source makes the lists again for a reader: nothing is kept in their place but
        // what checks them when they come back.
        Array<GVertexI>* tuples = PackedTuples();
        leftHash = TopologyHash();
        leftFaceLength = faceRuns.getLength();
        leftTupleCount = tuples ? tuples->getLength() : 0;
        faceRuns = GFaceList();
        if (tuples)
            *tuples = Array<GVertexI>();
        flags |= TopologyLeftFlag;
        return false;
    }
    bool waits = false;
    if (!packed) {
        // The lists go only once their packed form was read back whole: a pack that cannot be
        // read now keeps them as they are.
        auto made = std::make_unique<PackedTopology>(
            faceRuns, PackedTuples(),
            fold == Fold::Now ? PackedTopology::When::Now : PackedTopology::When::Later);
        if (!made->ReadsBack()) {
            if (GReporter::current)
                GReporter::current->Warning("Shell: packed face list of %d entries could not "
                                            "be read back: kept unpacked",
                                            faceRuns.getLength());
            keepTopology = true;
            return false;
        }
        packed = std::move(made);
        waits = !packed->Folded() && fold != Fold::Now;
    }
    faceRuns = GFaceList();
    if (Array<GVertexI>* tuples = PackedTuples())
        *tuples = Array<GVertexI>();
    flags |= TopologyPackedFlag;
    return waits;
}

namespace {
// The shells waiting for FoldPackedTopologies, oldest first. A shell leaves the chain when it
// is destroyed, whichever thread lets it go.
std::mutex foldLock;
GShell* foldFirst = nullptr;
GShell* foldLast = nullptr;
int foldCount = 0;
}  // namespace

void GShell::WaitForFold()
{
    std::lock_guard<std::mutex> hold(foldLock);
    if (foldWaits)
        return;
    foldWaits = true;
    foldPrevious = foldLast;
    foldNext = nullptr;
    (foldLast ? foldLast->foldNext : foldFirst) = this;
    foldLast = this;
    ++foldCount;
}

void GShell::LeaveFold()
{
    std::lock_guard<std::mutex> hold(foldLock);
    if (!foldWaits)
        return;
    (foldPrevious ? foldPrevious->foldNext : foldFirst) = foldNext;
    (foldNext ? foldNext->foldPrevious : foldLast) = foldPrevious;
    foldPrevious = foldNext = nullptr;
    foldWaits = false;
    --foldCount;
}

int GShell::FoldPackedTopologies(size_t plainBytes)
{
    std::lock_guard<std::mutex> hold(foldLock);
    size_t read = 0;
    while (foldFirst && read < plainBytes) {
        GShell* s = foldFirst;
        // A pack made again since (the lists changed) waits anew when it is made.
        if (s->packed && !s->packed->Folded()) {
            read += s->packed->PlainByteCount();
            s->packed->Fold();
        }
        foldFirst = s->foldNext;
        (foldFirst ? foldFirst->foldPrevious : foldLast) = nullptr;
        s->foldPrevious = s->foldNext = nullptr;
        s->foldWaits = false;
        --foldCount;
    }
    return foldCount;
}

void GShell::ReleaseFaceList()
{
    // Only a piece can make its faces again, and only an index list of triangles draws them;
    // a flat shell of triangles makes its list again from that index list itself.
    if ((flags & (FaceListReleasedFlag | KeepPrimitivesFlag | PickedFlag)) ||
        !faceRuns.getLength() || indexList.getCount() == 0 || indexType != D3DPT_TRIANGLELIST ||
        primitives.getLength())
        return;
    if (!cutFrom && !IndexListHoldsFaces())
        return;
    faceRuns = GFaceList();
    flags |= FaceListReleasedFlag;
}

bool GShell::IndexListHoldsFaces() const
{
    const int n = indexList.getCount();
    if (!(flags & PlanarFlag) || !(flags & TrianglesFlag) || (flags & HolesFlag) || subMeshes ||
        IsDynamic() || !indexList.isShort() || n % 3 != 0 || faceRuns.getLength() != n / 3 * 4)
        return false;
    int const* f = faceRuns.getData();
    for (int t = 0; t < n / 3; ++t, f += 4)
        if (f[0] != 3 || uint32_t(f[1]) != indexList[3 * t] ||
            uint32_t(f[2]) != indexList[3 * t + 1] || uint32_t(f[3]) != indexList[3 * t + 2])
            return false;
    return true;
}

void GShell::RestoreOwnFaceList()
{
    if (!(flags & FaceListReleasedFlag) || cutFrom)
        return;
    flags &= ~FaceListReleasedFlag;
    const int triangles = indexList.getCount() / 3;
    faceRuns.Resize(4 * triangles, false, true);
    int* f = faceRuns.getData();
    for (int t = 0; t < triangles; ++t, f += 4) {
        f[0] = 3;
        f[1] = int(indexList[3 * t]);
        f[2] = int(indexList[3 * t + 1]);
        f[3] = int(indexList[3 * t + 2]);
    }
}

PointArray* GShell::GetVN()
{
    UnpackDrawingNormals();  // a piece's normals come from its source, not from its own faces
    ExpandFlatNormals();
    if (vn.getLength() == 0 || (action_flags & ActionVertexNormals))
        ComputeVertexNormals();
    return &vn;
}

void GShell::Zero()
{
    RestoreFaceList();  // the flags that say what was dropped are reset below
    numTexUnits = 1;
    flags = initial_flags;
    edit_flags = initial_edit_flags;
    action_flags = 0;
    texGen.Reset();
    maxI = GVertexI();
    faceCount = 0;
    // Released rather than forgotten, so that nothing leaks.
    facePlanes.reset();
    edgeList.reset();
    edgeCount = 0;
    subMeshes.reset();
    indexCount = 0;
    indexType = D3DPRIMITIVETYPE(0);
    rapidModel.reset();
}

int GShell::UpdateActions()
{
    uint32_t e = edit_flags;
    if (e == 0)
        return 0;
    bool texGenerated = (flags & TexGenFlag) != 0;
    if (e & (EditV | EditNew)) {
        action_flags |= ActionMaxI | ActionBBox | ActionRapid;
        if (texGenerated)
            action_flags |= ActionTexGen;
    }
    if (e & (EditV | EditVertexAttributes))
        action_flags |= (e & EditVertexCount) ? ActionRebuild : ActionRefresh;
    if (e & (EditLength | EditFaceAttributes)) {
        action_flags |= ActionRebuild;
        if (texGenerated)
            action_flags |= ActionTexGen;
    }
    if (e & (EditV | EditFaces))
        action_flags |= ActionMaxI | ActionFaceNormals | ActionVertexNormals;
    if (e & EditNew) {
        action_flags |= ActionRebuild | ActionRapid;
        if (flags & KeepPrimitivesFlag)
            action_flags |= ActionPrimitives;
    }
    if (e & EditFaces) {
        action_flags |= ActionRebuild | ActionRapid;
        flags &= ~(TrianglesFlag | HolesFlag);
        faceCount = 0;
        GetFaceCount();
        flags &= ~EdgeListFlag;
        if (flags & KeepPrimitivesFlag)
            action_flags |= ActionPrimitives;
        else
            primitives.Resize(0);
        edgeInfo.Resize(0);
    }
    edit_flags = EditChanged;
    return 1;
}

int GShell::Update()
{
    int result = UpdateActions();
    if (action_flags & ActionPrimitives)
        ComputePrimitiveList(0);
    return result;
}

SnNode* GShell::EvalAs(TypeId type, int)
{
    return type == Id() ? this : nullptr;
}

void GShell::Term()
{
    primitives.Resize(0);
    RestoreOwnFaceList();  // the index list is its only copy
    indexList.Clear();
    action_flags |= ActionRebuild;
}

int GShell::ComputePrimitiveList(int)
{
    int count = 0;
    int* list = nullptr;
    GFaceList const& f = Faces();
    compute_facelist_tristrips(f.getLength(), f.getData(), &count, &list, -12, -1, 1);
    primitives.Resize(0);
    primitives.Append(count, list);
    std::free(list);
    edit_flags |= EditPrimitives;
    action_flags &= ~ActionPrimitives;
    return 0;
}

void GShell::FacesChanged()
{
    edit_flags |= EditFaces;
    flags &= ~(TrianglesFlag | HolesFlag);
    faceCount = 0;
}

int GShell::ValidateFaceList()
{
    int limit = FaceIndexLimit();
    GFaceList& f = FacesToChange();
    int n = f.getLength();
    int* p = f.getData();
    int dropped = 0;
    int out = 0;
    bool cut = false;
    // Compacts in place: the write position never passes the read position.
    ForEachRun(p, n, [&](FaceRun const& run) {
        cut = cut || run.truncated;
        int countAt = out++;
        int kept = 0;
        for (int k = 0; k < run.size; ++k) {
            int i = run.index[k];
            if (i < 0 || i >= limit) {
                ++dropped;
                continue;
            }
            p[out++] = i;
            ++kept;
        }
        if (run.IsHole() && kept == 0)
            out = countAt;  // an empty hole would turn into a face
        else
            p[countAt] = run.IsHole() ? -kept : kept;
    });
    if (dropped == 0 && !cut && out == n)
        return 0;
    f.Resize(out);
    if (GReporter::current) {
        if (dropped)
            GReporter::current->Warning(
                "Face list: %d vertex indices out of range (%d vertices) dropped", dropped, limit);
        if (cut)
            GReporter::current->Warning("Face list: last run longer than the list, cut");
    }
    FacesChanged();
    return dropped;
}

GShell* GShell::NewSubMeshShell() const
{
    return new GShell;
}
