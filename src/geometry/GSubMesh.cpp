// Cutting a shell into sub-meshes of a bounded vertex count.

#include "geometry/GSubMesh.h"

#include "geometry/GSettledArrays.h"
#include "geometry/GShell.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

GSubMesh::~GSubMesh()
{
    if (shell)
        shell->cutFrom = nullptr;  // a piece kept elsewhere keeps what it holds
    shell.Clear();
    // Unchain first, so that a long chain is not destroyed recursively.
    std::unique_ptr<GSubMesh> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next);
}

namespace {

// Builds one piece: its face list in local indices and its vertex map. A piece that is the
// whole shell, whose faces first use its vertices in their order, takes the shell's list as it
// is: its vertices are the first `inOrder` of the shell's, each at its own index, and it has no
// map.
struct PieceBuilder {
    std::vector<int>& remap;
    GSubMesh& piece;
    GFaceList faces;
    IntArray map;
    int inOrder = -1;
    int64_t triangleIndices = 0;  // of the fans the first draw lists

    int Vertices() const { return inOrder >= 0 ? inOrder : map.getLength(); }

    void AddRun(int count, int const* index, int size)
    {
        if (count >= 0 && size >= 3)
            triangleIndices += 3 * (size - 2);
        faces.Append(count);
        for (int k = 0; k < size; ++k) {
            int source = index[k];
            int& local = remap[size_t(source)];
            if (local < 0) {
                local = map.getLength();
                map.Append(source);
            }
            faces.Append(local);
        }
    }
};

}  // namespace

int GShell::CreateSubMeshes(int maxVertices)
{
    subMeshes.reset();
    if (Faces().getLength() == 0)
        return 0;
    if (GetFaceCount() <= 0)
        return -1;
    // A run too long for one piece is cut into parts; that needs room for progress.
    if (maxVertices < 3)
        return -1;
    // The cut reads the vertex normals first: made then, they are still as made once the pieces
    // are filled.
    const bool normalsMadeNow = NextReadMakesNormals();
    CutIntoPieces(maxVertices, false);
    FillPieces(normalsMadeNow, true);
    piecesRelocated = false;
    // The pieces now hold the current lists: a rebuild pending from the edits that made them
    // would only cut them again. The shell's own index list is not drawn while pieces exist.
    action_flags &= ~(ActionRebuild | ActionRefresh | ActionRefreshMore);
    RestoreOwnFaceList();  // the index list is its only copy
    indexList.Clear();
    indexCount = 0;
    return 1;
}

void GShell::RemakePieceFaces()
{
    if (subMeshes && Faces().getLength())
        CutIntoPieces(subMeshes->vertexLimit, true);
}

