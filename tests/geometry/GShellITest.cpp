#include "geometry/GShellI.h"

#include "base/Ref.h"
#include "geometry/GPolylineI.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GSubMesh.h"
#include "geometry/GVertexITable.h"
#include "support/FaceLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef Point3<float> P3;

void ExpectTuple(GVertexI const& t, int vertex, int normal, int color, int texCoord)
{
    EXPECT_EQ(vertex, t.vertex);
    EXPECT_EQ(normal, t.normal);
    EXPECT_EQ(color, t.color);
    EXPECT_EQ(texCoord, t.texCoord);
}

TEST(GVertexITable, SharesEqualTuplesInFirstSeenOrder)
{
    Array<GVertexI> tuples;
    GVertexITable table(tuples, 3);
    GVertexI a {1, 0, 0, 0}, b {1, 0, 0, 1};
    EXPECT_EQ(-1, table.Lookup(a, 0));
    EXPECT_EQ(0, table.Lookup(a, 1));
    EXPECT_EQ(0, table.Lookup(a, 1));
    EXPECT_EQ(1, table.Lookup(b, 1));
    EXPECT_EQ(2, table.ChainLength(1));
    EXPECT_EQ(2, tuples.getLength());
    // A position outside the table is never shared, and never indexes a bucket.
    GVertexI far {7, 0, 0, 0};
    EXPECT_EQ(-1, table.Lookup(far, 0));
    EXPECT_EQ(2, table.Lookup(far, 1));
}

// A shell keeps its tuples for as long as it lives: once filled, none of the room kept for
// growing stays behind, and the tuples read as they were found.
TEST(GVertexITable, FilledTuplesKeepNoGrowthRoom)
{
    Array<GVertexI> tuples;
    {
        GVertexITable table(tuples, 400);
        for (int i = 0; i < 1000; ++i) {
            GVertexI t {i % 400, i, 0, 0};
            ASSERT_EQ(i, table.Lookup(t, 1));
        }
        EXPECT_GT(tuples.getCapacity(), tuples.getLength());
    }
    EXPECT_EQ(1000, tuples.getLength());
    EXPECT_EQ(tuples.getLength(), tuples.getCapacity());
    EXPECT_EQ(999, tuples[999].normal);
    EXPECT_EQ(199, tuples[999].vertex);

    // Tuples lent by a caller are left as they are.
    GVertexI lent[2] = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    Array<GVertexI> borrowed;
    borrowed.Borrow(lent, 2, true);
    {
        GVertexITable table(borrowed, 2);
    }
    EXPECT_TRUE(borrowed.isBorrowed());
    EXPECT_EQ(lent, borrowed.getData());
}

// Two triangles [3,0,1,2, 3,2,1,3] over four positions, one tuple per corner.
Ref<GShellI> TwoFaces()
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    int faces[] = {3, 0, 1, 2, 3, 2, 1, 3};
    return Ref<GShellI>(new GShellI(4, points.data(), 8, faces, true));
}

