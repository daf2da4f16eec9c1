// Avatar collision against shells: the sweep finds where a box moving along -z first touches a
// wall under rigid, uniformly and non-uniformly scaled placements; a sweep that always collides
// reports the offset alone, one that never collides appends nothing, a shell outside the swept
// box is not tested, and the collision query reports the triangle most opposed to the move.
// Also: an indexed shell's collision model keeps the positions its triangles point into.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "base/math/GConvexVolume.h"
#include "base/math/Matrix.h"
#include "geometry/GCollisionResponse.h"
#include "geometry/GHitInfo.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "geometry/RAPID_model.h"
#include "geometry/rapidCollide.h"
#include "render/GMatrixStack.h"
#include "support/ConvexVolumes.h"

namespace {

// A square of half size `half` in the plane z = `z`, facing +z.
Ref<GShell> Wall(float z, float half = 2, float x = 0)
{
    const Point3<float> p[] = {
        {x - half, -half, z}, {x + half, -half, z}, {x + half, half, z}, {x - half, half, z}};
    const int faces[] = {4, 0, 1, 2, 3};
    return Ref<GShell>(new GShell(4, p, 5, faces));
}

// The avatar: a box 0.4 wide and 1 high whose start face lies at z = 3 and whose end face lies
// `length` further along -z (vertices 4 to 7 the start face, 0 to 3 the end face).
Ref<GShell> Avatar(float length)
{
    Point3<float> p[8];
    const Point3<float> face[4] = {
        {-0.2f, -0.5f, 3}, {0.2f, -0.5f, 3}, {0.2f, 0.5f, 3}, {-0.2f, 0.5f, 3}};
    for (int i = 0; i < 4; ++i) {
        p[i + 4] = face[i];
        p[i] = face[i] + Point3<float>(0, 0, -length);
    }
    const int faces[] = {4, 4, 5, 6, 7, 4, 0, 3, 2, 1, 4, 4, 0, 1, 5,
                         4, 5, 1, 2, 6, 4, 6, 2, 3, 7, 4, 7, 3, 0, 4};
    Ref<GShell> s(new GShell(8, p, 30, faces));
    s->ComputeRapidModel();
    return s;
}

struct Sweep {
    Sweep(GShell* avatar, GRaySelectTraversal::Mode mode = GRaySelectTraversal::COLLIDE_NAVIGATION)
    {
        t.mode = mode;
        t.nearestOnly = false;
        t.avatarShell = avatar;
        t.collider = &collider;
        t.sweepOffset = Point3<float>(0, 0, -0.5f);
        t.InitializeAttributes();
    }
    rapidCollide collider;
    GRaySelectTraversal t;
};

}  // namespace

TEST(ShellCollide, TheSweepStopsWhereTheBoxFirstTouchesUnderEachPlacement)
{
    Ref<GShell> avatar = Avatar(4);
    const struct {
        const char* name;
        Matrix placement;
        float wallZ;  // in the wall's own frame
        float half;
    } cases[] = {
        {"rigid", TranslationMatrix({0, 0, 0.5f}), -0.5f, 2},
        {"uniform scale", ScaleMatrix(2, 2, 2), 0, 1},
        {"non-uniform scale", ScaleMatrix(2, 1, 0.5f), 0, 2},
        {"mirrored", ScaleMatrix(-1, 1, 1), 0, 2},
    };
    for (const auto& c : cases) {
        Ref<GShell> wall = Wall(c.wallZ, c.half);
        Sweep s(avatar.get());
        GMatrixStack::Push(s.t, c.placement);
        EXPECT_EQ(0, wall->Do(s.t)) << c.name;
        ASSERT_EQ(1u, s.t.hits.size()) << c.name;
        const GHitInfo& hit = s.t.hits[0];
        // The world wall is z = 0, 3 in front of the start face.
        EXPECT_NEAR(-3, hit.worldPoint.z, 0.01) << c.name;
        EXPECT_NEAR(3, hit.distance, 0.01) << c.name;
        EXPECT_NEAR(1, std::fabs(hit.normal.z), 1e-4) << c.name;
        EXPECT_EQ(wall.get(), hit.node) << c.name;
        EXPECT_EQ(1, s.t.collisionTested) << c.name;
    }
}

