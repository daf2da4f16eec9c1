#pragma once
// GShell: one polygonal mesh, the geometry that nodes build and the renderer
// draws.
//
// Per-vertex arrays (positions, normals, colours, texture coordinates for up
// to eight units), a face list (GFaceList), per-face arrays, edge data, derived
// drawing data and an optional collision model. The shell is lazy: setters
// store data and record what changed in edit_flags; UpdateActions turns those
// records into action_flags (what derived data is stale), and each getter
// recomputes its datum when it is next asked for.
//
// Face-list indices are checked against the vertex count when either is set:
// an index outside it is dropped with a warning, so no walker reads past the
// vertex arrays.

#include "base/Array.h"
#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/Point4.h"
#include "base/math/PointArray.h"
#include "geometry/EdgeInfo.h"
#include "geometry/FacePlane.h"
#include "geometry/GFaceList.h"
#include "geometry/GIndexList.h"
#include "geometry/GObject.h"
#include "geometry/GVertex.h"
#include "geometry/GVertexI.h"
#include "geometry/PackedNormals.h"
#include "geometry/TexUnitSlots.h"
#include "render/D3DCompat.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class AStream;
class GConvexVolume;
struct GCollisionResponse;
class GglRenderState;
class GHitInfo;
class GRaySelectTraversal;
template <class T> struct RayRange3;
class GRenderState;
class GSubMesh;
class GTexCoordGen;
namespace ShellDrawing {
class CornerSender;
}
class PackedTopology;
class GTopologySource;
class RAPID_model;

class GShell : public GObject {
    SN_NODE_DECLARE(GShell);

public:
    // flags: properties of the shell.
    enum : uint32_t {
        ConvexFlag = 0x1,
        NoVertexNormalsFlag = 0x4,
        VertexNormalsComputedFlag = 0x10,
        FaceNormalsComputedFlag = 0x20,
        TrianglesFlag = 0x80,        // every face is a triangle (or there are none)
        EdgeListFlag = 0x100,        // edgeList holds the edges
        KeepPrimitivesFlag = 0x200,  // keep and rebuild the primitive list
        FlippedFlag = 0x400,         // computed face normals are negated
        HolesFlag = 0x2000,          // the face list has hole runs
        TessellateFlag = 0x4000,     // triangles must come from the tessellator
        PlanarFlag = 0x8000,
        // The vertex data change at run time (generated texture coordinates, or a property
        // node patched in place): sub-meshes take the mark, and a transparent element of the
        // shell is never taken for the one of an earlier frame.
        GeneratedTexCoordsFlag = 0x10000,
        DynamicFlag = GeneratedTexCoordsFlag,
        TexGenFlag = 0x20000,  // at least one unit has a generator
        // Unit 0 takes the bounding-box coordinates, made only when something first reads them
        // (MakeDefaultTexCoords): a shape drawn without a texture never holds them.
        DefaultTexCoordsFlag = 0x40000,
        // The face normals the shell computed were dropped once its pieces were filled:
        // RestoreFaceNormals makes them again for a reader that takes fn as it is.
        FaceNormalsReleasedFlag = 0x80000,
        // Likewise the vertex normals it computed: RestoreVertexNormals makes them again.
        VertexNormalsReleasedFlag = 0x100000,
        // Computing them again was once found to give the same bits: a shell whose coordinates
        // keep changing drops them after each update without computing them twice.
        VertexNormalsRemadeExactlyFlag = 0x200000,
        // A piece's face list was dropped once its index list held the triangles it draws:
        // RestoreFaceList makes it again from the shell it was cut from (a flat shell's, from
        // the index list, which then holds every face).
        FaceListReleasedFlag = 0x400000,
        // The shell's own face list (and an indexed shell's tuples) were packed once its pieces
        // drew it: Faces() (and Tuples()) unpack them.
        TopologyPackedFlag = 0x800000,
        // A piece holds its vertex normals only as 16-bit drawing values (drawNormals):
        // RestoreVertexNormals brings the floats back from the shell it was cut from.
        NormalsPackedFlag = 0x1000000,
        // The vertex normals a flat shell computed were all one value: vn holds it once (for
        // flatNormalCount vertices), drawing sends it for every corner, and GetVN and
        // RestoreVertexNormals give the whole array back, bit for bit.
        VertexNormalsFlatFlag = 0x2000000,
        // A piece that a pick searched keeps what the pick read (its face list, and the float
        // normals a hit took back) through later draws until it is refilled: the hover picks
        // that follow between frames neither cut the shell again nor compute normals.
        PickedFlag = 0x4000000,
        // The shell's own face list (and tuples) were let go once its pieces drew it, to be
        // made again by the source that made them (GTopologySource) for the next reader.
        TopologyLeftFlag = 0x8000000,
    };
    // edit_flags: what was edited since the last update.
    enum : uint32_t {
        EditV = 0x1,
        EditFaces = 0x2,
        EditPrimitives = 0x4,
        EditVertexAttributes = 0x10,
        EditFaceAttributes = 0x20,
        EditChanged = 0x40,
        EditNew = 0x80,
        EditVertexCount = 0x400,
        EditLength = 0x800,
    };
    // action_flags: derived data that is stale.
    enum : uint32_t {
        ActionMaxI = 0x1,
        ActionFaceNormals = 0x2,
        ActionVertexNormals = 0x4,
        ActionBBox = 0x8,
        ActionPrimitives = 0x20,
        ActionRebuild = 0x200,
        ActionRefresh = 0x400,
        ActionRefreshMore = 0x800,
        ActionRapid = 0x1000,
        ActionTexGen = 0x2000,
    };

