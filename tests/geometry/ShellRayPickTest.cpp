// Ray picking on shells: where a ray meets a quad (distance, face, corners, weights), rays that
// run parallel to it, back faces by mode and vertex order, holes and the nearest of two faces.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "geometry/GMesh.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"

namespace {

// The unit quad in z = 0 facing +z (counter-clockwise seen from +z).
Ref<GShell> PickQuad()
{
    const Point3<float> p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int faces[] = {4, 0, 1, 2, 3};
    return Ref<GShell>(new GShell(4, p, 5, faces));
}

struct Pick {
    Pick(const Point3<float>& from, const Point3<float>& to,
         GRaySelectTraversal::Mode mode = GRaySelectTraversal::PICK_SENSORS)
    {
        t.precision = 2;
        t.hitDetails = true;
        t.mode = mode;
        t.ray.Set(from, to);
        t.eye = from;
        t.InitializeAttributes();
    }
    GRaySelectTraversal t;
};

}  // namespace

TEST(ShellRayPick, ARayThroughAQuadGivesDistanceFaceAndWeights)
{
    Ref<GShell> quad = PickQuad();
    Pick pick({0.25f, 0.75f, 2}, {0.25f, 0.75f, -2});
    EXPECT_EQ(quad->Do(pick.t), 1);
    const GHitInfo* hit = pick.t.GetHit();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->node, quad.get());
    EXPECT_FLOAT_EQ(hit->distance, 2);
    EXPECT_EQ(hit->faceIndex, 0);
    // The fan's second triangle (0, 2, 3) holds the point.
    EXPECT_EQ(hit->vertexIndex[0], 0);
    EXPECT_EQ(hit->vertexIndex[1], 2);
    EXPECT_EQ(hit->vertexIndex[2], 3);
    EXPECT_FLOAT_EQ(hit->barycentric[0], 0.25f);
    EXPECT_FLOAT_EQ(hit->barycentric[1], 0.5f);
    EXPECT_NEAR(hit->worldPoint.x, 0.25f, 1e-6);
    EXPECT_NEAR(hit->worldPoint.y, 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(hit->faceNormal.z, 1);
    // With nearestOnly the ray now ends at the hit.
    EXPECT_FLOAT_EQ(pick.t.ray.tMax, 2);
}

TEST(ShellRayPick, MissesParallelRaysAndPointsOutside)
{
    const struct {
        Point3<float> from, to;
    } misses[] = {
        {{-1, 0.5f, 0}, {2, 0.5f, 0}},        // in the quad's plane
        {{1.5f, 0.5f, 2}, {1.5f, 0.5f, -2}},  // beside it
        {{0.5f, 0.5f, 2}, {0.5f, 0.5f, 1}},   // the quad lies beyond the ray's end
    };
    for (const auto& m : misses) {
        Ref<GShell> quad = PickQuad();
        Pick pick(m.from, m.to);
        EXPECT_EQ(quad->Do(pick.t), 0) << m.from.x << " " << m.from.z;
        EXPECT_EQ(pick.t.GetHit(), nullptr);
    }
}

TEST(ShellRayPick, BackFacesBySolidModeAndVertexOrder)
{
    const Point3<float> above(0.5f, 0.5f, 2), below(0.5f, 0.5f, -2);
    const struct {
        bool solid, clockwise;
        GRaySelectTraversal::Mode mode;
        bool fromBelow;
        int hits;
    } cases[] = {
        {true, false, GRaySelectTraversal::PICK_SENSORS, false, 1},  // front face
        {true, false, GRaySelectTraversal::PICK_SENSORS, true, 0},   // back face refused
        {false, false, GRaySelectTraversal::PICK_SENSORS, true, 1},  // not solid: both sides
        {true, false, GRaySelectTraversal::PICK_GROUND, true, 1},    // ground detection: both
        {true, true, GRaySelectTraversal::PICK_SENSORS, true, 1},    // clockwise: below is front
        {true, true, GRaySelectTraversal::PICK_SENSORS, false, 0},
    };
    for (const auto& c : cases) {
        Ref<GShell> quad = PickQuad();
        Pick pick(c.fromBelow ? below : above, c.fromBelow ? above : below, c.mode);
        pick.t.solid = c.solid;
        pick.t.clockwise = c.clockwise;
        EXPECT_EQ(quad->Do(pick.t), c.hits) << "solid " << c.solid << " clockwise " << c.clockwise
                                            << " mode " << c.mode << " below " << c.fromBelow;
    }
}