TEST(GShellI, PerFaceTuplesAndNormals)
{
    Ref<GShellI> s = TwoFaces();
    ASSERT_EQ(6, s->GetVertexCnt());
    int normals[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(normals[i], s->HeldTuples()[i].normal);
    EXPECT_EQ((std::vector<int> {3, 0, 1, 2, 3, 3, 4, 5}), Entries(s->HeldFaces()));
    s->Update();
    PointArray const& vn = *s->GetVN();
    PointArray const& fn = *s->GetFN();
    ASSERT_EQ(2, vn.getLength());
    EXPECT_EQ(fn[0], vn[0]);
    EXPECT_EQ(fn[1], vn[1]);
    EXPECT_NEAR(1.0f, fn[0].z, 1e-6f);
}

TEST(GShellI, TupleAccessAndCounts)
{
    Ref<GShellI> s(new GShellI);
    GVertexI tuples[] = {{2, 0, 5, 1}, {0, 3, 1, 1}};
    s->SetVertices(2, tuples);
    GVertexI counts;
    s->ComputeMaxVertexI(counts);
    ExpectTuple(counts, 3, 4, 6, 2);
    GVertexI t;
    EXPECT_EQ(-1, s->GetVertexI(2, t));
    EXPECT_EQ(-1, s->SetVertexI(-1, t));
    Ref<GShellI> empty(new GShellI);
    empty->ComputeMaxVertexI(counts);
    ExpectTuple(counts, 0, 0, 0, 0);
}

TEST(GShellI, AppendVertexReusesPositionAndNormalOnly)
{
    Ref<GShellI> s(new GShellI);
    GVertexI tuples[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {2, 1, 7, 9}};
    s->SetVertices(5, tuples);
    EXPECT_EQ(4, s->AppendVertex(GVertexI {2, 1, 0, 0}, 1));
    EXPECT_EQ(5, s->AppendVertex(GVertexI {2, 1, 0, 0}, 0));
}

TEST(GShellI, FaceIndicesAreCheckedAgainstTuples)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int faces[] = {3, 0, 1, 2};
    Ref<GShellI> s(new GShellI(3, points.data(), 4, faces, false));
    // Fewer tuples: the face list drops the corner that no longer exists.
    GVertexI two[] = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    s->SetVertices(2, two);
    EXPECT_EQ((std::vector<int> {2, 0, 1}), Entries(s->HeldFaces()));
    // A tuple naming missing attributes reads nothing past the arrays.
    GVertexI wild {99, -4, 1000, 77};
    s->SetVertexI(1, wild);
    GVertex g = {};
    g.position = P3(5, 5, 5);
    s->GetVertex(1, g);
    EXPECT_EQ(P3(5, 5, 5), g.position);
    s->Update();
    EXPECT_GE(s->ComputeVertexNormals(), -1);
    GFaceList triangles;
    IntArray faceOf;
    s->ComputeTriangles(triangles, faceOf, 1);
}

TEST(GShellI, ExpandsIntoPlainShell)
{
    Ref<GShellI> s = TwoFaces();
    s->Update();
    s->GetVN();
    Ref<GShell> plain(s->ComputeShell(nullptr, 1));
    EXPECT_TRUE(plain->Id() == TypeId(GShell::info));
    EXPECT_EQ(6, plain->v.getLength());
    EXPECT_EQ(Entries(s->HeldFaces()), Entries(plain->HeldFaces()));
    EXPECT_EQ(P3(1, 1, 1), plain->v[5]);
    ASSERT_EQ(6, plain->vn.getLength());
    EXPECT_EQ(s->vn[1], plain->vn[4]);

    EXPECT_EQ(s.get(), s->EvalAs(GShellI::info, 1));
    EXPECT_EQ(nullptr, s->EvalAs(GPolylineI::info, 1));
    Ref<GShell> evaluated(static_cast<GShell*>(s->EvalAs(GShell::info, 1)));
    EXPECT_EQ(6, evaluated->GetVertexCnt());
}

TEST(GShellI, HoleRunsTakeTheirFaceNormal)
{
    // A square with a hole, then a tilted triangle.
    std::vector<P3> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0},
                              {1, 2, 0}, {2, 2, 0}, {0, 0, 0}, {1, 0, 1}, {0, 1, 0}};
    int faces[] = {4, 0, 1, 2, 3, -3, 4, 5, 6, 3, 7, 8, 9};
    Ref<GShellI> s(new GShellI(10, points.data(), 13, faces, false));
    s->Update();
    PointArray const& vn = *s->GetVN();
    PointArray const& fn = *s->GetFN();
    ASSERT_EQ(2, fn.getLength());
    EXPECT_LT((fn[0] - vn[5]).Length(), 1e-6f);
    EXPECT_LT((fn[1] - vn[8]).Length(), 1e-6f);
    EXPECT_GT((fn[0] - fn[1]).Length(), 0.1f);
}

TEST(GShellI, SeamTuplesAreSilhouetteBorders)
{
    // Two triangles sharing positions 1 and 2, but through different tuples.
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Ref<GShellI> s(new GShellI);
    s->SetV(4, points.data());
    GVertexI tuples[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2},
                         {2, 2, 2, 5}, {1, 1, 1, 6}, {3, 3, 3, 3}};
    s->SetVertices(6, tuples);
    int faces[] = {3, 0, 1, 2, 3, 3, 4, 5};
    s->SetFaceList(8, faces);
    s->Update();
    s->ComputeEdgeInfoSilhouette();
    EXPECT_EQ(6, s->edgeInfo.getLength());
    for (int i = 0; i < s->edgeInfo.getLength(); ++i)
        EXPECT_EQ(-1, s->edgeInfo[i].faceB);
    // Silhouettes answer tuple indices.
    Array<unsigned short> out;
    EXPECT_EQ(12, s->GetSilhouetteEdges(P3(0, 0, 5), true, out));
    for (int i = 0; i < out.getLength(); ++i)
        EXPECT_LT(out[i], 6);
}

