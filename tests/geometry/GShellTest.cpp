/*
 * Checks a polygon mesh class end to end: building it from points and a flat face list, then
 * deriving normals, bounds, colours, edges, triangles, sub-meshes and a collision model from it.
 * Tests build their own shells, mostly through one helper or as a box, so they share no state
 * beyond a constant square. A typical test sets positions or faces, calls the compute or update
 * method under test, and compares the shell's public arrays and flags with values worked out by
 * hand. Order matters where flags are involved: edits raise edit flags, and an update call turns
 * these into action flags.
 */
#include "geometry/GShell.h"

#include "base/Ref.h"
#include "geometry/GShellBox.h"
#include "geometry/GSubMesh.h"
#include "geometry/RAPID_model.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "support/PointNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

typedef Point3<float> P3;

// The face list is a run of ints: a corner count followed by that many vertex numbers. The third
// constructor argument is therefore the number of ints, not of faces; {4, 0, 1, 2, 3} passes 5 and
// makes one face. A negative count starts a hole in the face before it.
Ref<GShell> MakeShell(std::vector<P3> const& points, std::vector<int> const& faces)
{
    return Ref<GShell>(
        new GShell(int(points.size()), points.data(), int(faces.size()), faces.data()));
}

// The corners run counter-clockwise seen from +z, so the face {4, 0, 1, 2, 3} has the normal (0,
// 0, 1) and the reversed order gives (0, 0, -1).
std::vector<P3> const unitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

}  // namespace

TEST(GShell, NewShellAnswersAnEmptyBoxUntilPositionsAreSet)
{
    Ref<GShell> s(new GShell);
    EXPECT_TRUE(s->GetBBox()->IsEmpty());
    EXPECT_EQ(0u, s->action_flags);
    s->SetV(int(unitSquare.size()), unitSquare.data());
    BBox3<float> box;
    // The empty box was already asked for above, so this also shows that SetV makes the shell
    // compute its bounds again instead of repeating the earlier answer.
    EXPECT_TRUE(s->getBBox(box));
    ExpectNear(P3(0, 0, 0), box.min);
    ExpectNear(P3(1, 1, 0), box.max);
    // Removing every vertex leaves no extent behind.
    s->SetV(0, nullptr);
    EXPECT_FALSE(s->getBBox(box));
}

TEST(GShell, UpdateFlags)
{
    Ref<GShell> s(new GShell);
    // A new shell starts with an edit pending. The first UpdateActions turns it into action bits
    // and leaves 0x40 behind; once UnSetChanged has cleared that, a second call finds nothing to
    // do and returns 0.
    EXPECT_EQ(0x80u, s->edit_flags);
    EXPECT_EQ(1, s->UpdateActions());
    EXPECT_EQ(0x1u | 0x8u | 0x200u | 0x1000u, s->action_flags);
    EXPECT_EQ(0x40u, s->edit_flags);
    s->UnSetChanged();
    EXPECT_FALSE(s->Changed());
    EXPECT_EQ(0, s->UpdateActions());

    // The action bits are zeroed by hand so that the check below sees just what this round of
    // edits raised.
    s->action_flags = 0;
    s->SetV(4, unitSquare.data());
    s->SetFaceList(5, std::vector<int> {4, 0, 1, 2, 3}.data());
    EXPECT_TRUE(s->Changed());
    s->UpdateActions();
    EXPECT_EQ(0x1u | 0x2u | 0x4u, s->action_flags & 0x7u);
    EXPECT_EQ(1, s->faceCount);

    // Same-length colours refresh; a new length rebuilds.
    std::vector<P3> colours(4, P3(1, 0, 0));
    s->SetVC(4, colours.data());
    // Drops the edit left by the first SetVC. Otherwise the change from no colours to four would
    // still be pending and hide what the same-length call does.
    s->UnSetChanged();
    s->action_flags = 0;
    s->SetVC(4, colours.data());
    s->UpdateActions();
    // The mask covers both 0x200 and 0x400, so this also requires the rebuild bit 0x200 to stay
    // off.
    EXPECT_EQ(0x400u, s->action_flags & 0x600u);
    s->action_flags = 0;
    std::vector<P3> more(5, P3(0, 1, 0));
    // Five positions now stand against four colours. The changed vertex count alone must raise the
    // rebuild bit.
    s->SetV(5, more.data());
    s->UpdateActions();
    EXPECT_TRUE(s->action_flags & 0x200u);

    // Two flips must cancel out, whatever state the flag had at the start.
    int flipped = s->flags & GShell::FlippedFlag;
    s->FlipNormals();
    s->FlipNormals();
    EXPECT_EQ(flipped, int(s->flags & GShell::FlippedFlag));
}

