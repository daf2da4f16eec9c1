#include "geometry/GMesh.h"

#include "scenegraph/SnFieldRegistration.h"

#include <algorithm>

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
    if (f.getLength() == 0)
        return GridFits() ? (columns - 1) * (rows - 1) : 0;
    return GShell::CountFaces();
}

int GMesh::GetFaceCount()
{
    faceCount = CountFaces();
    return faceCount;
}

int GMesh::GetFaceList(GFaceList& out)
{
    GridFaces(out, true);
    return out.getLength();
}

void GMesh::ComputeFaceList(bool quads)
{
    GridFaces(f, quads);
    GetFaceCount();
    if (fn.getLength() != faceCount)
        fn.Resize(0);
}

int GMesh::ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int)
{
    GridFaces(triangles, false);
    int n = triangles.getLength() / 4;
    faceOfTriangle.Resize(n);
    for (int k = 0; k < n; ++k)
        faceOfTriangle[k] = k / 2;
    return n;
}

int GMesh::GetVertexParametersNative(int n, Point3<float>* out)
{
    if (rows <= 0 || columns <= 0 || !out)
        return 0;
    // A single row or column has no extent to divide by.
    float du = columns > 1 ? 1.0f / float(columns - 1) : 0.0f;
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
template <class F>
int WithGridFaces(GMesh& mesh, bool hasGrid, F&& compute)
{
    if (mesh.f.getLength() != 0 || !hasGrid)
        return compute();
    mesh.GetFaceList(mesh.f);
    int result = compute();
    mesh.f.Resize(0);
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
    if (f.getLength() == 0 && columns > 0)
        ComputeFaceList(true);
    return GShell::ComputeRapidModel();
}

GShell* GMesh::CopyGeometry(GShell* target) const
{
    if (target == this)
        return target;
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
        for (int u = 0; u < GShellMaxTexUnits; ++u)
            if (vp[u].getLength())
                shell->SetVP(u, vp[u].getLength(), vp[u].getData(), 3);
    }
    return shell;
}