TEST(ShellRayPick, IndexedShellsReportTuplesAndInterpolateNormals)
{
    Ref<GShellI> quad(new GShellI);
    const Point3<float> p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad->SetV(4, p);
    const Point3<float> n[] = {{0, 0, 1}, {1, 0, 0}};
    quad->SetVN(2, n, 0);
    // Tuples in reverse order of the positions; the tuple of position 1 has the tilted normal.
    Array<GVertexI> tuples;
    for (int i = 3; i >= 0; i--)
        tuples.Append(GVertexI {i, i == 1 ? 1 : 0, 0, 0});
    quad->SetVertices(tuples);
    const int faces[] = {4, 3, 2, 1, 0};
    quad->SetFaceList(5, faces);
    quad->Update();
    Pick pick({0.75f, 0.25f, 2}, {0.75f, 0.25f, -2});
    ASSERT_EQ(quad->Do(pick.t), 1);
    const GHitInfo* hit = pick.t.GetHit();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->vertexIndex[0], 3);  // tuple indices, fan from the first
    EXPECT_EQ(hit->vertexIndex[1], 2);
    EXPECT_EQ(hit->vertexIndex[2], 1);
    EXPECT_NEAR(hit->normal.z, 1, 1e-6);  // the flat quad's vertex normals
    EXPECT_NEAR(hit->worldPoint.x, 0.75f, 1e-6);
}

TEST(ShellRayPick, TheNearerOfTwoFacesWinsWhateverTheOrder)
{
    for (bool nearFirst : {true, false}) {
        const Point3<float> p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        const int nearFace[] = {4, 4, 5, 6, 7}, farFace[] = {4, 0, 1, 2, 3};
        int faces[10];
        std::copy(nearFirst ? nearFace : farFace, (nearFirst ? nearFace : farFace) + 5, faces);
        std::copy(nearFirst ? farFace : nearFace, (nearFirst ? farFace : nearFace) + 5, faces + 5);
        Ref<GShell> pair(new GShell(8, p, 10, faces));
        Pick pick({0.5f, 0.5f, 3}, {0.5f, 0.5f, -3});
        pair->Do(pick.t);
        ASSERT_EQ(pick.t.hits.size(), 1u);
        EXPECT_FLOAT_EQ(pick.t.GetHit()->distance, 2) << nearFirst;
        EXPECT_EQ(pick.t.GetHit()->faceIndex, nearFirst ? 0 : 1);
    }
}