TEST(GShell, FaceCountsAndFlags)
{
    // Each row gives a face list, the face count expected, the bits that must all be on and the
    // bits that must all be off. A hole run adds nothing to the count: {4, ..., -3, ...} is one
    // face. An empty list still counts as plain triangles, since no run breaks the rule.
    struct Case {
        std::vector<int> faces;
        int count;
        uint32_t set, clear;
    } cases[] = {
        {{3, 0, 1, 2, 3, 2, 1, 3}, 2, 0x80, 0x2000},
        {{4, 0, 1, 2, 3, -3, 4, 5, 6}, 1, 0x2000, 0x80},
        {{}, 0, 0x80, 0x2000},
        {{3, 0, 1, 2, -3, 3, 4, 5},
         1,
         0x2000,
         0x80},  // a triangle with a hole is not plain triangles
    };
    // Seven points cover the highest vertex number used in the table, 6. Their positions play no
    // part in the counts or flags.
    std::vector<P3> points(7);
    for (auto const& c : cases) {
        Ref<GShell> s = MakeShell(points, c.faces);
        EXPECT_EQ(c.count, s->GetFaceCount());
        EXPECT_EQ(c.set, s->flags & c.set);
        EXPECT_EQ(0u, s->flags & c.clear);
    }
}

// The second argument turns the search for an existing vertex on. With 1, a point 0.0005 away gets
// the old number back while one 0.002 away is added; with 0, even an exact duplicate becomes a new
// vertex.
TEST(GShell, AppendVertexMergesWithinTolerance)
{
    Ref<GShell> s(new GShell);
    int a = s->AppendVertex(P3(1, 2, 3), 1);
    EXPECT_EQ(a, s->AppendVertex(P3(1, 2, 3), 1));
    EXPECT_EQ(1, s->GetVertexCnt());
    EXPECT_EQ(a, s->AppendVertex(P3(1.0005f, 2, 3), 1));
    EXPECT_NE(a, s->AppendVertex(P3(1.002f, 2, 3), 1));
    EXPECT_EQ(2, s->GetVertexCnt());
    EXPECT_NE(a, s->AppendVertex(P3(1, 2, 3), 0));
    EXPECT_EQ(3, s->GetVertexCnt());
}

TEST(GShell, SquareNormalsAndPlanes)
{
    Ref<GShell> s = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    ExpectNear(P3(0, 0, 1), (*s->GetFN())[0]);
    Ref<GShell> r = MakeShell(unitSquare, {4, 3, 2, 1, 0});
    ExpectNear(P3(0, 0, -1), (*r->GetFN())[0]);

    std::vector<P3> lifted = unitSquare;
    for (auto& p : lifted)
        p.z = 2;
    Ref<GShell> l = MakeShell(lifted, {4, 0, 1, 2, 3});
    l->ComputeFaceNormals(1);
    // The plane satisfies normal · p + d = 0. With the normal (0, 0, 1) and a point at z = 2, d
    // comes to -2.
    EXPECT_FLOAT_EQ(-2, l->facePlanes[0].d);
    // The normal lies along z, so the two axes left for working in the plane are x (0) and y (1).
    EXPECT_EQ(0, l->facePlanes[0].FirstAxis());
    EXPECT_EQ(1, l->facePlanes[0].SecondAxis());

    // Two runs that have no usable area: a triangle whose three corners coincide, and a run of two
    // corners, 2 and 3. The first must give a zero normal and the second falls back to (0, 0, 1),
    // with no NaN from dividing by a zero length.
    Ref<GShell> d = MakeShell({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}}, {3, 0, 1, 2, 2, 2, 3});
    ExpectNear(P3(0, 0, 0), (*d->GetFN())[0]);
    ExpectNear(P3(0, 0, 1), (*d->GetFN())[1]);

    // The vertex order stays as it was, so the flip has to be taken into account when the normals
    // are computed again.
    s->FlipNormals();
    s->ComputeFaceNormals(0);
    ExpectNear(P3(0, 0, -1), (*s->GetFN())[0]);
}