void GShell::CutIntoPieces(int maxVertices, bool facesOnly)
{
    bool open = HasOpenRuns();
    // Remaking faces walks the pieces in the order they were cut, first to last.
    std::vector<GSubMesh*> cut;
    if (facesOnly)
        for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get())
            cut.insert(cut.begin(), piece);
    size_t nextCut = 0;
    GSubMesh spare;  // takes the runs of a walk that finds fewer pieces than before
    int vertices = GetVertexCnt();
    GFaceList const& source = Faces();

    // One look over the runs: when every one fits beside all the vertices, the walk below would
    // make a single piece; when the faces also first use the vertices in their order, and no
    // run is cut short by the list's end, that piece's list is the shell's own.
    int used = 0;
    int lastRunFace = -1;
    bool inOrder = true;
    int64_t widest = 0;
    int64_t triangleIndices = 0;
    source.ForEachRun([&](FaceRun const& run) {
        inOrder = inOrder && !run.truncated;
        widest = std::max<int64_t>(widest, run.count);
        if (!run.IsHole()) {
            lastRunFace = run.face;
            if (run.size >= 3)
                triangleIndices += 3 * (run.size - 2);
        }
        for (int k = 0; k < run.size && inOrder; ++k) {
            const int i = run.index[k];
            if (i == used)
                ++used;
            else if (i > used)
                inOrder = false;
        }
    });
    const bool whole =
        inOrder && source.getLength() > 0 && int64_t(vertices) + widest <= maxVertices;

    std::vector<int> remap;
    if (!whole)
        remap.assign(size_t(vertices), -1);
    std::vector<int> part;

    std::unique_ptr<PieceBuilder> current;
    int lastFace = -1;      // last source face taken
    bool faceOpen = false;  // the last face continues into the next piece
    auto closePiece = [&] {
        if (!current)
            return;
        GSubMesh& piece = current->piece;
        if (facesOnly) {
            // The same walk over the same faces gives the same lists: only dropped ones return.
            GShell* s = piece.shell.get();
            if (s && (s->flags & FaceListReleasedFlag)) {
                s->flags &= ~FaceListReleasedFlag;  // first: the list is given, not remade
                GFaceList& faces = s->FacesToChange();
                faces = std::move(current->faces);
                faces.Resize(faces.getLength(), false, true);
            }
            current.reset();
            return;
        }
        piece.lastFace = lastFace;
        piece.vertexLimit = maxVertices;
        int n = current->Vertices();
        piece.vertexMap = std::move(current->map);
        GShell& s = *piece.shell;
        // The map lives as long as the piece: without the room kept for growing, and not at
        // all where it would only count up.
        bool identity = true;
        for (int i = 0; i < piece.vertexMap.getLength() && identity; ++i)
            identity = piece.vertexMap[i] == i;
        if (identity)
            piece.vertexMap = IntArray();
        else
            piece.vertexMap.Resize(n, false, true);
        s.cutFrom = this;
        s.flags |= flags & NoVertexNormalsFlag;
        if (PiecesTakeVertexNormals())
            GetVN();
        // The built list becomes the piece's, at its exact size, as SetFaceList would copy it.
        s.flags &= ~FaceListReleasedFlag;
        GFaceList& faces = s.FacesToChange();
        faces = std::move(current->faces);
        if (faces.getCapacity() != faces.getLength())
            faces.Resize(faces.getLength(), false, true);
        // Every corner the cut wrote names one of the piece's n vertices (the whole shell's own
        // list, checked when it was set, names only its first n): nothing to check again.
        s.FacesChanged();
        // Room only: FillPieces writes every vertex of every array sized here.
        const bool packs = vn.getLength() && PacksPieceNormals();
        if (packs)
            s.flags |= NormalsPackedFlag;
        const int indices =
            current->triangleIndices <= INT32_MAX / 2 ? int(current->triangleIndices) : 0;
        if (!SettleNewPiece(s, n, indices, vn.getLength() && !packs, packs, vc.getLength() > 0)) {
            s.v.Resize(n);
            if (packs)
                s.drawNormals.Resize(n);
            else if (vn.getLength())
                s.vn.Resize(n);
            if (vc.getLength())
                s.vc.Resize(n);
        }
        if (s.numTexUnits != numTexUnits) {
            s.numTexUnits = numTexUnits;
            s.edit_flags |= EditLength;
        }
        for (int u = 0; u < numTexUnits && u < GShellMaxTexUnits; ++u)
            if (vp[u].getLength())
                s.vp[u].Resize(n);
        if (fc.getLength() && piece.lastFace >= piece.firstFace)
            s.fc.Resize(piece.lastFace - piece.firstFace + 1, true);
        current.reset();
    };
    auto newPiece = [&] {
        closePiece();
        std::fill(remap.begin(), remap.end(), -1);
        if (facesOnly) {
            GSubMesh& piece = nextCut < cut.size() ? *cut[nextCut++] : spare;
            current.reset(new PieceBuilder {remap, piece, GFaceList(), IntArray()});
            return;
        }
        auto piece = std::make_unique<GSubMesh>();
        piece->firstFace = faceOpen ? lastFace : lastFace + 1;
        piece->shell = NewSubMeshShell();
        piece->shell->flags |= flags & GeneratedTexCoordsFlag;
        piece->next = std::move(subMeshes);
        subMeshes = std::move(piece);
        current.reset(new PieceBuilder {remap, *subMeshes, GFaceList(), IntArray()});
    };

    if (whole) {
        newPiece();
        current->faces = source;
        current->inOrder = used;
        current->triangleIndices = triangleIndices;
        lastFace = lastRunFace;
        closePiece();
        return;
    }
    source.ForEachRun([&](FaceRun const& run) {
        if (!current || current->Vertices() + run.count > maxVertices)
            newPiece();
        if (!run.IsHole())
            lastFace = run.face;
        if (current->Vertices() + run.count <= maxVertices) {
            current->AddRun(run.count, run.index, run.size);
            return;
        }
        // Longer than a whole piece: cut it into parts that keep its drawing.
        // A face is cut into fans from its first corner, a polyline into
        // consecutive segments sharing their end points.
        int start = open ? 0 : 1;
        while (start < run.size - 1) {
            int room = open ? maxVertices : maxVertices - 1;
            int end = std::min(run.size, start + room);
            part.clear();
            if (!open)
                part.push_back(run.index[0]);
            part.insert(part.end(), run.index + start, run.index + end);
            if (current->Vertices() > 0) {
                faceOpen = true;  // the next piece starts inside this face
                newPiece();
            }
            current->AddRun(run.IsHole() ? -int(part.size()) : int(part.size()), part.data(),
                            int(part.size()));
            start = end - 1;
        }
        faceOpen = false;
    });
    closePiece();
}

