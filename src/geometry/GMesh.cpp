/*
 * Implements a shell whose faces are implied by a grid: vertex (r, c) is at r * columns + c, and
 * cell (r, c) is face r * (columns - 1) + c. GridFaces writes those cells out when something needs
 * an explicit list. Normal computations get such a list only for their duration, through
 * WithGridFaces, while intersection and ComputeRapidModel leave it stored in the mesh. The drawing
 * methods normally walk the grid directly, and GridFits guards them against reading past the
 * vertices.
 */
#include "geometry/GMesh.h"

#include "geometry/ShellDrawing.h"
#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnFieldRegistration.h"

#include <algorithm>

typedef Point3<float> P3;

SN_NODE_IMPLEMENT(GMesh, GShell)

GMesh::GMesh()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    edit_flags |= EditV;
    action_flags |= ActionBBox;
}

GMesh::~GMesh() = default;

bool GMesh::GridFits() const
{
    // The product is taken in 64 bits so that large dimensions cannot wrap and pass the test.
    // Vertices beyond the grid are allowed.
    return rows >= 2 && columns >= 2 && int64_t(rows) * columns <= v.getLength();
}

void GMesh::GridFaces(GFaceList& out, bool quads) const
{
    if (GridFits())
        out.SetGrid(rows, columns, quads, false, false);
    else
        out.Resize(0);
}

int GMesh::CountFaces() const
{
    // Without a stored list the cells count as faces: 3 rows of 4 columns give 3 * 2 = 6.
    if (Faces().getLength() == 0)
        return GridFits() ? (columns - 1) * (rows - 1) : 0;
    return GShell::CountFaces();
}

int GMesh::GetFaceCount()
{
    faceCount = CountFaces();
    return faceCount;
}

int GMesh::GetFaceList(GFaceList& out, IntArray* faceOf)
{
    GridFaces(out, true);
    FacesInOrder(out, faceOf);
    return out.getLength();
}

void GMesh::ComputeFaceList(bool quads)
{
    // The list must be in place before GetFaceCount, which counts from it. Face normals go by face
    // index, so a set of another length is dropped rather than matched to the wrong cells.
    GridFaces(FacesToChange(), quads);
    GetFaceCount();
    if (fn.getLength() != faceCount)
        fn.Resize(0);
}

int GMesh::ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int)
{
    GridFaces(triangles, false);
    // Each triangle run takes four entries, its count and three indices. SetGrid writes the two
    // triangles of a cell together, so triangles 0 and 1 belong to face 0, and 2 and 3 to face 1.
    int n = triangles.getLength() / 4;
    faceOfTriangle.Resize(n);
    for (int k = 0; k < n; ++k)
        faceOfTriangle[k] = k / 2;
    return n;
}

int GMesh::IntersectFaces(GRaySelectTraversal& t, const GFaceList& list, RayRange3<float>& ray,
                          GHitInfo& hit)
{
    if (list.getLength() != 0)
        return GShell::IntersectFaces(t, list, ray, hit);
    // The cells stay stored after the test, so later calls find a list and take the base shell's
    // path in CountFaces.
    ComputeFaceList(true);
    return GShell::IntersectFaces(t, Faces(), ray, hit);
}

int GMesh::GetVertexParametersNative(int n, Point3<float>* out)
{
    if (rows <= 0 || columns <= 0 || !out)
        return 0;
    // A single row or column has no extent to divide by.
    float du = columns > 1 ? 1.0f / float(columns - 1) : 0.0f;
    // Parameters run from 0 to 1 along each direction: 3 columns give 0, 0.5 and 1. They come row
    // by row in vertex order, and stop at n when the grid has more.
    float dv = rows > 1 ? 1.0f / float(rows - 1) : 0.0f;
    int written = 0;
    for (int r = 0; r < rows && written < n; ++r)
        for (int c = 0; c < columns && written < n; ++c)
            out[written++] = Point3<float>(float(c) * du, float(r) * dv, 0);
    return written;
}

namespace {

// Runs a face-list computation of the base shell over the implied cells when
// the mesh keeps no face list of its own.
template <class F> int WithGridFaces(GMesh& mesh, bool hasGrid, F&& compute)
{
    // A stored list is used as it is; a grid that does not fit is left to the base computation
    // without faces.
    if (mesh.Faces().getLength() != 0 || !hasGrid)
        return compute();
    mesh.GetFaceList(mesh.FacesToChange());
    int result = compute();
    mesh.FacesToChange().Resize(0);
    // Both flags describe a face list, so neither may stay set once the temporary one is emptied.
    mesh.flags &= ~(GShell::TrianglesFlag | GShell::HolesFlag);
    return result;
}

}  // namespace

int GMesh::ComputeFaceNormals(int withPlanes)
{
    return WithGridFaces(*this, GridFits(), [&] { return GShell::ComputeFaceNormals(withPlanes); });
}

int GMesh::ComputeVertexNormals()
{
    return WithGridFaces(*this, GridFits(), [&] { return GShell::ComputeVertexNormals(); });
}

GShell* GMesh::ComputeRapidModel()
{
    if (Faces().getLength() == 0 && columns > 0)
        ComputeFaceList(true);
    return GShell::ComputeRapidModel();
}