TEST(GShell, CubeNormalsPointAlongTheDiagonals)
{
    // The box is given by centre and size, so its corners lie at -1 and 1 on each axis.
    Ref<GShell> s(CreateBox(nullptr, P3(0, 0, 0), P3(2, 2, 2)));
    PointArray const& fn = *s->GetFN();
    ASSERT_EQ(6, fn.getLength());
    ExpectNear(P3(0, 0, -1), fn[0]);
    ExpectNear(P3(1, 0, 0), fn[1]);
    ExpectNear(P3(0, 0, 1), fn[2]);
    PointArray const& vn = *s->GetVN();
    ASSERT_EQ(8, vn.getLength());
    // Three faces at right angles meet in each corner. Their unit normals add up to (±1, ±1, ±1),
    // whose length is √3, so each component becomes about 0.577.
    float k = 1 / std::sqrt(3.0f);
    for (int c = 0; c < 8; ++c) {
        P3 const& p = s->v[c];
        ExpectNear(P3(p.x > 0 ? k : -k, p.y > 0 ? k : -k, p.z > 0 ? k : -k), vn[c]);
    }
}

TEST(GShell, TangentsOfAnAxisAlignedQuad)
{
    Ref<GShell> s = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    PointArray st, tangents, binormals;
    // The positions double as texture coordinates, so u grows along x and v along y. The tangent
    // must then be the x axis and the binormal the y axis.
    st.Append(4, unitSquare.data());
    EXPECT_EQ(0, s->ComputeTangentBinormal(st, tangents, binormals));
    for (int i = 0; i < 4; ++i) {
        ExpectNear(P3(1, 0, 0), tangents[i]);
        ExpectNear(P3(0, 1, 0), binormals[i]);
    }
    // Collinear texture coordinates contribute nothing.
    PointArray flat;
    for (int i = 0; i < 4; ++i)
        flat.Append(P3(float(i), float(i), 0));
    // The output arrays still hold the results of the first call. A zero here shows that they are
    // reset and not added to.
    s->ComputeTangentBinormal(flat, tangents, binormals);
    ExpectNear(P3(0, 0, 0), tangents[0]);
}

TEST(GShell, ColourConversions)
{
    // The two triangles share vertices 1 and 2, while 0 and 3 belong to one triangle each. Shared
    // vertices get the mean of both face colours, the others keep their single face's colour.
    Ref<GShell> s =
        MakeShell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {3, 0, 1, 2, 3, 2, 1, 3});
    std::vector<P3> faces = {{1, 0, 0}, {0, 0, 1}};
    s->SetFC(2, faces.data());
    EXPECT_EQ(1, s->ComputeVertexColorsFromFaceColors());
    ExpectNear(P3(1, 0, 0), s->vc[0]);
    ExpectNear(P3(0.5f, 0, 0.5f), s->vc[1]);
    ExpectNear(P3(0.5f, 0, 0.5f), s->vc[2]);
    ExpectNear(P3(0, 0, 1), s->vc[3]);
    EXPECT_EQ(1, s->ComputeFaceColorsFromVertexColors());
    // The mean of the corners 0, 1 and 2: red is (1 + 0.5 + 0.5) / 3 = 2/3 and blue is (0 + 0.5 +
    // 0.5) / 3 = 1/3.
    ExpectNear(P3(2 / 3.0f, 0, 1 / 3.0f), s->fc[0]);

    // One palette index per face. A negative index means no colour and comes out white; 0 picks
    // the first palette entry, red.
    std::vector<int> index = {-1, 0};
    s->SetFCByIndex(2, index.data(), 2, faces.data());
    ExpectNear(P3(1, 1, 1), s->fc[0]);
    ExpectNear(P3(1, 0, 0), s->fc[1]);
}

TEST(GShell, FaceColoursArePaddedToTheFaceCount)
{
    std::vector<int> faces;
    for (int i = 0; i < 5; ++i)
        faces.insert(faces.end(), {3, 0, 1, 2});
    Ref<GShell> s = MakeShell(unitSquare, faces);
    std::vector<P3> colours(7, P3(0, 1, 0));
    // Three colours for five faces are filled up to five, so that a lookup by face number stays in
    // range. A longer array, as in the next call, keeps its full length.
    s->SetFC(3, colours.data());
    EXPECT_EQ(5, s->fc.getLength());
    s->SetFC(7, colours.data());
    EXPECT_EQ(7, s->fc.getLength());
}