    static int maxSubMeshVertices;             // 32767; the player's "maxverts" option
    static const float maxLookupDistance2;     // 1e-6
    static const uint32_t initial_flags;       // 0
    static const uint32_t initial_edit_flags;  // 0x80

    // Construction (GShellEdit.cpp)
    GShell();
    GShell(int n, Point3<float> const* points, int faceListLength, int const* faces);
    ~GShell() override;
    GShell(GShell const&) = delete;
    GShell& operator=(GShell const&) = delete;

    // Change state and update protocol (GShell.cpp)
    void SetChanged() override { edit_flags |= EditChanged; }
    void UnSetChanged() override { edit_flags = 0; }
    bool Changed() const override { return edit_flags != 0; }
    void MarkDynamic() { flags |= DynamicFlag; }
    bool IsDynamic() const { return (flags & DynamicFlag) != 0; }
    BBox3<float>* GetBBox() override;
    virtual bool getBBox(BBox3<float>& box);
    virtual void Zero();
    virtual int Update();
    virtual int UpdateActions();
    void Term() override;
    // Visits do nothing by default.
    int Do(GTraversal& t) override { return 0; }
    // Merges the shell's box into the walk's current box element and, placed
    // by the current matrix, into its world box.
    int Do(GBBoxTraversal& t) override;
    // The scene writer: the shell as VRML97 text (WriteVrml).
    int Do(ISceneWriter& writer) override;
    // Picking: the ray against the faces (or the box without exact picking); the number of hits
    // recorded. The collision modes collide the walk's avatar instead (CollideAvatar).
    int Do(GRaySelectTraversal& t) override;
    // The walk's avatar shell against this shell (GShellCollide.cpp): appends the touching
    // triangle most opposed to the movement, with the free sweep in the navigation modes.
    // Answers 0.
    int CollideAvatar(GRaySelectTraversal& t);
    // The local ray against the faces of list, each face a fan from its first corner; hit holds
    // the node and matrix. Answers the hits recorded, -1 without face normals.
    virtual int IntersectFaces(GRaySelectTraversal& t, const GFaceList& list, RayRange3<float>& ray,
                               GHitInfo& hit);
    // Mesh export: an IndexedFaceSet or IndexedLineSet (vrml2) or a VRML 1.0 Separator with
    // property nodes; answers the stream's last result.
    virtual int WriteVrml(AStream& stream, bool vrml2);
    // The shell itself when asked for its own class, else null.
    SnNode* EvalAs(TypeId type, int withAttributes) override;