void GShell::FillPieceVertices(GSubMesh& piece, int packed)
{
    GShell& s = *piece.shell;
    for (int i = 0; i < s.v.getLength(); ++i) {
        GVertexX x = {};
        GetVertexX(piece.SourceVertex(i), x);
        s.SetVertexX(i, x);
        if (i < packed)
            s.drawNormals.Set(i, x.slot[GVertexX::NormalSlot]);
    }
}

bool GShell::PiecesTakeVertexNormals() const
{
    // A shell of face normals holds one slot per face (or per given normal): the pieces draw
    // them as they are, made current first.
    return !(flags & NoVertexNormalsFlag) || vn.getLength() > 0;
}

bool GShell::NextReadMakesNormals() const
{
    return !(flags & (NoVertexNormalsFlag | NormalsPackedFlag)) &&
        (vn.getLength() == 0 || (action_flags & ActionVertexNormals));
}

int GShell::UpdateSubMeshVertices(int)
{
    return FillPieces(NextReadMakesNormals(), false);
}

int GShell::FillPieces(bool normalsMadeNow, bool freshCut)
{
    if (PiecesTakeVertexNormals())
        GetVN();
    const bool pack = PacksPieceNormals() && vn.getLength();
    for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get()) {
        GShell& s = *piece->shell;
        // A fresh cut sized the arrays in the block they are written into; a refill may change
        // their form.
        if (!freshCut)
            s.UnsettleArrays();
        s.HoldNormalsPacked(pack);
        FillPieceVertices(*piece, s.drawNormals.getLength());
        s.edit_flags |= EditV;
        s.flags = (s.flags & ~GeneratedTexCoordsFlag) | (flags & GeneratedTexCoordsFlag);
        if (fc.getLength() && piece->lastFace >= piece->firstFace) {
            int n = std::min(piece->lastFace, fc.getLength() - 1) - piece->firstFace + 1;
            if (n > 0) {
                if (s.fc.getLength() < n)
                    s.fc.Resize(n, true);
                for (int k = 0; k < n; ++k)
                    s.fc[k] = fc[piece->firstFace + k];
                s.edit_flags |= EditFaceAttributes;
            }
        }
        s.Update();
        s.action_flags &= ~ActionVertexNormals;
    }
    ReleaseVertexNormals(normalsMadeNow);
    // Drawing reads the pieces: face normals the shell computed for its vertex normals are
    // dropped, and made again by whoever asks for them.
    if (subMeshes && (flags & FaceNormalsComputedFlag) && fn.getLength()) {
        fn = PointArray();
        flags |= FaceNormalsReleasedFlag;
    }
    return 1;
}

void GShell::ReleaseVertexNormals(bool madeNow)
{
    if (!subMeshes || !RemakesVertexNormals() || (flags & (NoVertexNormalsFlag | TexGenFlag)) ||
        !(flags & VertexNormalsComputedFlag) || (action_flags & ActionVertexNormals) ||
        !vn.getLength())
        return;
    if (flags & VertexNormalsRemadeExactlyFlag) {
        vn = PointArray();
        flags |= VertexNormalsReleasedFlag;
        return;
    }
    // Made afresh over as many slots as the tuples name, as a computation from nothing makes
    // them: the same computation over the same faces gives the same bits, without a second run.
    if (madeNow && vn.getLength() == GetMaxI()->normal) {
        vn = PointArray();
        flags |= VertexNormalsReleasedFlag | VertexNormalsRemadeExactlyFlag;
        return;
    }
    // Dropped only where computing them again from nothing gives the same bits: a reader
    // that restores them must see what the pieces were filled from.
    PointArray kept(std::move(vn));
    vn = PointArray();
    ComputeVertexNormals();
    const bool same = vn.getLength() == kept.getLength() &&
        std::memcmp(vn.getData(), kept.getData(),
                    sizeof(Point3<float>) * size_t(kept.getLength())) == 0;
    if (same) {
        vn = PointArray();
        flags |= VertexNormalsReleasedFlag | VertexNormalsRemadeExactlyFlag;
    } else {
        vn = std::move(kept);
        flags &= ~VertexNormalsComputedFlag;
    }
}