TEST(GShell, TextureUnitsAndCopies)
{
    Ref<GShell> s = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    s->SetVP(3, 4, unitSquare.data(), 2);
    // The count is the highest unit in use plus one: setting unit 3 alone gives 4.
    EXPECT_EQ(4, s->numTexUnits);
    Ref<GShell> copy(s->Copy(nullptr));
    EXPECT_EQ(4, copy->numTexUnits);
    EXPECT_EQ(4, copy->vp[3].getLength());
    EXPECT_EQ(5, copy->HeldFaces().getLength());
}

TEST(GShell, AppendWithAMatrixDropsNormals)
{
    Ref<GShell> a = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    Ref<GShell> b = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    a->GetVN();
    a->GetFN();
    b->GetVN();
    Matrix m = TranslationMatrix(P3(5, 0, 0));
    // No merging, so b's four vertices go in behind a's and its face numbers move up by 4. Its
    // corner 2, (1, 1, 0), becomes vertex 6 at (6, 1, 0), and the last face entry, 3, becomes 7.
    a->Append(*b, 0, &m);
    EXPECT_EQ(8, a->GetVertexCnt());
    EXPECT_EQ(0, a->vn.getLength());
    EXPECT_EQ(0, a->fn.getLength());
    EXPECT_EQ(2, a->GetFaceCount());
    ExpectNear(P3(6, 1, 0), a->v[6]);
    EXPECT_EQ(7, a->HeldFaces()[9]);

    // With merging, shared corners are found again.
    Ref<GShell> c = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    Ref<GShell> d = MakeShell({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {4, 0, 1, 2, 3});
    // Corners 0 and 3 of d lie on vertices 1 and 2 of c, and the other two become 4 and 5. The run
    // 0, 1, 2, 3 is thus renumbered to 1, 4, 5, 2, and the total is 6 vertices instead of 8.
    c->Append(*d, 1, nullptr);
    EXPECT_EQ(6, c->GetVertexCnt());
    EXPECT_EQ((std::vector<int> {4, 0, 1, 2, 3, 4, 1, 4, 5, 2}),
              std::vector<int>(c->HeldFaces().getData(), c->HeldFaces().getData() + 10));
}

TEST(GShell, SubMeshes)
{
    std::vector<P3> points(8);
    for (int i = 0; i < 8; ++i)
        points[i] = P3(float(i), float(i % 2), 0);
    Ref<GShell> s = MakeShell(points, {4, 0, 1, 2, 3, 4, 4, 5, 6, 7});
    // The limit is four vertices per piece, so each quad fills a piece of its own.
    EXPECT_EQ(1, s->CreateSubMeshes(4));
    GSubMesh* first = s->subMeshes.get();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->next.get());
    EXPECT_EQ(nullptr, first->next->next.get());
    // The list runs backwards: the piece with the later face is at its head. That piece numbers
    // its vertices from 0, so its vertex 1 is source vertex 5.
    EXPECT_EQ(1, first->firstFace);
    EXPECT_EQ(4, first->shell->GetVertexCnt());
    ExpectNear(points[5], first->shell->v[1]);
    EXPECT_EQ(0, first->next->firstFace);
}

TEST(GShell, OnePieceKeepsNoVertexMapAndFollowsItsSource)
{
    // Faces naming their vertices out of order: the piece numbers them as met, so it needs a
    // map; in order it needs none, and a moved source vertex still reaches the piece.
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    struct Case {
        std::vector<int> faces;
        bool mapped;
    };
    for (const Case& c : {Case {{4, 0, 1, 2, 3}, false}, Case {{4, 2, 3, 0, 1}, true}}) {
        Ref<GShell> s = MakeShell(points, c.faces);
        ASSERT_EQ(1, s->CreateSubMeshes(100));
        GSubMesh* piece = s->subMeshes.get();
        ASSERT_NE(nullptr, piece);
        EXPECT_EQ(nullptr, piece->next.get());
        EXPECT_EQ(c.mapped, piece->vertexMap.getLength() > 0);
        // Writes to the source array directly, which the piece cannot notice by itself;
        // UpdateSubMeshVertices carries the new position over. In the mapped case source vertex 2
        // is piece vertex 0.
        s->v[2] = P3(3, 3, 0);
        s->UpdateSubMeshVertices(0);
        ASSERT_EQ(4, piece->shell->GetVertexCnt());
        for (int i = 0; i < 4; ++i)
            ExpectNear(s->v[piece->SourceVertex(i)], piece->shell->v[i]);
        // Taking the piece's face back through SourceVertex must give the original vertex order,
        // with or without a map.
        EXPECT_EQ(std::vector<int>(c.faces.begin() + 1, c.faces.end()),
                  std::vector<int>({piece->SourceVertex(piece->shell->HeldFaces()[1]),
                                    piece->SourceVertex(piece->shell->HeldFaces()[2]),
                                    piece->SourceVertex(piece->shell->HeldFaces()[3]),
                                    piece->SourceVertex(piece->shell->HeldFaces()[4])}));
    }
}

