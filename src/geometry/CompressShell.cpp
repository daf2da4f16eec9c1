/*
 * Copies a shell into a target that keeps only the tuples its faces use and the positions,
 * normals, colours and texture coordinates those tuples refer to. Each attribute has its own
 * Renumbering, which works in a fixed order: Mark the indices in use, Number them once, then
 * Gather the data and translate the indices. The face list is rewritten last, from old tuple
 * positions to new ones.
 */
#include "geometry/CompressShell.h"

#include "geometry/GPolylineI.h"
#include "geometry/GShellI.h"
#include "geometry/ShellArrays.h"

#include <algorithm>
#include <vector>

namespace {

typedef Point3<float> P3;

// Old index to new index for one attribute; -1 for unused entries.
struct Renumbering {
    // Holds -1 for an unused entry, 0 for a marked one until Number runs, and the new index after
    // that.
    std::vector<int> next;
    int count = 0;

    explicit Renumbering(int size) : next(size_t(std::max(size, 0)), -1) { }

    void Mark(int i)
    {
        if (i >= 0 && i < int(next.size()))
            next[size_t(i)] = 0;
    }
    void Number()
    {
        // Old order is kept: with entries 1 and 3 of five marked, next becomes -1, 0, -1, 1, -1.
        for (int& n : next)
            if (n >= 0)
                n = count++;
    }
    // The new index, or fallback for an index outside the table.
    int operator()(int i, int fallback) const
    {
        // The fallback covers only indices outside the table; an unmarked entry inside it still
        // gives -1.
        return i >= 0 && i < int(next.size()) ? next[size_t(i)] : fallback;
    }
    // The marked elements of source in their new order; a marked index that
    // the source array does not hold gives zero.
    std::vector<P3> Gather(Array<P3> const& source) const
    {
        std::vector<P3> out(size_t(count), P3(0, 0, 0));
        for (size_t i = 0; i < next.size(); ++i)
            if (next[i] >= 0 && int(i) < source.getLength())
                out[size_t(next[i])] = source[int(i)];
        return out;
    }
};

}  // namespace

GShellI* CompressShell(GShellI* source, GShellI* target, int withFaceAttributes, int mergePositions)
{
    if (!source)
        return target;
    // A target made here reaches the caller through the return value.
    if (!target)
        target = dynamic_cast<GPolylineI*>(source) ? new GPolylineI : new GShellI;
    if (target == source)
        return target;
    // These calls act on the source itself, so it may change; they come before its lengths and
    // indices are read.
    source->MakeDefaultTexCoords();
    source->RestoreFaceNormals();
    source->RestoreVertexNormals();
    Array<GVertexI> const& vi = source->Tuples();
    int T = vi.getLength();

    GVertexI maxI = *source->GetMaxI();
    Renumbering positions(std::max(source->v.getLength(), maxI.vertex));
    Renumbering normals(std::max(source->vn.getLength(), maxI.normal));
    Renumbering colors(std::max(source->vc.getLength(), maxI.color));
    Renumbering texCoords(std::max(source->vp[0].getLength(), maxI.texCoord));

    if (mergePositions) {
        Array<GVertexI>& own = source->TuplesToChange();
        ShellArrays::MakePrivate(own);
        for (int i = 0; i < T; ++i) {
            P3 const* p = source->TuplePosition(i);
            float d2 = 0;
            // The search runs from the highest index down and stops at the first point within
            // 3e-3, so if positions 2 and 7 coincide and nothing above 7 is that close, both
            // become 7.
            int nearest = p ? source->v.FindNearest(*p, d2) : -1;
            if (nearest >= 0)
                own[i].vertex = nearest;
        }
        source->edit_flags |= GShellI::EditTuples;
    }

    std::vector<bool> used(size_t(T), false);
    source->Faces().ForEachRun([&](FaceRun const& run) {
        for (int k = 0; k < run.size; ++k)
            if (run.index[k] >= 0 && run.index[k] < T)
                used[size_t(run.index[k])] = true;
    });
    for (int i = 0; i < T; ++i)
        if (used[size_t(i)]) {
            // Marking waits until the merge is done, and takes only tuples that some face uses.
            positions.Mark(vi[i].vertex);
            normals.Mark(vi[i].normal);
            colors.Mark(vi[i].color);
            texCoords.Mark(vi[i].texCoord);
        }
    for (Renumbering* r : {&positions, &normals, &colors, &texCoords})
        r->Number();

    std::vector<P3> data = positions.Gather(source->v);
    target->SetV(int(data.size()), data.data());
    if (normals.count && source->vn.getLength()) {
        data = normals.Gather(source->vn);
        target->SetVN(int(data.size()), data.data(), 0);
    }
    if (texCoords.count && source->vp[0].getLength()) {
        target->numTexUnits = source->numTexUnits;
        for (int u = 0; u < source->numTexUnits && u < GShellMaxTexUnits; ++u)
            if (source->vp[u].getLength()) {
                // A tuple has one texCoord index for all units, so a single renumbering serves
                // every unit's array.
                data = texCoords.Gather(source->vp[u]);
                target->SetVP(u, int(data.size()), data.data(), 2);
            }
    }
    if (colors.count && source->vc.getLength()) {
        data = colors.Gather(source->vc);
        target->SetVC(int(data.size()), data.data());
    }

    std::vector<int> newTuple(size_t(T), -1);
    std::vector<GVertexI> tuples;
    for (int i = 0; i < T; ++i) {
        if (!used[size_t(i)])
            continue;
        int k = int(tuples.size());
        // With tuples 0, 2 and 3 of four in use, newTuple becomes 0, -1, 1, 2.
        newTuple[size_t(i)] = k;
        GVertexI const& t = vi[i];
        // An index outside its table is replaced by the tuple's own new position k.
        tuples.push_back(GVertexI {positions(t.vertex, k), normals(t.normal, k), colors(t.color, k),
                                   texCoords(t.texCoord, k)});
    }
    target->SetVertices(int(tuples.size()), tuples.data());

    // The whole list is copied first so that everything between the runs' indices is preserved;
    // the loop overwrites only the index slots.
    GFaceList faces;
    faces.Append(source->Faces().getLength(), source->Faces().getData());
    source->Faces().ForEachRun([&](FaceRun const& run) {
        for (int k = 0; k < run.size; ++k) {
            int e = run.index[k];
            // A run's indices start one slot after run.position. An index that names no tuple
            // becomes 0.
            faces[run.position + 1 + k] =
                e >= 0 && e < T && newTuple[size_t(e)] >= 0 ? newTuple[size_t(e)] : 0;
        }
    });
    target->SetFaceList(faces);

    target->UpdateActions();
    // This follows UpdateActions so that the call cannot set the bit again after it is cleared.
    if (!(source->action_flags & GShell::ActionVertexNormals) && target->vn.getLength())
        target->action_flags &= ~GShell::ActionVertexNormals;
    // Face attributes need no renumbering, because the faces keep their number and order.
    if (withFaceAttributes) {
        if (source->fn.getLength())
            target->SetFN(source->fn, 0);
        if (source->fc.getLength())
            target->SetFC(source->fc);
        target->flags |= source->flags & GShell::NoVertexNormalsFlag;
    }
    return target;
}