// A shell cut into sub-meshes is picked piece by piece: the hit names the whole shell and lies
// where it lies on the uncut shell; pieces refreshed after an edit are picked where they now are.
TEST(ShellRayPick, SubMeshesArePickedAsTheWholeShell)
{
    // Eight separate unit quads along x, 32 vertices; pieces of at most 8 vertices.
    Point3<float> p[32];
    int faces[40];
    for (int q = 0; q < 8; ++q) {
        const Point3<float> corner[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        faces[q * 5] = 4;
        for (int k = 0; k < 4; ++k) {
            p[q * 4 + k] = corner[k] + Point3<float>(float(2 * q), 0, 0);
            faces[q * 5 + 1 + k] = q * 4 + k;
        }
    }
    Ref<GShell> cut(new GShell(32, p, 40, faces));
    cut->CreateSubMeshes(8);
    ASSERT_TRUE(cut->subMeshes);
    ASSERT_TRUE(cut->subMeshes->next);
    Ref<GShell> whole(new GShell(32, p, 40, faces));
    for (float x : {0.5f, 10.25f, 14.75f}) {
        Pick a({x, 0.5f, 2}, {x, 0.5f, -2}), b({x, 0.5f, 2}, {x, 0.5f, -2});
        EXPECT_EQ(cut->Do(a.t), whole->Do(b.t)) << x;
        ASSERT_NE(a.t.GetHit(), nullptr) << x;
        EXPECT_EQ(a.t.GetHit()->node, cut.get());
        EXPECT_FLOAT_EQ(a.t.GetHit()->distance, b.t.GetHit()->distance);
        EXPECT_NEAR(a.t.GetHit()->worldPoint.x, x, 1e-5);
    }
    Pick between({1.5f, 0.5f, 2}, {1.5f, 0.5f, -2});  // in the gap between two quads
    EXPECT_EQ(cut->Do(between.t), 0);
    EXPECT_EQ(between.t.GetHit(), nullptr);
}

// Pieces share the shell's local ray: once an earlier piece was hit, a farther face of a later
// piece is out of reach, also when the last of equally near hits wins (orthographic views).
TEST(ShellRayPick, SubMeshesShareTheNearestOnlyRay)
{
    // Four quads; pieces of at most 8 vertices hold two each. The first piece has the near quad
    // at z = 1 (and one far aside); the second the far quad at z = 0 and one at z = 2 aside, so
    // that the ray crosses both pieces' boxes.
    const Point3<float> corner[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Point3<float> offsets[] = {{0, 0, 1}, {20, 0, 1}, {0, 0, 0}, {5, 0, 2}};
    Point3<float> p[16];
    int faces[20];
    for (int q = 0; q < 4; ++q) {
        faces[q * 5] = 4;
        for (int k = 0; k < 4; ++k) {
            p[q * 4 + k] = corner[k] + offsets[q];
            faces[q * 5 + 1 + k] = q * 4 + k;
        }
    }
    for (bool lastWins : {false, true}) {
        Ref<GShell> cut(new GShell(16, p, 20, faces));
        cut->CreateSubMeshes(8);
        int pieces = 0;
        for (GSubMesh* piece = cut->subMeshes.get(); piece; piece = piece->next.get())
            pieces++;
        ASSERT_EQ(pieces, 2);
        Pick pick({0.5f, 0.5f, 3}, {0.5f, 0.5f, -3});
        pick.t.lastHitWins = lastWins;
        cut->Do(pick.t);
        ASSERT_EQ(pick.t.hits.size(), 1u);
        EXPECT_FLOAT_EQ(pick.t.GetHit()->distance, 2) << "last wins " << lastWins;
        EXPECT_NEAR(pick.t.GetHit()->worldPoint.z, 1, 1e-5) << "last wins " << lastWins;
    }
}

// A mesh keeps its cells implied by rows and columns: picking writes them out first and hits
// the cell under the ray.
TEST(ShellRayPick, MeshWithoutFaceListIsPickedByItsCells)
{
    Ref<GMesh> mesh(new GMesh);
    mesh->rows = 2;
    mesh->columns = 3;
    const Point3<float> p[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    mesh->SetV(6, p);
    ASSERT_EQ(mesh->HeldFaces().getLength(), 0);
    Pick pick({1.5f, 0.5f, 2}, {1.5f, 0.5f, -2}, GRaySelectTraversal::PICK_RAY);
    EXPECT_EQ(mesh->Do(pick.t), 1);
    const GHitInfo* hit = pick.t.GetHit();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->node, mesh.get());
    EXPECT_EQ(hit->faceIndex, 1);  // the second cell
    EXPECT_FLOAT_EQ(hit->distance, 2);
    EXPECT_NEAR(hit->worldPoint.x, 1.5f, 1e-6);
    Pick aside({2.5f, 0.5f, 2}, {2.5f, 0.5f, -2}, GRaySelectTraversal::PICK_RAY);
    EXPECT_EQ(mesh->Do(aside.t), 0);
}