    // Copying (GShellEdit.cpp)
    virtual GShell* CopyGeometry(GShell* target) const;
    virtual GShell* Copy(GShell* target) const;

    // Setters (GShellEdit.cpp)
    virtual void SetV(int n, Point3<float> const* points);
    void SetV(PointArray const& points) { SetV(points.getLength(), points.getData()); }
    virtual void SetVByRef(int n, Point3<float> const* points);
    virtual void SetVN(int n, Point3<float> const* normals, int normalize);
    void SetVN(PointArray const& normals, int normalize)
    {
        SetVN(normals.getLength(), normals.getData(), normalize);
    }
    virtual void SetVNByRef(int n, Point3<float> const* normals, bool copy, bool flip);
    virtual void SetVC(int n, Point3<float> const* colors);
    void SetVC(PointArray const& colors) { SetVC(colors.getLength(), colors.getData()); }
    virtual void SetVCByRef(int n, Point3<float> const* colors);
    virtual void SetVCRGBA(int n, Point4<float> const* colors);
    virtual void SetVCRGBAByRef(int n, Point4<float> const* colors);
    virtual void SetVP(int unit, int n, Point3<float> const* coords, unsigned dimension);
    void SetVP(int unit, PointArray const& coords, unsigned dimension)
    {
        SetVP(unit, coords.getLength(), coords.getData(), dimension);
    }
    virtual void SetVPByRef(int unit, int n, Point3<float> const* coords, unsigned dimension);
    virtual void SetFN(int n, Point3<float> const* normals, int normalize);
    void SetFN(PointArray const& normals, int normalize)
    {
        SetFN(normals.getLength(), normals.getData(), normalize);
    }
    virtual void SetFC(int n, Point3<float> const* colors);
    void SetFC(PointArray const& colors) { SetFC(colors.getLength(), colors.getData()); }
    virtual void SetFCRGBA(int n, Point4<float> const* colors);
    void SetFCRGBA(Point4Array const& colors) { SetFCRGBA(colors.getLength(), colors.getData()); }
    virtual void SetFCByIndex(int n, int const* index, int colourCount,
                              Point3<float> const* colours);
    virtual void SetFCRGBAByIndex(int n, int const* index, int colourCount,
                                  Point4<float> const* colours);
    virtual void SetFaceList(int n, int const* runs);
    void SetFaceList(GFaceList const& faces) { SetFaceList(faces.getLength(), faces.getData()); }
    // Takes a list its builder made whole (every run's count right, every corner one of the
    // shell's vertices): kept at its exact size, without the copy and the check SetFaceList makes.
    void TakeFaceList(GFaceList&& faces);
    virtual void SetEdgeListByRef(int edgeCount, int* edges);
    virtual void SetTexGen(int unit, GTexCoordGen* generator);
    // With DefaultTexCoordsFlag: makes unit 0's default coordinates now and clears the flag.
    void MakeDefaultTexCoords();
    // Unit 0's default coordinates: every texture-coordinate slot a corner names takes its
    // position's place in the bounding box.
    virtual void ComputeDefaultTexCoords(PointArray& coords);