TEST(ShellCollide, AlwaysTouchingGivesTheOffsetNeverTouchingNothing)
{
    Ref<GShell> avatar = Avatar(4);
    {
        Ref<GShell> wall = Wall(2.8f);  // within the offset of the start face
        Sweep s(avatar.get());
        wall->Do(s.t);
        ASSERT_EQ(1u, s.t.hits.size());
        EXPECT_NEAR(0.5, s.t.hits[0].distance, 1e-5);
        EXPECT_NEAR(-0.5, s.t.hits[0].worldPoint.z, 1e-5);
    }
    {
        Ref<GShell> wall = Wall(-5);  // beyond the end face
        Sweep s(avatar.get());
        wall->Do(s.t);
        EXPECT_TRUE(s.t.hits.empty());
        EXPECT_EQ(1, s.t.collisionTested);
    }
    {
        // Outside the swept box: not tested at all.
        Ref<GShell> wall = Wall(0, 1, 10);
        Sweep s(avatar.get());
        BBox3<float> swept(Point3<float>(-0.2f, -0.5f, -1), Point3<float>(0.2f, 0.5f, 3));
        s.t.collisionVolume = &swept;
        wall->Do(s.t);
        EXPECT_TRUE(s.t.hits.empty());
        EXPECT_EQ(0, s.t.collisionTested);
        EXPECT_EQ(0, s.t.shellsTested);
    }
}

TEST(ShellCollide, TheQueryReportsTheTriangleMostOpposedToTheMove)
{
    // Face 0 lies along the move (x = 0), face 1 across it (z = 1, facing the mover).
    const Point3<float> p[] = {{0, -2, -2}, {0, -2, 4}, {0, 2, 4}, {0, 2, -2},
                               {-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}};
    const int faces[] = {4, 0, 1, 2, 3, 4, 4, 5, 6, 7};
    Ref<GShell> shell(new GShell(8, p, 10, faces));
    Ref<GShell> avatar = Avatar(4);
    Sweep s(avatar.get(), GRaySelectTraversal::COLLIDE_VOLUME);
    shell->Do(s.t);
    ASSERT_EQ(1u, s.t.hits.size());
    const GHitInfo& hit = s.t.hits[0];
    EXPECT_EQ(1, hit.faceIndex);
    EXPECT_FLOAT_EQ(1, hit.barycentric[1]);  // v: the shell's face of the pair
    EXPECT_NEAR(1, hit.normal.z, 1e-5);
    EXPECT_NEAR(1, hit.localPoint.z, 1e-5);  // a centroid of the face's triangles
    EXPECT_EQ(Point3<float>(), hit.worldPoint);
    EXPECT_EQ(0, hit.distance);
}

TEST(ShellCollide, AnIndexedShellsModelPointsIntoPositionsItKeeps)
{
    const Point3<float> p[] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    const int faces[] = {4, 0, 1, 2, 3};
    Ref<GShellI> shell(new GShellI(4, p, 5, faces, false));
    shell->ComputeRapidModel();
    ASSERT_EQ(2, shell->rapidModel->tri_count);
    const float* first = &shell->rapidPositions[0].x;
    for (int i = 0; i < shell->rapidModel->tri_count; ++i) {
        const tri& t = shell->rapidModel->triangles[i];
        for (const float* q : {t.p1, t.p2, t.p3})
            EXPECT_TRUE(q >= first && q < first + 3 * 4);
    }
    Ref<GShell> avatar = Avatar(4);
    Sweep s(avatar.get());
    shell->Do(s.t);
    ASSERT_EQ(1u, s.t.hits.size());
    EXPECT_NEAR(3, s.t.hits[0].distance, 0.01);
}

TEST(ShellCollide, TheQueryStartsWithAnIdentityPlacementAndNothingTested)
{
    GRaySelectTraversal t;
    EXPECT_EQ(MK_IDENTITY, t.avatarMatrix.kind);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(i == j ? 1.0f : 0.0f, t.avatarMatrix.m[i][j]);
    EXPECT_EQ(0, t.collisionTested);
    EXPECT_EQ(0, t.shellsTested);
    EXPECT_EQ(nullptr, t.avatarShell);
    EXPECT_EQ(nullptr, t.collider);
    // Without an avatar a collision mode tests nothing.
    t.mode = GRaySelectTraversal::COLLIDE_NAVIGATION;
    t.InitializeAttributes();
    Ref<GShell> wall = Wall(0);
    EXPECT_EQ(0, wall->Do(t));
    EXPECT_TRUE(t.hits.empty());
    EXPECT_EQ(0, t.collisionTested);
}

