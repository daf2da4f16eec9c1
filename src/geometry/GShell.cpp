#include "geometry/GShell.h"

#include "base/GReporter.h"
#include "geometry/GSubMesh.h"
#include "geometry/Meshobj.h"
#include "geometry/PackedTopology.h"
#include "geometry/RAPID_model.h"
#include "scenegraph/SnFieldRegistration.h"

#include <cstdlib>
#include <cstring>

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
    if (flags & VertexNormalsReleasedFlag)
        GetVN();
}

void GShell::RestoreFaceList()
{
    if ((flags & FaceListReleasedFlag) && cutFrom)
        cutFrom->RemakePieceFaces();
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

int GShell::FaceListLength() const
{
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
    keepTopology = false;  // changed lists may pack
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

void GShell::PackTopology()
{
    // Only while the pieces are up to date: a pending rebuild or refresh reads the lists at once.
    // A shell whose vertex data change at run time reads them at every change: it keeps them.
    if (!PacksTopology() || !subMeshes || IsDynamic() || (flags & TopologyPackedFlag) ||
        keepTopology || faceRuns.getLength() == 0 ||
        (action_flags & (ActionRebuild | ActionRefresh | ActionRefreshMore)))
        return;
    if (!packed) {
        // The lists go only once their packed form was read back whole: a pack that cannot be
        // read now keeps them as they are.
        auto made = std::make_unique<PackedTopology>(faceRuns, PackedTuples());
        if (!made->ReadsBack()) {
            if (GReporter::current)
                GReporter::current->Warning("Shell: packed face list of %d entries could not "
                                            "be read back: kept unpacked",
                                            faceRuns.getLength());
            keepTopology = true;
            return;
        }
        packed = std::move(made);
    }
    faceRuns = GFaceList();
    if (Array<GVertexI>* tuples = PackedTuples())
        *tuples = Array<GVertexI>();
    flags |= TopologyPackedFlag;
}

void GShell::ReleaseFaceList()
{
    // Only a piece can make its faces again, and only an index list of triangles draws them.
    if (!cutFrom || (flags & (FaceListReleasedFlag | KeepPrimitivesFlag)) ||
        !faceRuns.getLength() || indexList.getCount() == 0 || indexType != D3DPT_TRIANGLELIST ||
        primitives.getLength())
        return;
    faceRuns = GFaceList();
    flags |= FaceListReleasedFlag;
}

PointArray* GShell::GetVN()
{
    UnpackDrawingNormals();  // a piece's normals come from its source, not from its own faces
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