bool GShell::PacksPieceNormals() const
{
    return !IsDynamic() && !(flags & NoVertexNormalsFlag);
}

void GShell::HoldNormalsPacked(bool pack)
{
    // Only the room changes form: the caller fills the values.
    if (pack == ((flags & NormalsPackedFlag) != 0))
        return;
    if (pack) {
        if (!vn.getLength())
            return;
        drawNormals.Resize(vn.getLength());
        vn = PointArray();
        flags |= NormalsPackedFlag;
    } else {
        vn.Resize(drawNormals.getLength(), true, true);
        drawNormals.Clear();
        flags &= ~NormalsPackedFlag;
    }
}

void GShell::UnpackDrawingNormals()
{
    if (!(flags & NormalsPackedFlag))
        return;
    PointArray floats;
    if (!cutFrom || !cutFrom->SourceNormalsOf(*this, floats))
        drawNormals.Unpack(floats);
    vn = std::move(floats);
    drawNormals.Clear();
    flags &= ~NormalsPackedFlag;
}

bool GShell::SourceNormalsOf(GShell const& piece, PointArray& out)
{
    GSubMesh const* found = nullptr;
    for (GSubMesh const* p = subMeshes.get(); p && !found; p = p->next.get())
        if (p->shell.get() == &piece)
            found = p;
    if (!found)
        return false;
    // Normals this shell dropped for its pieces go again once read: they were found to come
    // back the same.
    const bool dropped = (flags & VertexNormalsReleasedFlag) != 0;
    if (!(flags & NoVertexNormalsFlag))
        GetVN();
    const int n = piece.drawNormals.getLength();
    out.Resize(n, false, true);
    for (int i = 0; i < n; ++i) {
        GVertexX x = {};
        GetVertexX(found->SourceVertex(i), x);
        out[i] = x.slot[GVertexX::NormalSlot];
    }
    if (dropped)
        ReleaseVertexNormals();
    return true;
}

namespace {
// A block's span is counted in 32 bits: pieces past this many vertices (a "maxverts" option far
// beyond its default) move their arrays one by one.
constexpr int kMostSettledVertices = 1 << 24;

size_t rounded(size_t bytes)
{
    return (bytes + GSettledArrays::align - 1) & ~size_t(GSettledArrays::align - 1);
}

}  // namespace

bool GShell::HoldsSettled(void const* p) const
{
    return settledArrays && GSettledArrays::Holds(settledArrays, p);
}

void GShell::MakeWritable(Array<Point3<float>>& a) const
{
    if (a.isBorrowed() && !HoldsSettled(a.getData()))
        a.Resize(a.getLength(), false, true);
}

bool GShell::SettleNewPiece(GShell& s, int n, int triangleIndices, bool floatNormals,
                            bool packedNormals, bool colours)
{
    // A dynamic shell's pieces are refilled at run time, in arrays of their own.
    if (IsDynamic() || n <= 0 || n > kMostSettledVertices || s.settledArrays)
        return false;
    // The triangle list the first draw makes takes the block's start: no list on the heap to
    // copy in after it.
    const int indices = n <= 65536 && !s.HasOpenRuns() ? triangleIndices : 0;
    const size_t point = rounded(sizeof(Point3<float>) * size_t(n));
    const size_t indexBytes = rounded(sizeof(uint16_t) * size_t(indices));
    const size_t total = indexBytes + point * (1 + floatNormals + colours) +
        (packedNormals ? rounded(sizeof(PackedNormal) * size_t(n)) : 0);
    char* at = s.settledArrays = GSettledArrays::Take(&s, total);
    s.indexRoom = indices;
    at += indexBytes;
    auto place = [&](PointArray& a) {
        a.Borrow(reinterpret_cast<Point3<float>*>(at), n, true);
        at += point;
    };
    place(s.v);
    if (floatNormals)
        place(s.vn);
    if (colours)
        place(s.vc);
    if (packedNormals)
        s.drawNormals.Borrow(reinterpret_cast<PackedNormal*>(at), n);
    return true;
}

bool GShell::SettledAsDrawn() const
{
    if (!settledArrays)
        return false;
    // Every drawing array lies in the block, and the room kept for the index list holds it.
    for (PointArray const* a : {&v, &vn, &vc})
        if (a->getLength() && !HoldsSettled(a->getData()))
            return false;
    if (drawNormals.getLength() && !HoldsSettled(drawNormals.getData()))
        return false;
    if (indexList.getCount() == 0)
        return indexRoom == 0;
    return indexList.isBorrowed() && indexList.getData() == settledArrays && indexList.isShort() &&
        indexList.getCount() == indexRoom;
}