TEST(GShell, LongRunsAreCutIntoPieces)
{
    // One face of 20 corners with pieces of at most 6 vertices: fans from the
    // first corner, each piece within the limit, every fan triangle kept.
    int const n = 20;
    std::vector<P3> points;
    std::vector<int> face = {n};
    for (int i = 0; i < n; ++i) {
        float a = float(i) * 6.2831853f / n;
        points.emplace_back(std::cos(a), std::sin(a), 0);
        face.push_back(i);
    }
    Ref<GShell> s = MakeShell(points, face);
    EXPECT_EQ(1, s->CreateSubMeshes(6));
    int pieces = 0, triangles = 0;
    for (GSubMesh* p = s->subMeshes.get(); p; p = p->next.get()) {
        ++pieces;
        EXPECT_LE(p->shell->GetVertexCnt(), 6);
        // Each piece's map lives with it, one entry per piece vertex and no room beyond, or
        // none where every piece vertex is the source vertex of the same number.
        const int mapped = p->vertexMap.getLength();
        EXPECT_TRUE(mapped == 0 || mapped == p->shell->GetVertexCnt()) << mapped;
        EXPECT_EQ(mapped, p->vertexMap.getCapacity());
        for (int i = 0; i < p->shell->GetVertexCnt(); ++i)
            ExpectNear(points[size_t(p->SourceVertex(i))], p->shell->v[i]);
        // Both refer to faces of the source shell. However many pieces the one face is cut into,
        // they all name face 0.
        EXPECT_EQ(0, p->firstFace);
        EXPECT_EQ(0, p->lastFace);
        triangles += p->shell->HeldFaces().GetTriangleCount(0);
    }
    EXPECT_GT(pieces, 1);
    // A polygon of n corners splits into n - 2 triangles, here 18. A fan of 6 vertices holds at
    // most 4 of them, which is why several pieces are needed.
    EXPECT_EQ(n - 2, triangles);
}