TEST(GShellI, SilhouettesWithoutFaceNormalsAnswerZero)
{
    Ref<GShellI> s(new GShellI);
    Array<unsigned short> out;
    EXPECT_EQ(0, s->GetSilhouetteEdges(P3(0, 0, 1), true, out));
    EXPECT_EQ(0, s->edgeInfo.getLength());
}

}  // namespace

namespace {

// Default coordinates wait for their first reader: the shell and its copy make the bounding
// box's coordinates then, through the tuples' texture slots; coordinates set explicitly win.
TEST(GShellI, DefaultTexCoordsAreMadeByTheirFirstReader)
{
    std::vector<P3> points = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    GVertexI tuples[] = {{0, 0, 0, 3}, {1, 0, 0, 2}, {2, 0, 0, 1}, {3, 0, 0, 0}};
    int faces[] = {4, 0, 1, 2, 3};
    auto pending = [&] {
        Ref<GShellI> s(new GShellI);
        s->SetV(4, points.data());
        s->SetVertices(4, tuples);
        s->SetFaceList(5, faces);
        s->flags |= GShell::DefaultTexCoordsFlag;
        s->Update();
        return s;
    };
    Ref<GShellI> s = pending();
    Ref<GShell> copy(s->Copy(nullptr));
    EXPECT_EQ(0, s->vp[0].getLength());
    s->CreateSubMeshes(GShell::maxSubMeshVertices);
    EXPECT_EQ(0, s->subMeshes->shell->vp[0].getLength());

    // Slot k holds the coordinate of the position whose tuple names it.
    std::vector<P3> expected = {{0, 0.5f, 0}, {1, 0.5f, 0}, {1, 0, 0}, {0, 0, 0}};
    for (GShell* shell : {static_cast<GShell*>(s.get()), copy.get()}) {
        Array<P3> const& made = *shell->GetVP(0, false);
        ASSERT_EQ(4, made.getLength());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[size_t(i)], made[i]) << i;
        EXPECT_FALSE(shell->flags & GShell::DefaultTexCoordsFlag);
    }

    Ref<GShellI> given = pending();
    P3 own[4] = {{9, 9, 0}, {9, 9, 0}, {9, 9, 0}, {9, 9, 0}};
    given->SetVP(0, 4, own, 2);
    EXPECT_EQ(P3(9, 9, 0), (*given->GetVP(0, false))[2]);
    Ref<GShellI> emptied = pending();
    emptied->SetVP(0, 0, nullptr, 2);
    EXPECT_EQ(0, emptied->GetVP(0, false)->getLength());
}

// Face normals the shell computed for its vertex normals are dropped once the pieces are filled
// and made again, equal, for whoever reads them; a coordinate change still reaches the pieces'
// normals, and face normals that were given are kept.
TEST(GShellI, PiecesLetComputedFaceNormalsGo)
{
    Ref<GShellI> s = TwoFaces();
    s->Update();
    s->GetVN();
    const std::vector<P3> computed(s->fn.getData(), s->fn.getData() + s->fn.getLength());
    ASSERT_EQ(2u, computed.size());
    ASSERT_EQ(1, s->CreateSubMeshes(GShell::maxSubMeshVertices));
    EXPECT_EQ(0, s->fn.getLength());
    Ref<GShell> plain(s->ComputeShell(nullptr, 1));
    ASSERT_EQ(2, plain->fn.getLength());
    EXPECT_EQ(computed[1], plain->fn[1]);
    EXPECT_EQ(computed[1], (*s->GetFN())[1]);

    std::vector<P3> moved = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, -1}};
    s->SetV(4, moved.data());
    s->Update();
    s->UpdateSubMeshVertices(0);
    EXPECT_EQ(0, s->fn.getLength());
    const P3 turned = (*s->GetFN())[1];
    EXPECT_GT((turned - computed[1]).Length(), 0.1f);
    GSubMesh& piece = *s->subMeshes;
    PointArray const& pieceNormals = *piece.shell->GetVN();  // the floats the piece stands for
    for (int i = 0; i < piece.shell->v.getLength(); ++i) {
        if (s->HeldTuples()[piece.SourceVertex(i)].normal == 1) {
            EXPECT_LT((pieceNormals[i] - turned).Length(), 1e-6f) << i;
        }
    }

    Ref<GShellI> given = TwoFaces();
    given->Update();
    P3 up[2] = {{0, 0, 1}, {0, 0, 1}};
    given->SetFN(2, up, 0);
    given->GetVN();
    ASSERT_EQ(1, given->CreateSubMeshes(GShell::maxSubMeshVertices));
    ASSERT_EQ(2, given->fn.getLength());
    EXPECT_EQ(P3(0, 0, 1), given->fn[1]);
}