void GShell::RelocatePieceArrays()
{
    if (piecesRelocated)
        return;
    piecesRelocated = true;
    for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get()) {
        GShell* s = piece->shell.get();
        if (!s || s->SettledAsDrawn())
            continue;
        PointArray* arrays[] = {&s->v, &s->vn, &s->vc};
        if (IsDynamic() || s->v.getLength() > kMostSettledVertices) {
            s->UnsettleArrays();
            for (PointArray* a : arrays)
                a->Relocate();
            s->drawNormals.Relocate();
            s->indexList.Relocate();
            continue;
        }
        // Arrays are moved from the heap, or from a block whose room no longer fits them (an
        // index list drawn otherwise than the cut foresaw).
        auto moves = [s](void const* data, bool borrowed) {
            return data && (!borrowed || s->HoldsSettled(data));
        };
        auto arrayBytes = [&](PointArray const& a) {
            return moves(a.getData(), a.isBorrowed())
                ? sizeof(Point3<float>) * size_t(a.getLength())
                : 0;
        };
        const size_t normalBytes = sizeof(PackedNormal) * size_t(s->drawNormals.getLength());
        const size_t indexBytes =
            moves(s->indexList.getData(), s->indexList.isBorrowed()) ? s->indexList.ByteCount() : 0;
        size_t total = rounded(indexBytes) + rounded(normalBytes);
        for (PointArray* a : arrays)
            total += rounded(arrayBytes(*a));
        if (total == 0) {
            s->UnsettleArrays();
            continue;
        }
        char* block = GSettledArrays::Take(s, total);
        // Taking may have moved the old block (and the arrays in it) elsewhere.
        char* old = s->settledArrays;
        char* at = block;
        if (indexBytes) {
            std::memcpy(at, s->indexList.getData(), indexBytes);
            s->indexList.Borrow(at);
            at += rounded(indexBytes);
        }
        s->indexRoom = indexBytes && s->indexList.isShort() ? s->indexList.getCount() : 0;
        for (PointArray* a : arrays)
            if (const size_t bytes = arrayBytes(*a)) {
                std::memcpy(at, a->getData(), bytes);
                a->Borrow(reinterpret_cast<Point3<float>*>(at), a->getLength(), true);
                at += rounded(bytes);
            }
        if (normalBytes) {
            std::memcpy(at, s->drawNormals.getData(), normalBytes);
            s->drawNormals.Borrow(reinterpret_cast<PackedNormal*>(at));
        }
        s->settledArrays = block;
        GSettledArrays::Give(old);
    }
}

void GShell::MoveSettledArrays(char const* from, char* to, size_t bytes)
{
    auto moved = [&](void const* data) -> char* {
        char const* p = static_cast<char const*>(data);
        return p && p >= from && p < from + bytes ? to + (p - from) : nullptr;
    };
    for (PointArray* a : {&v, &vn, &vc})
        if (char* p = a->isBorrowed() ? moved(a->getData()) : nullptr)
            a->Borrow(reinterpret_cast<Point3<float>*>(p), a->getLength(), true);
    if (char* p = moved(drawNormals.getData()))
        drawNormals.Borrow(reinterpret_cast<PackedNormal*>(p));
    if (char* p = indexList.isBorrowed() ? moved(indexList.getData()) : nullptr)
        indexList.Borrow(p);
    settledArrays = to;
}

void GShell::UnsettleArrays()
{
    if (!settledArrays)
        return;
    auto inBlock = [this](void const* p) { return GSettledArrays::Holds(settledArrays, p); };
    for (PointArray* a : {&v, &vn, &vc})
        if (a->isBorrowed() && inBlock(a->getData()))
            a->Resize(a->getLength(), false, true);
    if (inBlock(drawNormals.getData()))
        drawNormals.Resize(drawNormals.getLength());
    if (indexList.isBorrowed() && inBlock(indexList.getData()))
        indexList.Relocate();
    GSettledArrays::Give(settledArrays);
    settledArrays = nullptr;
    indexRoom = 0;
}

void GShell::RepackPieceNormals()
{
    if (!PacksPieceNormals())
        return;
    for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get()) {
        GShell* s = piece->shell.get();
        if (s && !(s->flags & (NormalsPackedFlag | PickedFlag)) && s->vn.getLength() &&
            s->vn.getLength() == s->v.getLength()) {
            s->drawNormals.Pack(s->vn);
            s->vn = PointArray();
            s->flags |= NormalsPackedFlag;
        }
    }
}