GShell* GMesh::CopyGeometry(GShell* target) const
{
    if (target == this)
        return target;
    // A null target gets a new mesh. A target that is some other kind of shell cannot hold rows
    // and columns, so the base shell does the copying.
    GMesh* mesh = target ? dynamic_cast<GMesh*>(target) : new GMesh;
    if (!mesh)
        return GShell::CopyGeometry(target);
    mesh->columns = columns;
    mesh->rows = rows;
    mesh->SetV(v.getLength(), v.getData());
    return mesh;
}

SnNode* GMesh::EvalAs(TypeId type, int withAttributes)
{
    if (type == Id())
        return this;
    if (type != TypeId(GShell::info))
        return nullptr;
    // A plain shell cannot imply its faces, so the cells are written out as quads. When the grid
    // does not fit, the new shell has vertices but no faces.
    GFaceList grid;
    GridFaces(grid, true);
    GShell* shell = new GShell(v.getLength(), v.getData(), grid.getLength(), grid.getData());
    if (withAttributes) {
        if (vn.getLength())
            shell->SetVN(vn, 0);
        if (vc.getLength())
            shell->SetVC(vc);
        if (fn.getLength())
            shell->SetFN(fn, 0);
        if (fc.getLength())
            shell->SetFC(fc);
        shell->numTexUnits = numTexUnits;
        auto const& units = vp;
        for (int u = 0; u < GShellMaxTexUnits; ++u)
            if (units[u].getLength())
                shell->SetVP(u, units[u].getLength(), units[u].getData(), 3);
    }
    return shell;
}

namespace {

// The per-vertex part of a mesh pass.
void MeshSender(GMesh const& mesh, ShellDrawing::CornerSender& sender, bool normals, bool colours,
                bool textures)
{
    // The sender is given the addresses of the mesh's arrays, so the mesh must stay unchanged
    // while it sends.
    sender.positions = &mesh.v;
    if (normals && mesh.vn.getLength())
        sender.normals = &mesh.vn;
    if (colours) {
        // Only one colour source is set, and vc goes before vcrgba.
        if (mesh.vc.getLength())
            sender.colors = &mesh.vc;
        else if (mesh.vcrgba.getLength())
            sender.rgba = &mesh.vcrgba;
    }
    if (textures && mesh.vp[0].getLength()) {
        // Clamped so that a mesh with coordinates in set 0 sends at least one unit, and never
        // indexes past the last set.
        sender.unitCount = std::max(1, std::min(int(mesh.numTexUnits), int(GShellMaxTexUnits)));
        for (int u = 0; u < sender.unitCount; ++u)
            sender.units[u].coords = &mesh.vp[u];
    }
}

}  // namespace

void GMesh::RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                          int textures)
{
    if (!GridFits())
        return;
    GRenderStateScope restore(&state);
    ShellDrawing::CornerSender sender(state);
    sender.negate = state.frontClockwise && !state.twoSidedLighting;
    PointArray const* cellNormals = faceNormals && GetFN()->getLength() ? &fn : nullptr;
    MeshSender(*this, sender, vertexNormals && GetVN()->getLength(), colours && vc.getLength(),
               textures);
    // Cell colours serve only when there are no vertex colours, which would otherwise be
    // overridden within the strip.
    PointArray const* cellColors = colours && !vc.getLength() && fc.getLength() ? &fc : nullptr;
    // Without normals, flat shading: the cell's values, sent before its last vertex, fill the quad.
    if (sender.colors)
        restore.Set(GRV_SHADEMODE, GSHADE_GOURAUD);
    else if (!sender.normals)
        restore.Set(GRV_SHADEMODE, GSHADE_FLAT);
    for (int r = 0; r + 1 < rows; ++r) {
        state.glBegin(GL_QUAD_STRIP);
        for (int c = 0; c < columns; ++c) {
            // Each column sends the vertex of the next row first, then that of this row, so every
            // column after the first completes one quad of the strip.
            int i = (r + 1) * columns + c;
            sender.Send(GVertexI {i, i, i, i});
            if (c > 0) {
                // The first column closes no quad and has no cell. With 4 columns, r = 1 and c = 2
                // give cell 1 * 3 + 2 - 1 = 4.
                int cell = r * (columns - 1) + c - 1;
                if (cellColors)
                    if (P3 const* color = FaceColor(*cellColors, cell))
                        sender.FaceColor(*color);
                if (cellNormals && cell < cellNormals->getLength())
                    sender.FaceNormal((*cellNormals)[cell]);
            }
            i = r * columns + c;
            sender.Send(GVertexI {i, i, i, i});
        }
        state.glEnd();
    }
}

void GMesh::RenderGlEdges(GglRenderState& state, int normals, int colours, int textures)
{
    // Row strips share vertices between cells and cannot carry a colour per cell, so a mesh with
    // face colours goes to the base shell unless its vertex colours are being drawn.
    if (!(colours && vc.getLength()) && fc.getLength()) {
        GShell::RenderGlEdges(state, normals, colours, textures);
        return;
    }
    if (!GridFits())
        return;
    ShellDrawing::CornerSender sender(state);
    sender.negate = state.frontClockwise && !state.twoSidedLighting;
    MeshSender(*this, sender, normals, colours, textures);
    // One strip per grid row, its vertices consecutive in v.
    for (int r = 0; r < rows; ++r) {
        state.glBegin(GL_LINE_STRIP);
        for (int c = 0; c < columns; ++c) {
            int i = r * columns + c;
            sender.Send(GVertexI {i, i, i, i});
        }
        state.glEnd();
    }
}