// Vertex normals the shell computed are dropped once the pieces hold them, and every reader
// (the accessor, a copy, the plain expansion) gets them back bit for bit; a coordinate change
// still reaches the pieces. Normals that were given, or kept from the polygons of a shell
// since triangulated, are not dropped: computing them again would not give them.
TEST(GShellI, PiecesLetComputedVertexNormalsGo)
{
    auto smooth = [] {
        std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
        int faces[] = {3, 0, 1, 2, 3, 2, 1, 3};
        return Ref<GShellI>(new GShellI(4, points.data(), 8, faces, false));
    };
    auto quad = [] {
        std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}};
        int faces[] = {4, 0, 1, 2, 3};
        return Ref<GShellI>(new GShellI(4, points.data(), 5, faces, false));
    };
    auto given = [](GShellI& s) {
        std::vector<P3> up(size_t(s.GetMaxI()->normal), P3(0, 0, 1));
        s.SetVN(int(up.size()), up.data(), 0);
    };
    struct Case {
        const char* name;
        std::function<Ref<GShellI>()> make;
        std::function<void(GShellI&)> before;  // after normals were first computed
        bool dropped;
    } const cases[] = {
        {"per face", TwoFaces, nullptr, true},
        {"smooth", smooth, nullptr, true},
        {"given", TwoFaces, given, false},
        {"triangulated", quad, [](GShellI& s) { s.Triangulate(); }, false},
    };
    auto values = [](PointArray const& a) {
        return std::vector<P3>(a.getData(), a.getData() + a.getLength());
    };
    // Each piece vertex holds the normal of the slot its source tuple names.
    auto piecesShow = [](GShellI& s, std::vector<P3> const& normals) {
        for (GSubMesh* piece = s.subMeshes.get(); piece; piece = piece->next.get()) {
            PointArray const& held = *piece->shell->GetVN();  // the floats the piece stands for
            for (int i = 0; i < piece->shell->v.getLength(); ++i) {
                const int slot = s.HeldTuples()[piece->SourceVertex(i)].normal;
                ASSERT_LT(size_t(slot), normals.size());
                EXPECT_EQ(normals[size_t(slot)], held[i]) << i;
            }
        }
    };
    // Each reader meets a shell whose normals were just dropped.
    using Reader = std::function<std::vector<P3>(GShellI&)>;
    std::pair<const char*, Reader> const readers[] = {
        {"copy", [&](GShellI& s) { return values(Ref<GShell>(s.Copy(nullptr))->vn); }},
        {"expansion",
         [&](GShellI& s) { return values(Ref<GShell>(s.ComputeShell(new GShellI, 1))->vn); }},
        {"restore",
         [&](GShellI& s) {
             s.RestoreVertexNormals();
             EXPECT_FALSE(s.flags & GShell::VertexNormalsReleasedFlag);
             return values(s.vn);
         }},
        {"accessor", [&](GShellI& s) { return values(*s.GetVN()); }},
    };
    for (Case const& c : cases)
        for (auto const& [name, read] : readers) {
            SCOPED_TRACE(std::string(c.name) + ", " + name);
            Ref<GShellI> s = c.make();
            s->Update();
            s->GetVN();
            if (c.before)
                c.before(*s);
            const std::vector<P3> normals = values(s->vn);
            ASSERT_FALSE(normals.empty());
            ASSERT_EQ(1, s->CreateSubMeshes(GShell::maxSubMeshVertices));
            piecesShow(*s, normals);
            EXPECT_EQ(c.dropped ? 0u : normals.size(), size_t(s->vn.getLength()));
            EXPECT_EQ(normals, read(*s));
        }

    Ref<GShellI> s = smooth();
    s->Update();
    ASSERT_EQ(1, s->CreateSubMeshes(GShell::maxSubMeshVertices));
    const std::vector<P3> first = values(*s->GetVN());
    s->UpdateSubMeshVertices(0);
    ASSERT_EQ(0, s->vn.getLength());
    std::vector<P3> moved = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, -1}};
    s->SetV(4, moved.data());
    s->Update();
    s->UpdateSubMeshVertices(0);
    EXPECT_EQ(0, s->vn.getLength());
    const std::vector<P3> turned = values(*s->GetVN());
    EXPECT_GT((turned[3] - first[3]).Length(), 0.1f);
    piecesShow(*s, turned);
}