    // Getters (GShell.cpp)
    virtual PointArray* GetV() { return &v; }
    virtual PointArray* GetVN();
    virtual TexUnitSlots<Array<Point3<float>>>& GetVP() { return vp; }
    // Unit 0's pending default coordinates are made first.
    virtual Array<Point3<float>>* GetVP(int unit, bool create);
    virtual PointArray* GetVC() { return &vc; }
    virtual Point4Array* GetVCRGBA() { return &vcrgba; }
    virtual PointArray* GetFN();
    void RestoreFaceNormals();
    void RestoreVertexNormals();
    // A flat shell's vertex normals, held as one value, become the whole array again.
    void ExpandFlatNormals();
    // The face list: runs of vertex indices (tuple indices in an indexed shell). A list dropped
    // while pieces draw the shell is made again first, bit for bit.
    GFaceList const& Faces() const
    {
        if (flags & (FaceListReleasedFlag | TopologyPackedFlag | TopologyLeftFlag))
            const_cast<GShell*>(this)->RestoreFaceList();
        return faceRuns;
    }
    // The face list to change in place: made again first, and kept from then on.
    GFaceList& FacesToChange();
    // The length of the face list, without unpacking it.
    int FaceListLength() const;
    // The face list as held now, empty while dropped or packed (for inspection).
    GFaceList const& HeldFaces() const { return faceRuns; }
    // The bytes the face list (and an indexed shell's tuples) take now, packed or not.
    virtual size_t TopologyBytes() const;
    void RestoreFaceList();
    virtual PointArray* GetFC() { return &fc; }
    virtual Point4Array* GetFCRGBA() { return &fcrgba; }
    virtual int GetVertexCnt() const { return v.getLength(); }
    virtual GVertexI* GetMaxI();
    virtual bool isConvex() const { return (flags & ConvexFlag) != 0; }

    // Vertex access and appending (GShellEdit.cpp)
    virtual int FindNearestV(Point3<float> const& p, float& distance2);
    virtual int AppendVertex(Point3<float> const& p, int merge) { return AppendV(p, merge); }
    int AppendV(Point3<float> const& p, int merge);
    virtual int AppendVertex(GVertex const& vertex);
    virtual int AppendVertex(PointArray const& points, int merge, IntArray* map)
    {
        return AppendV(points, merge, map, nullptr);
    }
    int AppendV(PointArray const& points, int merge, IntArray* map, Matrix const* m);
    virtual int Append(GShell& other, int merge, Matrix const* m);
    virtual int GetVertexParametersNative(int n, Point3<float>* out);
    virtual int GetVertex(int i, GVertex& vertex) const;
    virtual int SetVertex(int i, GVertex const& vertex);
    virtual int GetVertexX(int i, GVertexX& vertex) const;
    virtual int SetVertexX(int i, GVertexX const& vertex);
    virtual int GetVertexI(int i, GVertexI& tuple) const;
    virtual int ComputeMaxVertexI(GVertexI& counts) const;

    // Topology and bounds (GShellTopology.cpp)
    virtual void ComputeBBox(BBox3<float>& box) const;
    virtual void ComputeCenter(Point3<float>& centre) const;
    virtual int isPlanar(Plane3<float>& plane);
    virtual int isOutside(Point3<float> const& p);
    virtual int ComputeTriangles(GFaceList& triangles, IntArray& faceOfTriangle, int tessellate);
    virtual int Triangulate();
    virtual int CountFaces() const;
    virtual int GetFaceCount();
    // The faces as drawn (a grid's cells, a polyline's segments, a point set's points); faceOf,
    // when given, receives for each of them the face of this shell it comes from (-1 for none),
    // so that per-face colours and normals follow the faces they become.
    virtual int GetFaceList(GFaceList& out, IntArray* faceOf = nullptr);
    virtual int ComputeEdgeList(bool fromOutlines);
    virtual int ComputeEdgeInfoSilhouette();
    virtual int GetSilhouetteEdges(Point3<float> const& eye, bool withBorders,
                                   Array<unsigned short>& out);
    virtual GShell* ComputeRapidModel();
    // A convex volume against the faces of list (runs into this shell's vertices, with the
    // shell's face normals): 2 apart, 1 holding every vertex, 3 straddling a face, whose index
    // goes into the response; -1 without face normals. The hit record is not used.
    virtual int CollideFaces(GFaceList const& list, GConvexVolume& volume,
                             GCollisionResponse& response, GHitInfo& hit);

    // Normals, colours and tangents (GShellNormals.cpp)
    virtual int ComputeFaceNormals(int withPlanes);
    virtual int ComputeVertexNormals();
    virtual int ComputeTangentBinormal(PointArray const& texCoords, PointArray& tangents,
                                       PointArray& binormals);
    virtual int FlipNormals();
    virtual int ComputeVertexColorsFromFaceColors();
    virtual int ComputeVertexColorsFromFaceColorsRGBA();
    virtual int ComputeFaceColorsFromVertexColors();

