#pragma once
// GMesh: a regular grid of rows x columns vertices, vertex (r, c) at index
// r*columns + c. With an empty face list the faces are the implied cells,
// cell (r, c) being face r*(columns-1) + c.

#include "geometry/GShell.h"

class GMesh : public GShell {
    SN_NODE_DECLARE(GMesh);

public:
    GMesh();
    ~GMesh() override;

    SnNode* EvalAs(TypeId type, int withAttributes) override;
    GShell* CopyGeometry(GShell* target) const override;

    // Topology
    int CountFaces() const override;
    int GetFaceCount() override;
    int GetFaceList(GFaceList& out, IntArray* faceOf = nullptr) override;
    // Writes the grid's cells into the mesh's own face list.
    void ComputeFaceList(bool quads);
    int ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int unused) override;
    // Without a face list, written with a temporary one of triangles.
    int WriteVrml(AStream& stream, bool vrml2) override;
    int GetVertexParametersNative(int n, Point3<float>* out) override;
    int ComputeFaceNormals(int withPlanes) override;
    int ComputeVertexNormals() override;
    GShell* ComputeRapidModel() override;
    // Picking: a mesh without a face list first writes its cells out as quads.
    int IntersectFaces(GRaySelectTraversal& t, const GFaceList& list, RayRange3<float>& ray,
                       GHitInfo& hit) override;

    // Drawing: one quad strip per row of cells; edges as one line strip per row.
    void RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                       int textures) override;
    void RenderGlEdges(GglRenderState& state, int normals, int colours, int textures) override;

    int32_t columns = 0;
    int32_t rows = 0;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;

private:
    // True when the positions hold the whole grid, so the implied cells name
    // only existing vertices.
    bool GridFits() const;
    // The implied cells as runs (quads, or two triangles per cell).
    void GridFaces(GFaceList& out, bool quads) const;
};