TEST(GShellI, PiecesReceiveExpandedVertices)
{
    // Four tuples over three positions; tuple 3 names a texture coordinate
    // beyond the array.
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Ref<GShellI> s(new GShellI);
    s->SetV(3, points.data());
    P3 coords[2] = {{0.5f, 0.5f, 0}, {1, 1, 0}};
    s->SetVP(0, 2, coords, 2);
    GVertexI tuples[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 0}, {1, 0, 0, 9}};
    s->SetVertices(4, tuples);
    int faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
    s->SetFaceList(8, faces);
    s->flags |= GShell::NoVertexNormalsFlag;
    s->Update();
    ASSERT_EQ(1, s->CreateSubMeshes(3));
    int pieces = 0;
    for (GSubMesh* piece = s->subMeshes.get(); piece; piece = piece->next.get()) {
        ++pieces;
        GShell& p = *piece->shell;
        ASSERT_GT(p.v.getLength(), 0);
        for (int i = 0; i < p.v.getLength(); ++i) {
            GVertexI const& t = s->HeldTuples()[piece->SourceVertex(i)];
            EXPECT_EQ(s->v[t.vertex], p.v[i]);
            P3 expected = t.texCoord < 2 ? coords[t.texCoord] : P3(0, 0, 0);
            EXPECT_EQ(expected, p.vp[0][i]);
        }
    }
    EXPECT_EQ(2, pieces);
}

}  // namespace

namespace {

TEST(GShellI, TangentsAddressedByTexCoordSlots)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Ref<GShellI> s(new GShellI);
    s->SetV(3, points.data());
    // Positions in order, texture slots reversed; slot 3 unused.
    GVertexI tuples[] = {{0, 0, 0, 2}, {1, 0, 0, 1}, {2, 0, 0, 0}};
    s->SetVertices(3, tuples);
    int faces[] = {3, 0, 1, 2};
    s->SetFaceList(4, faces);
    s->Update();
    PointArray texCoords, tangents, binormals;
    texCoords.Append(P3(0, 1, 0));
    texCoords.Append(P3(1, 0, 0));
    texCoords.Append(P3(0, 0, 0));
    texCoords.Append(P3(5, 5, 0));
    EXPECT_EQ(0, s->ComputeTangentBinormal(texCoords, tangents, binormals));
    ASSERT_EQ(4, tangents.getLength());
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(P3(1, 0, 0), tangents[slot]);
        EXPECT_EQ(P3(0, 1, 0), binormals[slot]);
    }
    EXPECT_EQ(P3(0, 0, 0), tangents[3]);
}

}  // namespace

namespace {

TEST(GShellI, EdgeListByTupleInFirstSeenOrder)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    int faces[] = {3, 0, 1, 2, 3, 2, 1, 3};
    Ref<GShellI> s(new GShellI(4, points.data(), 8, faces, false));
    EXPECT_EQ(1, s->ComputeEdgeList(false));
    ASSERT_EQ(5, s->edgeCount);
    std::vector<int> edges(s->edgeList.get(), s->edgeList.get() + 10);
    // Each loop starts with its closing pair: (0,2) before (0,1).
    EXPECT_EQ((std::vector<int> {0, 2, 0, 1, 1, 2, 1, 3, 2, 3}), edges);
}

}  // namespace