TEST(GShell, TriangulateSquareWithHoleAndConcaveL)
{
    // Outer square 4 x 4, hole 2 x 2 in the middle.
    std::vector<P3> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                              {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
    Ref<GShell> s = MakeShell(points, {4, 0, 1, 2, 3, -4, 4, 5, 6, 7});
    GFaceList triangles;
    IntArray faces;
    int n = s->ComputeTriangles(triangles, faces, 0);
    ASSERT_GT(n, 0);
    // Sums half the length of each triangle's cross product. The absolute value makes the winding
    // irrelevant, so triangles laid over the hole would show up as extra area.
    auto area = [&](GFaceList const& t) {
        double sum = 0;
        t.ForEachRun([&](FaceRun const& r) {
            P3 const& a = s->v[r.index[0]];
            P3 const& b = s->v[r.index[1]];
            P3 const& c = s->v[r.index[2]];
            sum += std::fabs(double((b - a).Cross(c - a).z)) / 2;
        });
        return sum;
    };
    EXPECT_NEAR(16.0 - 4.0, area(triangles), 1e-4);
    // The second output names the source face of each triangle. The hole belongs to face 0 and has
    // no number of its own.
    for (int i = 0; i < faces.getLength(); ++i)
        EXPECT_EQ(0, faces[i]);

    Ref<GShell> l = MakeShell({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                              {6, 0, 1, 2, 3, 4, 5});
    l->flags |= GShell::TessellateFlag;
    // Six corners give 6 - 2 = 4 triangles. The L covers 2 x 1 plus 1 x 1, an area of 3.
    EXPECT_EQ(4, l->ComputeTriangles(triangles, faces, 0));
    EXPECT_NEAR(
        3.0,
        [&] {
            double sum = 0;
            triangles.ForEachRun([&](FaceRun const& r) {
                P3 const& a = l->v[r.index[0]];
                P3 const& b = l->v[r.index[1]];
                P3 const& c = l->v[r.index[2]];
                sum += std::fabs(double((b - a).Cross(c - a).z)) / 2;
            });
            return sum;
        }(),
        1e-5);
}

TEST(GShell, TriangulateKeepsFaceColours)
{
    Ref<GShell> s = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    P3 red(1, 0, 0);
    s->SetFC(1, &red);
    // Splitting the quad doubles the face count, so its one colour has to be repeated for both
    // triangles to keep colours and faces in step.
    EXPECT_EQ(0, s->Triangulate());
    EXPECT_EQ(2, s->GetFaceCount());
    ASSERT_EQ(2, s->fc.getLength());
    ExpectNear(red, s->fc[0]);
    ExpectNear(red, s->fc[1]);
    EXPECT_TRUE(s->flags & GShell::TrianglesFlag);
}

TEST(GShell, CubeEdgesAndSilhouettes)
{
    Ref<GShell> s(CreateBox(nullptr, P3(0, 0, 0), P3(2, 2, 2)));
    // With false an edge shared by two faces is listed once, giving 12. With true each face lists
    // its own four sides, giving 6 x 4 = 24.
    EXPECT_EQ(1, s->ComputeEdgeList(false));
    EXPECT_EQ(12, s->edgeCount);
    EXPECT_EQ(1, s->ComputeEdgeList(true));
    EXPECT_EQ(24, s->edgeCount);

    Array<unsigned short> out;
    // The result counts vertex numbers, two per edge, so 8 means four edges. From (0, 0, 10) only
    // the top face is turned towards the viewer, and the outline is its border.
    EXPECT_EQ(8, s->GetSilhouetteEdges(P3(0, 0, 10), false, out));
    for (int i = 0; i < out.getLength(); ++i)
        EXPECT_FLOAT_EQ(1, s->v[out[i]].z);  // the edges of the top face

    Plane3<float> plane;
    EXPECT_EQ(6, s->isPlanar(plane));
    // A point exactly on a face counts as inside.
    EXPECT_EQ(0, s->isOutside(P3(1, 0, 0.5f)));
    EXPECT_EQ(1, s->isOutside(P3(1.01f, 0, 0)));
    // Comparisons with NaN are false, so a test that merely looks for a coordinate beyond a limit
    // would let this point through as inside.
    EXPECT_EQ(1, s->isOutside(P3(NAN, 0, 0)));
}

TEST(GShell, QuadIsPlanar)
{
    std::vector<P3> lifted = unitSquare;
    for (auto& p : lifted)
        p.z = 2;
    Ref<GShell> s = MakeShell(lifted, {4, 0, 1, 2, 3});
    Plane3<float> plane;
    EXPECT_EQ(1, s->isPlanar(plane));
    EXPECT_FLOAT_EQ(1, plane.c);
    EXPECT_FLOAT_EQ(-2, plane.d);
}

TEST(GShell, CollisionModelOfACube)
{
    Ref<GShell> s(CreateBox(nullptr, P3(0, 0, 0), P3(1, 1, 1)));
    s->ComputeRapidModel();
    ASSERT_NE(nullptr, s->rapidModel);
    // Six quads make 12 triangles, two per face in face order, so triangle 11 belongs to face 11 /
    // 2 = 5.
    EXPECT_EQ(12, s->rapidModel->tri_count);
    EXPECT_EQ(RAPID_model::Built, s->rapidModel->state);
    EXPECT_EQ(5, s->rapidModel->triangles[11].face);
    EXPECT_EQ(11, s->rapidModel->triangles[11].id);
}

TEST(GShell, BoundsUnderATranslation)
{
    Ref<GShell> s(CreateBox(nullptr, P3(0, 0, 0), P3(2, 2, 2)));
    BBox3<float> box;
    box.Union(TranslationMatrix(P3(10, 0, 0)), *s->GetBBox());
    ExpectNear(P3(9, -1, -1), box.min);
    ExpectNear(P3(11, 1, 1), box.max);
    // Fits the box shell to new bounds by moving its vertices as well as its stored box; vertex 7
    // is the corner at the maximum.
    UpdateBox(&*s, BBox3<float>(P3(0, 0, 0), P3(1, 2, 3)));
    ExpectNear(P3(1, 2, 3), s->GetBBox()->max);
    ExpectNear(P3(1, 2, 3), s->v[7]);
}

TEST(GShell, UpdateBuildsThePrimitiveListWhenKept)
{
    Ref<GShell> s = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    s->flags |= GShell::KeepPrimitivesFlag;
    EXPECT_EQ(1, s->Update());
    EXPECT_EQ(8, s->primitives.getLength());  // one strip of two triangles and the end code
    EXPECT_EQ(-12, s->primitives[0]);
    EXPECT_EQ(-1, s->primitives[7]);
    // Building the list must also clear its request bit, or it would still look due after the
    // update.
    EXPECT_EQ(0u, s->action_flags & GShell::ActionPrimitives);

    // Without the flag a face change drops the list.
    s->flags &= ~GShell::KeepPrimitivesFlag;
    s->SetFaceList(5, std::vector<int> {4, 3, 2, 1, 0}.data());
    s->Update();
    EXPECT_EQ(0, s->primitives.getLength());
}

TEST(GShell, EdgeInfoOfAnOpenPolylineHasBordersOnly)
{
    // Treats the run as an open line, so 0, 1, 2 has two edges and no closing edge from 2 back to
    // 0. Neither has a second face, which is marked by -1 in faceB.
    struct Polyline : GShell {
        Polyline(int n, P3 const* p, int m, int const* f) : GShell(n, p, m, f) { }
        bool HasOpenRuns() const override { return true; }
    };
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<int> faces = {3, 0, 1, 2};
    Ref<GShell> s(new Polyline(3, points.data(), 4, faces.data()));
    EXPECT_EQ(2, s->ComputeEdgeInfoSilhouette());
    EXPECT_EQ(-1, s->edgeInfo[0].faceB);
    EXPECT_EQ(-1, s->edgeInfo[1].faceB);
    Array<unsigned short> out;
    // The second argument asks for border edges too: two edges with two vertex numbers each give
    // 4. Without it nothing is left, as no edge here lies between two faces.
    EXPECT_EQ(4, s->GetSilhouetteEdges(P3(0, 0, 5), true, out));
    EXPECT_EQ(0, s->GetSilhouetteEdges(P3(0, 0, 5), false, out));
}

TEST(GShell, EdgeListsFromTheCallerLoseMissingVertices)
{
    Ref<GShell> s = MakeShell(unitSquare, {4, 0, 1, 2, 3});
    // Three vertex pairs for a shell with vertices 0 to 3. The pairs (2, 9) and (-1, 3) each name
    // a vertex that does not exist and are dropped whole, leaving (0, 1). The array is handed over
    // by the call and not deleted here.
    int* edges = new int[6] {0, 1, 2, 9, -1, 3};
    s->SetEdgeListByRef(3, edges);
    EXPECT_EQ(1, s->edgeCount);
    EXPECT_TRUE(s->flags & GShell::EdgeListFlag);
}

TEST(GShell, BoundingBoxWalkUnderATranslation)
{
    GBBoxTraversal t;
    t.InitializeAttributes();
    Ref<GShell> empty(new GShell);
    // A shell without vertices must leave both the world box and the count of the current element
    // untouched.
    EXPECT_EQ(0, empty->Do(t));
    EXPECT_TRUE(t.worldBox.IsEmpty());
    EXPECT_EQ(0, GBBoxStack::Current(t)->count);

    Ref<GShell> s(CreateBox(nullptr, P3(0, 0, 0), P3(2, 2, 2)));
    t.level++;
    GMatrixStack::Push(t, TranslationMatrix(P3(10, 0, 0)));
    EXPECT_EQ(1, t.Do(&*s));
    GBBoxStack* element = GBBoxStack::Current(t);
    EXPECT_EQ(1, element->count);
    EXPECT_TRUE(element->flag);  // the box had to be computed
    // The element keeps the box in the shell's own coordinates, while worldBox has the pushed
    // matrix applied: x runs from -1 + 10 = 9 to 1 + 10 = 11.
    ExpectNear(P3(-1, -1, -1), element->box.min);
    ExpectNear(P3(9, -1, -1), t.worldBox.min);
    ExpectNear(P3(11, 1, 1), t.worldBox.max);
    t.Unwind();
}