    // Sub-meshes (GSubMesh.cpp)
    virtual int CreateSubMeshes(int maxVertices);
    virtual int UpdateSubMeshVertices(int);
    // Whether vertex normals computed again come out as before, so that they may be dropped
    // while the pieces hold them.
    virtual bool RemakesVertexNormals() const { return false; }
    // Once the pieces are filled: drops vertex normals the shell computed and can make again.
    // madeNow: they were computed afresh for this filling and nothing was written into them
    // since, so that computing them again is known to give the same bits at the same length.
    void ReleaseVertexNormals(bool madeNow = false);
    // A piece whose index list is made drops its face list; RestoreFaceList brings it back. So
    // does a flat shell of triangles whose 16-bit index list holds them all in their order.
    void ReleaseFaceList();
    // Once the pieces draw the shell: packs its face list (and tuples), which Faces() unpacks.
    // Not for a dynamic shell, whose pieces are refilled through the tuples. Folded Later, the
    // packed bytes wait plain for FoldPackedTopologies, which deflates them between frames.
    enum class Fold { Now, Later };
    void PackTopology(Fold fold = Fold::Now);
    // Deflates the packs left plain, oldest first, until about plainBytes of them were read;
    // answers the shells still waiting.
    static int FoldPackedTopologies(size_t plainBytes);
    // Whether the shell's face list may be packed while its pieces draw it.
    virtual bool PacksTopology() const { return false; }
    // The source that made the face list (and tuples) as they are now, or null: with one, the
    // pieces drawing the shell let the lists go instead of packing them. Set once the lists are
    // made; any change of them forgets it.
    void SetTopologySource(GTopologySource* source) { topologySource = source; }
    GTopologySource* TopologySource() const { return topologySource; }
    // The source goes (its node lets the shell go, or dies): lists it would make again are made
    // now, unless no one else holds the shell.
    void LeaveTopologySource();
    // The lists the source made again were not those let go: the shell has no faces now, and
    // its builder builds it again.
    bool TopologyLost() const { return topologyLost; }
    // Once a flat shell is drawn: vertex normals it computed that are all one value are held once,
    // and the face normals they were made from are dropped (GetFN makes them again).
    void HoldFlatNormals();
    // Whether this shell's pieces hold their vertex normals as 16-bit drawing values only: not
    // when its vertex data change at run time (pieces refilled at every change keep floats).
    bool PacksPieceNormals() const;
    // A piece: its vertex-normal room as packed values (pack) or floats, the count kept and the
    // values left to the refill that follows.
    void HoldNormalsPacked(bool pack);
    // The float normals of a piece with packed ones, from the shell it was cut from (or, cut
    // loose, as the packed values read); the packed values go.
    void UnpackDrawingNormals();
    // Pieces whose normals a reader took back as floats hold them packed again.
    void RepackPieceNormals();
    // Once the pieces of a new cut are first drawn, each piece's positions, normals, colours and
    // index list lie in one block of GSettledArrays that its arrays borrow, held apart from the
    // heap where the build's scratch comes and goes. The cut made the block and the fill wrote
    // into it, leaving room for the triangle list the first draw makes: only arrays that draw
    // took elsewhere move in now, the piece's block remade at its new size. Those of a dynamic
    // shell, refilled later, or of a piece of millions of vertices, move each into a block of
    // its own.
    void RelocatePieceArrays();
    // The store moved this shell's block from `from` to `to` (bytes long): arrays borrowing it
    // follow.
    void MoveSettledArrays(char const* from, char* to, size_t bytes);
    // The arrays that borrow the block take storage of their own, and the block goes.
    void UnsettleArrays();
    // Whether p lies in the shell's block of GSettledArrays.
    bool HoldsSettled(void const* p) const;
    // Writes stay out of a lender's memory, a borrowed array taking a copy first, but go
    // straight into the shell's own block.
    void MakeWritable(Array<Point3<float>>& a) const;
    // The float normals the source gives piece vertex by vertex; false for no such piece.
    bool SourceNormalsOf(GShell const& piece, PointArray& out);
    // How many times vertex normals were computed (any shell, any thread): work to count.
    static int64_t VertexNormalComputations();