// A piece drops its face list once its index list holds the triangles it draws, and every reader
// of the piece (the restore itself, face normals after a coordinate change, a pick through the
// cut shell, the piece's copy) gets the list it was cut with back bit for bit, also where a face
// longer than a piece was fanned across pieces.
TEST(GShellI, PiecesLetTheirFaceListsGo)
{
    auto cut = [] {
        // A 3 x 3 grid of quads over 16 points, then a decagon longer than a piece of 8.
        std::vector<P3> points;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                points.push_back({float(c), float(r), 0.1f * float((r * 7 + c * 3) % 5)});
        for (int k = 0; k < 10; ++k)
            points.push_back({5 + std::cos(0.628f * k), 1 + std::sin(0.628f * k), 0});
        std::vector<int> faces;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                faces.insert(faces.end(),
                             {4, r * 4 + c, r * 4 + c + 1, r * 4 + c + 5, r * 4 + c + 4});
        faces.push_back(10);
        for (int k = 0; k < 10; ++k)
            faces.push_back(16 + k);
        Ref<GShellI> s(
            new GShellI(int(points.size()), points.data(), int(faces.size()), faces.data(), true));
        s->Update();
        EXPECT_EQ(1, s->CreateSubMeshes(8));
        return s;
    };
    using Lists = std::vector<std::vector<int>>;
    auto lists = [](GShell& s) {
        Lists out;
        for (GSubMesh* piece = s.subMeshes.get(); piece; piece = piece->next.get())
            out.emplace_back(piece->shell->HeldFaces().getData(),
                             piece->shell->HeldFaces().getData() +
                                 piece->shell->HeldFaces().getLength());
        return out;
    };
    // What a draw does once a piece's index list is made.
    auto drop = [](GShell& s) {
        for (GSubMesh* piece = s.subMeshes.get(); piece; piece = piece->next.get()) {
            GShell& p = *piece->shell;
            p.CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
            p.indexType = D3DPT_TRIANGLELIST;
            p.ReleaseFaceList();
            EXPECT_EQ(0, p.HeldFaces().getLength());
            EXPECT_TRUE(p.flags & GShell::FaceListReleasedFlag);
        }
    };
    const Lists original = lists(*cut());
    ASSERT_GE(original.size(), 3u);

    auto pick = [](GShell& s) {
        GRaySelectTraversal t;
        t.precision = 2;
        t.hitDetails = true;
        t.mode = GRaySelectTraversal::PICK_SENSORS;
        t.ray.Set({5.2f, 1.1f, 2}, {5.2f, 1.1f, -2});
        t.eye = {5.2f, 1.1f, 2};
        t.InitializeAttributes();
        s.Do(t);
        const GHitInfo* hit = t.GetHit();
        return hit ? std::vector<float> {hit->distance, float(hit->faceIndex)}
                   : std::vector<float>();
    };
    using Reader = std::function<std::vector<float>(GShellI&)>;
    const std::pair<const char*, Reader> readers[] = {
        {"restore",
         [](GShellI& s) {
             for (GSubMesh* piece = s.subMeshes.get(); piece; piece = piece->next.get())
                 piece->shell->RestoreFaceList();
             return std::vector<float>();
         }},
        {"update",
         [](GShellI& s) {
             PointArray moved = s.v;
             moved[5].z += 1;
             s.SetV(moved);
             s.Update();
             s.UpdateSubMeshVertices(0);
             std::vector<float> out;
             for (GSubMesh* piece = s.subMeshes.get(); piece; piece = piece->next.get())
                 for (int i = 0; i < piece->shell->GetFN()->getLength(); ++i)
                     out.push_back((*piece->shell->GetFN())[i].z);
             return out;
         }},
        {"pick", pick},
        {"copy",
         [](GShellI& s) {
             Ref<GShell> copy(s.subMeshes->shell->CopyGeometry(nullptr));
             return std::vector<float>(copy->HeldFaces().getData(),
                                       copy->HeldFaces().getData() + copy->HeldFaces().getLength());
         }},
    };
    for (auto const& [name, read] : readers) {
        Ref<GShellI> kept = cut(), dropped = cut();
        drop(*dropped);
        EXPECT_EQ(read(*kept), read(*dropped)) << name;
        EXPECT_EQ(lists(*kept), lists(*dropped)) << name;
        EXPECT_EQ(original, lists(*dropped)) << name;
        for (GSubMesh* piece = dropped->subMeshes.get(); piece; piece = piece->next.get())
            EXPECT_FALSE(piece->shell->flags & GShell::FaceListReleasedFlag) << name;
    }
    const std::vector<float> hit = pick(*cut());
    ASSERT_EQ(2u, hit.size());
    EXPECT_EQ(2, hit[0]);

    // A piece kept past its shell holds what it was cut with; a shell not cut keeps its list.
    Ref<GShellI> shell = cut();
    Ref<GShell> piece = shell->subMeshes->shell;
    shell->subMeshes.reset();
    piece->CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
    piece->ReleaseFaceList();
    EXPECT_GT(piece->HeldFaces().getLength(), 0);
    shell->CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
    shell->ReleaseFaceList();
    EXPECT_GT(shell->HeldFaces().getLength(), 0);
}