// A convex volume against a shell's faces: apart, holding the whole shell, or straddling a face
// (whose index is reported); without face normals nothing can be said. An indexed shell reads
// its positions through its tuples.
TEST(ShellCollideFaces, ClassifiesAVolumeAgainstTheFaces)
{
    // Two walls: face 0 at z = 0, face 1 at z = 4.
    const Point3<float> p[] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0},
                               {-2, -2, 4}, {2, -2, 4}, {2, 2, 4}, {-2, 2, 4}};
    const int faces[] = {4, 0, 1, 2, 3, 4, 4, 5, 6, 7};
    Ref<GShell> plain(new GShell(8, p, 10, faces));
    Ref<GShellI> indexed(new GShellI);
    indexed->SetV(8, p);
    for (int i = 7; i >= 0; --i) {  // tuples in reverse, so tuple i names position 7 - i
        GVertexI t;
        t.vertex = i;
        indexed->TuplesToChange().Append(t);
    }
    const int tupleFaces[] = {4, 7, 6, 5, 4, 4, 3, 2, 1, 0};
    indexed->SetFaceList(10, tupleFaces);
    GHitInfo hit;
    struct Case {
        Point3<float> lo, hi;
        int answer, face;
    } cases[] = {
        {{-1, -1, 3}, {1, 1, 5}, 3, 1},    // across the far wall
        {{-1, -1, -1}, {1, 1, 1}, 3, 0},   // across the near wall
        {{-1, -1, 1}, {1, 1, 3}, 2, -1},   // between the walls
        {{5, 5, 5}, {6, 6, 6}, 2, -1},     // beside the shell
        {{-3, -3, -1}, {3, 3, 5}, 1, -1},  // around it all
    };
    for (GShell* shell : {plain.get(), static_cast<GShell*>(indexed.get())}) {
        GCollisionResponse none;
        GConvexVolume across = Cube({-1, -1, 3}, {1, 1, 5});
        EXPECT_EQ(shell->CollideFaces(shell->HeldFaces(), across, none, hit),
                  -1);  // no normals yet
        shell->ComputeFaceNormals(0);
        for (const Case& c : cases) {
            GConvexVolume volume = Cube(c.lo, c.hi);
            GCollisionResponse response;
            EXPECT_EQ(shell->CollideFaces(shell->HeldFaces(), volume, response, hit), c.answer)
                << c.lo.x << " " << c.lo.z;
            EXPECT_EQ(response.faceIndex, c.face) << c.lo.x << " " << c.lo.z;
        }
        GFaceList empty;
        GConvexVolume volume = Cube({-1, -1, 3}, {1, 1, 5});
        GCollisionResponse response;
        EXPECT_EQ(shell->CollideFaces(empty, volume, response, hit), 2);
    }
}

// A wall cut into pieces collides alike after its pieces dropped their face lists as a draw does,
// and each piece holds its list again, as it was cut.
TEST(ShellCollide, PiecesThatDroppedTheirFaceListsCollideAlike)
{
    Ref<GShell> avatar = Avatar(4);
    std::vector<float> distances[2];
    std::vector<std::vector<int>> faces[2];
    for (int dropped = 0; dropped < 2; ++dropped) {
        Ref<GShell> wall = Wall(2.8f);  // within the offset of the start face
        wall->Update();
        ASSERT_EQ(1, wall->CreateSubMeshes(3));  // the quad is fanned across two pieces
        for (GSubMesh* piece = wall->subMeshes.get(); piece && dropped; piece = piece->next.get()) {
            GShell& p = *piece->shell;
            p.CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
            p.indexType = D3DPT_TRIANGLELIST;
            p.ReleaseFaceList();
            EXPECT_EQ(0, p.HeldFaces().getLength());
        }
        Sweep s(avatar.get());
        wall->Do(s.t);
        for (auto const& hit : s.t.hits)
            distances[dropped].push_back(hit.distance);
        for (GSubMesh* piece = wall->subMeshes.get(); piece; piece = piece->next.get())
            faces[dropped].emplace_back(piece->shell->HeldFaces().getData(),
                                        piece->shell->HeldFaces().getData() +
                                            piece->shell->HeldFaces().getLength());
    }
    EXPECT_EQ(2u, faces[0].size());
    EXPECT_FALSE(distances[0].empty());
    EXPECT_EQ(distances[0], distances[1]);
    EXPECT_EQ(faces[0], faces[1]);
}