    // Drawing data (GShell.cpp)
    virtual int ComputePrimitiveList(int);

    // Drawing through the render state (GShellDraw.cpp). Do answers -1 when
    // this render state draws nothing, else the passes' answer.
    // Generators attached to units run first (while generation is pending), and device
    // generation is switched off again after drawing.
    int Do(GglRenderTraversal& t) override;
    virtual int glRender(GglRenderTraversal& t, GglRenderState& state);
    virtual void RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals,
                               int colours, int textures);
    virtual void RenderGlPrimitives(GglRenderState& state, int faceNormals, int vertexNormals,
                                    int colours, int textures);
    virtual void RenderGlEdges(GglRenderState& state, int normals, int colours, int textures);
    // eye in the shell's coordinates.
    virtual void RenderGlSilhouetteEdges(GglRenderState& state, Point3<float> const& eye,
                                         int normals, int colours, int textures);
    virtual void RenderGlVertices(GglRenderState& state, int normals, int colours);
    virtual void RenderGlNormals(GglRenderState& state, float length, int perVertex, int);
    virtual void RenderBBox(GRenderState& state);
    // Rebuilds indexList for a triangle (4), line (2) or point (1) list;
    // answers the list, null for other types or no indices.
    GIndexList const* CreateIndexList(GRenderState* state, D3DPRIMITIVETYPE type, bool twoSided);

    // The colour of a face in fc or fcrgba, through fcIndex when that is set;
    // null when the face has none.
    template <class T> T const* FaceColor(Array<T> const& colors, int face) const;

    // Shell kinds that later variants override.
    // Runs are open polylines rather than closed faces.
    virtual bool HasOpenRuns() const { return false; }
    // A new empty shell of the kind a sub-mesh of this shell is.
    virtual GShell* NewSubMeshShell() const;
    // The bound that face-list indices must stay below.
    virtual int FaceIndexLimit() const { return v.getLength(); }
    // The attribute indices of vertex (or tuple) i; false when there is none.
    virtual bool CornerOf(int i, GVertexI& corner) const;
    // Whether vertex arrays, index lists and strips may feed OpenGL (one
    // vertex per index).
    virtual bool UsesVertexArrays() const { return true; }

    PointArray v;
    PointArray vn;
    PointArray vc;
    Point4Array vcrgba;
    int32_t numTexUnits = 1;
    TexUnitSlots<Array<Point3<float>>> vp;
    TexUnitSlots<GTexCoordGen*> texGen;
    GVertexI maxI;
    int32_t faceCount = 0;
    IntArray primitives;
    PointArray fn;
    PointArray fc;
    Point4Array fcrgba;
    IntArray fcIndex;
    std::unique_ptr<FacePlane[]> facePlanes;
    std::unique_ptr<int32_t[]> edgeList;
    int32_t edgeCount = 0;
    Array<EdgeInfo> edgeInfo;
    uint32_t flags = initial_flags;
    uint32_t edit_flags = initial_edit_flags;
    uint32_t action_flags = 0;
    // The vertices the one held normal stands for, while VertexNormalsFlatFlag holds.
    int32_t flatNormalCount = 0;
    // The vertex normals of a piece as drawn, while NormalsPackedFlag holds (vn is then empty).
    PackedNormals drawNormals;
    GIndexList indexList;
    int32_t indexCount = 0;
    D3DPRIMITIVETYPE indexType = D3DPT_TRIANGLELIST;
    std::unique_ptr<GSubMesh> subMeshes;
    std::unique_ptr<RAPID_model> rapidModel;
    // The shell a piece was cut from, while that shell holds the piece.
    GShell* cutFrom = nullptr;
    // A piece's block of GSettledArrays that its drawing arrays borrow, or null.
    char* settledArrays = nullptr;
    // The 16-bit indices the block's start keeps room for: the triangle list the piece's cut
    // foresaw its first draw making.
    int32_t indexRoom = 0;
    // When Triangulate fanned costly faces because the budget they share had run out: the work
    // its costly faces would take from a budget that has room for them all (else 0). The
    // geometry the shell was built for builds it again when a later budget has that much.
    int64_t fannedForBudget = 0;

