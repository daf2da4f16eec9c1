#pragma once
// GShellI: an indexed shell. Every face corner names a tuple (GVertexI) that
// holds four independent indices: position, normal, colour and texture
// coordinate (one index for all units). The face list holds tuple indices,
// so a tuple index is what a plain shell calls a vertex index.
//
// Every index read through a tuple is checked against its array: an
// attribute that a tuple names outside its array is left out rather than
// read past the end.

#include "geometry/GShell.h"

#include <utility>

class GShellI : public GShell {
    SN_NODE_DECLARE(GShellI);

public:
    // edit_flags: the tuples changed.
    enum : uint32_t { EditTuples = 0x200 };

    GShellI();
    // Positions and face list copied; then either identity tuples (i, i, i, i)
    // or, with perFaceNormals, one tuple per corner whose normal is the face
    // number.
    GShellI(int n, Point3<float> const* points, int faceListLength, int const* faces,
            bool perFaceNormals);
    ~GShellI() override;

    // Expansion into a plain shell with one vertex per tuple (a GPolylineI
    // for a GPolylineI when target is null).
    GShell* ComputeShell(GShell* target, int withAttributes);
    SnNode* EvalAs(TypeId type, int withAttributes) override;
    GShell* CopyGeometry(GShell* target) const override;
    int Update() override;
    int WriteVrml(AStream& stream, bool vrml2) override;  // indices through the tuples

    // Tuple access
    // The corner tuples, unpacked first when they were packed with the face list.
    Array<GVertexI> const& Tuples() const
    {
        if (flags & (TopologyPackedFlag | TopologyLeftFlag))
            const_cast<GShellI*>(this)->RestoreFaceList();
        return cornerTuples;
    }
    // The tuples to change in place: unpacked first, and kept from then on.
    Array<GVertexI>& TuplesToChange();
    // Counted without unpacking.
    int TupleCount() const;
    // The tuples as held now, empty while packed (for inspection).
    Array<GVertexI> const& HeldTuples() const { return cornerTuples; }
    size_t TopologyBytes() const override;
    int GetVertexCnt() const override { return TupleCount(); }
    int FaceIndexLimit() const override { return TupleCount(); }
    int GetVertexI(int i, GVertexI& tuple) const override;
    virtual int SetVertexI(int i, GVertexI const& tuple);
    void SetVertices(Array<GVertexI> const& tuples);
    void SetVertices(int n, GVertexI const* tuples);
    // Reads the attributes through tuple i; writes go straight to index i of
    // each array (GShell::SetVertexX).
    int GetVertexX(int i, GVertexX& vertex) const override;
    int ComputeMaxVertexI(GVertexI& counts) const override;
    // One default coordinate per texture-coordinate slot the tuples name.
    void ComputeDefaultTexCoords(PointArray& coords) override;
    bool RemakesVertexNormals() const override { return true; }
    bool PacksTopology() const override { return true; }

    // Appending
    // With reuse, the first tuple with the same position and normal.
    int AppendVertex(GVertexI const& t, int reuse);
    int AppendVertex(Point3<float> const& p, int merge) override;
    int AppendVertex(GVertex const& vertex) override;
    using GShell::AppendVertex;
    void AppendTriangle(int a, int b, int c, int faceNormal, int faceColor, bool normalPerVertex,
                        bool colorPerFace);

    // Topology through the tuples
    int isPlanar(Plane3<float>& plane) override;
    int ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int tessellate) override;
    // Distinct edges between tuples, listed by their smaller tuple index.
    int ComputeEdgeList(bool fromOutlines) override;
    // Pairs of tuple indices.
    int GetSilhouetteEdges(Point3<float> const& eye, bool withBorders,
                           Array<unsigned short>& out) override;
    GShell* ComputeRapidModel() override;
    // Faces through the tuples' positions.
    int CollideFaces(GFaceList const& list, GConvexVolume& volume, GCollisionResponse& response,
                     GHitInfo& hit) override;
    // Faces through the tuples; reported vertex indices are tuple indices.
    int IntersectFaces(GRaySelectTraversal& t, const GFaceList& list, RayRange3<float>& ray,
                       GHitInfo& hit) override;

    // Normals and colours through the tuples
    int ComputeFaceNormals(int withPlanes) override;
    int ComputeVertexNormals() override;
    // Takes face normals and per-slot vertex normals its builder made from the same faces, in
    // the order this shell would make them, instead of making them again. Refused (false, the
    // arrays left as they are) while edits are pending, when flipped, or when the counts differ.
    bool AdoptNormals(PointArray& faceNormals, PointArray& slotNormals);
    // Slots, texture coordinates and outputs addressed by the tuples' texCoord.
    int ComputeTangentBinormal(PointArray const& texCoords, PointArray& tangents,
                               PointArray& binormals) override;
    int ComputeVertexColorsFromFaceColors() override;
    int ComputeVertexColorsFromFaceColorsRGBA() override;

    // Drawing: always corner by corner through the tuples.
    bool CornerOf(int i, GVertexI& corner) const override;
    bool UsesVertexArrays() const override { return false; }
    void RenderGlEdges(GglRenderState& state, int normals, int colours, int textures) override;
    void RenderGlVertices(GglRenderState& state, int normals, int colours) override;

    // The position of tuple t; null when t or its position index is out of range.
    Point3<float> const* TuplePosition(int t) const;

    // The per-tuple positions the collision model's triangles point into; kept as long as the
    // model, which holds no copies.
    PointArray rapidPositions;

protected:
    // One position per tuple (tuples without a valid position take the
    // position of tuple 0, or the origin).
    PointArray ExpandedPositions() const;
    // Runs a computation of the plain shell with ExpandedPositions() in
    // place of v, so that vertex indices read as tuple indices.
    template <class F> auto WithTuplePositions(F&& compute)
    {
        PointArray own = ExpandedPositions();
        std::swap(v, own);
        auto result = compute();
        std::swap(v, own);
        return result;
    }
    // As GetVertexX and SetVertexX would, a column at a time through the tuples.
    void FillPieceVertices(GSubMesh& piece, int packed) override;
    // Tuples were replaced: mark them and drop face indices they no longer cover.
    void TuplesChanged(int oldCount);
    Array<GVertexI>* PackedTuples() override { return &cornerTuples; }

private:
    // Read through Tuples(), changed through TuplesToChange().
    Array<GVertexI> cornerTuples;
};