protected:
    static std::atomic<int64_t> vertexNormalsComputed;
    // Numbers the faces of `faces` in order into faceOf, when given.
    static void FacesInOrder(GFaceList const& faces, IntArray* faceOf);
    // The tuples packed with the face list (an indexed shell's), or null.
    virtual Array<GVertexI>* PackedTuples() { return nullptr; }
    // The face list and tuples as last packed; kept while they are unpacked and unchanged.
    std::unique_ptr<PackedTopology> packed;
    bool keepTopology = false;        // a pack of the lists did not read back: they stay unpacked
    bool unpackReported = false;      // a failed unpack was reported once
    bool changeLostReported = false;  // a change left out for a failed unpack was reported once
    bool topologyRemade = false;      // a reader needed the lists again: packed from then on
    bool topologyLost = false;
    // The pieces' drawing arrays were moved since the shell was last cut (RelocatePieceArrays).
    bool piecesRelocated = false;
    // The source that makes the lists again while TopologyLeftFlag holds.
    GTopologySource* topologySource = nullptr;
    // What was let go: its lengths and a hash of its entries, against which the lists made
    // again are checked.
    uint64_t leftHash = 0;
    int32_t leftFaceLength = 0;
    int32_t leftTupleCount = 0;
    // Has the source make the lists again, checked; answers whether they came back.
    bool RemakeLeftTopology();
    // The hash of the face list and tuples as held now.
    uint64_t TopologyHash();
    // Unpacks the lists for a change; true while they stay packed because that failed.
    bool HoldsPackedTopology();

    // CollideFaces with positions read through tuples (an indexed shell) or directly (null).
    int CollideFacesThrough(GFaceList const& list, GConvexVolume& volume,
                            GCollisionResponse& response, Array<GVertexI> const* tuples);
    // Runs the units' generators; answers the OR of their answers.
    int RunTexGen(GglRenderTraversal& t);
    void TexGenOff(GglRenderTraversal& t, int generated);
    // The draw itself, through the sub-meshes when there are any.
    int DrawThrough(GglRenderTraversal& t, GglRenderState* state);

    // The shell writer behind WriteVrml; tuples are the corners of an indexed shell.
    int writeVrmlShell(AStream& stream, bool vrml2, const Array<GVertexI>* tuples);
    // The face normals (and planes) with corner index i at at(i), for i below vertices.
    template <class At> int ComputeFaceNormalsAt(int withPlanes, int vertices, At const& at);
    // Tangent frames accumulated per slot; cornerOf(i, position, slot)
    // answers false for a corner to leave out (GShellNormals.cpp).
    int AccumulateTangents(PointArray const& texCoords, PointArray& tangents, PointArray& binormals,
                           int slots,
                           std::function<bool(int, Point3<float> const*&, int&)> const& cornerOf);
    // Drawing helpers shared by the shell kinds (GShellDraw.cpp).
    // The vertex, normal and bounding-box passes.
    void RenderDebugPasses(GglRenderState& state);
    // The pass of a polyline or point shell: faces record, else the edge (or
    // vertex) record, with lighting dropped when the normals it needs are missing.
    int RenderLineOrPointShell(GglRenderTraversal& t, GglRenderState& state, bool points);
    // The one-sided triangle list in 16 bits, made at its size; false (and the list empty) when
    // an index is not below vertices.
    bool FillShortTriangles(uint32_t vertices);
    // Points the sender at the vertex normals: a piece's packed drawing values as they are, else
    // the floats: Current computes them when missing or stale, Held takes them as held (made
    // again only when dropped), EveryVertex as Held but only where every vertex has one.
    // Answers whether normals are sent.
    enum class NormalSource { Current, Held, EveryVertex };
    bool SetNormalSource(ShellDrawing::CornerSender& sender, NormalSource source);
    // Fills the sender's texture sources: unit i from vp[i], else the unit
    // before, unit 0 from the positions.
    void SetTextureSources(ShellDrawing::CornerSender& sender, int units,
                           bool allowPositions) const;
    // Shared start of the face and polyline passes: positions, winding and vertex normals go to the
    // sender (negated normals rule out vertex arrays); answers the face normals to use, if any.
    PointArray const* PrepareCornerPass(GglRenderState& state, ShellDrawing::CornerSender& sender,
                                        int faceNormals, int vertexNormals, bool& arrays);
    // Faces corner by corner: runs of three share one GL_TRIANGLES block,
    // other runs are polygons; holes are polygons with their face's values.
    void DrawFacesImmediate(ShellDrawing::CornerSender& sender, PointArray const* faceNormals,
                            PointArray const* faceColors);
    // The face pass of a polyline shell: each run an open line strip (as a
    // line list from arrays where allowed); without runs, all vertices as one
    // strip in blocks that repeat the vertex at each cut.
    void RenderPolylines(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                         int textures);
    // Index pairs as GL_LINES blocks through CornerOf.
    template <class Index>
    void DrawLinePairs(ShellDrawing::CornerSender& sender, Index const* pairs, int pairCount);
    // Draws indexList with vertex arrays when every array the pass uses
    // covers all vertices; answers false (nothing drawn) otherwise.
    bool DrawIndexedArrays(GglRenderState& state, unsigned mode,
                           ShellDrawing::CornerSender const& sender, void const* indices, int count,
                           unsigned indexType);

    // The walk that cuts the face list into pieces; facesOnly gives the existing pieces whose
    // face lists were dropped the lists they were cut with (GSubMesh.cpp).
    void CutIntoPieces(int maxVertices, bool facesOnly);
    // Whether the index list holds the face list's triangles, each run 3 corners in order.
    bool IndexListHoldsFaces() const;
    // A face list this shell dropped (not a piece) made again from its index list.
    void RestoreOwnFaceList();
    // Fills the pieces from this shell's vertex data; normalsMadeNow as ReleaseVertexNormals.
    // freshCut: the cut just sized the pieces' arrays, in their blocks where they settle.
    int FillPieces(bool normalsMadeNow, bool freshCut);
    // A new piece of n vertices takes one block for its positions, normals (floats or packed),
    // colours and the 16-bit list of the triangleIndices its faces' fans take, its arrays sized
    // there for the fill to write; false where the piece keeps arrays of its own (a dynamic
    // shell's, or one too large).
    bool SettleNewPiece(GShell& piece, int n, int triangleIndices, bool floatNormals,
                        bool packedNormals, bool colours);
    // Whether the block holds every drawing array the piece has, its index list in the room kept.
    bool SettledAsDrawn() const;
    // One piece's vertices, each as GetVertexX reads its source vertex and SetVertexX writes it,
    // the first `packed` normals also into the piece's drawing values.
    virtual void FillPieceVertices(GSubMesh& piece, int packed);
    // Whether the next GetVN computes the vertex normals afresh.
    bool NextReadMakesNormals() const;
    // Whether the pieces are given this shell's vertex normals, made current for them.
    bool PiecesTakeVertexNormals() const;
    void RemakePieceFaces();

    // Drops face-list indices at or above FaceIndexLimit() (and negative ones),
    // with a warning; answers the number dropped.
    int ValidateFaceList();
    // The face list was replaced: mark it and forget what was derived from it.
    void FacesChanged();

private:
    // Read through Faces(), changed through FacesToChange().
    GFaceList faceRuns;
    // The chain of shells whose packs wait to be folded (FoldPackedTopologies).
    GShell* foldPrevious = nullptr;
    GShell* foldNext = nullptr;
    bool foldWaits = false;
    void WaitForFold();
    void LeaveFold();
    // PackTopology's pack; answers whether it was made plain, to wait for its fold.
    bool MakePack(Fold fold);
};
