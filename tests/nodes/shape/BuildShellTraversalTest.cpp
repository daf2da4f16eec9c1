// Flattening shapes into one shell: counts of a Box, two shapes merged, transforms applied,
// materials ignored, colours given to the new faces only, indexed shells and NURBS surfaces
// appended directly, and the node conversions it uses.

#include "geometry/GBuildShellTraversal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/FaceRun.h"
#include "geometry/GNurbsShell.h"
#include "geometry/GPolylineI.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnTransform.h"
#include "support/NodeRef.h"
#include "support/WorldText.h"

namespace {

// Runs scenes read from text and hand-made shells through a GBuildShellTraversal and checks the
// one merged shell it leaves in result. Nodes enter by Traverse or Do and shells by Append; both
// paths add to the same result, so counts grow as long as one traversal object is used.
// InitializeAttributes comes before either. One test leaves the traversal aside and checks what
// EvalAs gives for grouping and geometry nodes.
struct Flat {
    int vertices = 0, faces = 0;
    float minX = 0, maxX = 0;
};

Flat Flatten(SnNode* node)
{
    GBuildShellTraversal t;
    t.InitializeAttributes();
    node->Traverse(t);
    Flat flat;
    // A null result leaves Flat at its zeros, which is also what the "Nothing" case expects. The
    // numbers are copied out because the traversal is local to this function.
    if (GShell* shell = t.result.get()) {
        flat.vertices = shell->GetVertexCnt();
        flat.faces = shell->GetFaceCount();
        BBox3<float> box;
        shell->getBBox(box);
        flat.minX = box.min.x;
        flat.maxX = box.max.x;
    }
    return flat;
}

}  // namespace

TEST(GBuildShellTraversal, ShapesBecomeOneShellPlacedByTheirTransforms)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF One Shape { appearance Appearance { material Material {} } geometry Box { size 2 2 2 } }
DEF Two Group { children [
  Shape { geometry Box {} }
  Transform { translation 10 0 0 children Shape { geometry Box {} } }
] }
DEF Nothing Group { children WorldInfo {} }
)")) << world.reporter.all();
    // A box has 6 faces with 4 corners of their own, so 24 vertices; "Two" doubles both counts.
    // Its second box spans -1 to 1 moved by 10, that is 9 to 11, so the merged box runs from -1 to
    // 11 in x.
    const struct {
        const char* node;
        int vertices, faces;
        float minX, maxX;
    } cases[] = {
        {"One", 24, 6, -1, 1},
        {"Two", 48, 12, -1, 11},
        {"Nothing", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Flat flat = Flatten(world.def(c.node));
        EXPECT_EQ(flat.vertices, c.vertices) << c.node;
        EXPECT_EQ(flat.faces, c.faces) << c.node;
        EXPECT_FLOAT_EQ(flat.minX, c.minX) << c.node;
        EXPECT_FLOAT_EQ(flat.maxX, c.maxX) << c.node;
    }
}

TEST(GBuildShellTraversal, AGivenColourColoursOnlyTheNewFaces)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText("#VRML V2.0 utf8\nDEF B Shape { geometry Box {} }\n"));
    GBuildShellTraversal t;
    t.InitializeAttributes();
    // A null shell is answered with 0 and must not disturb the walk that follows.
    EXPECT_EQ(t.Append(nullptr, nullptr), 0);
    world.def("B")->Traverse(t);
    ASSERT_TRUE(t.result);
    // The box is copied into a shell of its own, so that the next Append does not merge the result
    // into itself.
    Ref<GShell> box = new GShell;
    box->Append(*t.result, 0, nullptr);
    const Point3<float> red(1, 0, 0);
    EXPECT_EQ(t.Append(box.get(), &red), 1);
    const PointArray& fc = *t.result->GetFC();
    // Six faces from the walk plus six appended. The colour list covers all twelve so that its
    // indices match the faces: 6 to 11 are the red ones.
    ASSERT_EQ(fc.getLength(), 12);
    EXPECT_FLOAT_EQ(fc[6].x, 1);
    EXPECT_FLOAT_EQ(fc[11].x, 1);
}

TEST(GBuildShellTraversal, GroupsConvertToAnchorsAndTransformsGeometryNever)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF T Transform { translation 1 2 3 children [ Group {} Group {} ] }
DEF B Box {}
)"));
    auto* moved = static_cast<SnTransform*>(world.def("T"));
    // Asked for its own class, a Transform answers with a new node that has the two children but
    // not the translation: x reads 0 where the source has 1.
    Ref<SnNode> copy = moved->EvalAs(SnTransform::info, 0);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), moved);
    auto* transform = static_cast<SnTransform*>(copy.get());
    EXPECT_EQ(transform->children.getNum(), 2);
    EXPECT_FLOAT_EQ(transform->translation.getValue().x, 0);
    Ref<SnNode> anchor = moved->EvalAs(SnAnchor::info, 0);
    EXPECT_TRUE(anchor && anchor->IsA(SnAnchor::info));
    SnNode* box = world.def("B");
    // Geometry gives null even for its own class, unlike the Transform above.
    EXPECT_EQ(box->EvalAs(box->Id(), 0), nullptr);
    EXPECT_EQ(box->EvalAs(GShell::info, 0), nullptr);
}

// Shells handed to Append directly: an indexed shell is merged through its tuples, not with its
// tuple indices read as positions; a NURBS patch never drawn is tessellated first.
TEST(GBuildShellTraversal, IndexedShellsAndSurfacesMergeWithTheirVertices)
{
    // Four positions; one triangle whose corners name positions 3, 2 and 1 through its tuples.
    const Point3<float> points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The list holds a corner count and then tuple indices. Tuples 0, 1 and 2 name positions 3, 2
    // and 1, so reading the indices as positions would wrongly pick 0, 1 and 2.
    const int face[] = {3, 0, 1, 2};
    Ref<GShellI> indexed = new GShellI(4, points, 4, face, false);
    GVertexI tuples[3];
    for (int i = 0; i < 3; i++)
        tuples[i].vertex = tuples[i].normal = tuples[i].color = tuples[i].texCoord = 3 - i;
    indexed->SetVertices(3, tuples);

    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    Ref<GNurbsShell> patch = new GNurbsShell;
    patch->Init(2, 2, 2, 2, corners, 0, static_cast<const float*>(nullptr),
                static_cast<const float*>(nullptr), nullptr, 0, 0);
    // The patch has no vertices yet, so those found after the Append below can only come from
    // tessellation done there.
    ASSERT_EQ(patch->v.getLength(), 0);

    GBuildShellTraversal t;
    t.InitializeAttributes();
    ASSERT_EQ(t.Append(indexed.get(), nullptr), 1);
    ASSERT_TRUE(t.result);
    ASSERT_EQ(t.result->GetVertexCnt(), 3);
    EXPECT_EQ(t.result->GetFaceCount(), 1);
    t.result->HeldFaces().ForEachRun([&](const FaceRun& run) {
        // ASSERT inside the lambda leaves only the lambda, not the test. The bounds check has to
        // stand before the index is used to read v.
        ASSERT_EQ(run.size, 3);
        for (int i = 0; i < 3; i++) {
            ASSERT_LT(run.index[i], 3);
            const Point3<float>& p = t.result->v[run.index[i]];
            EXPECT_EQ(p.x, points[3 - i].x) << i;
            EXPECT_EQ(p.y, points[3 - i].y) << i;
        }
    });

    ASSERT_EQ(t.Append(patch.get(), nullptr), 1);
    // Read after the Append, since the patch itself receives the tessellated vertices. They are
    // added behind the 3 of the triangle.
    const int grid = patch->v.getLength();
    EXPECT_EQ(grid, 64);
    EXPECT_EQ(t.result->GetVertexCnt(), 3 + grid);
    EXPECT_GT(t.result->GetFaceCount(), 1);
}

// An indexed polyline stays lines, whether handed to Append or met by the walk: its three-point
// run becomes two segments, never a closed triangle.
TEST(GBuildShellTraversal, IndexedPolylinesMergeAsSegments)
{
    const Point3<float> points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const int run[] = {3, 0, 1, 2};
    for (const bool walked : {false, true}) {
        Ref<GPolylineI> line = new GPolylineI;
        line->SetV(3, points);
        GVertexI tuples[3];
        for (int i = 0; i < 3; i++)
            tuples[i].vertex = tuples[i].normal = tuples[i].color = tuples[i].texCoord = 2 - i;
        line->SetVertices(3, tuples);
        line->SetFaceList(4, run);
        line->Update();

        GBuildShellTraversal t;
        t.InitializeAttributes();
        ASSERT_EQ(walked ? t.Do(line.get()) : t.Append(line.get(), nullptr), 1) << walked;
        ASSERT_TRUE(t.result) << walked;
        // Coordinates are gathered instead of indices, so the check does not depend on how the
        // merged shell numbers its vertices. A closed triangle would show up as a third segment or
        // a longer run.
        std::vector<std::vector<float>> segments;
        t.result->HeldFaces().ForEachRun([&](const FaceRun& r) {
            std::vector<float> xy;
            for (int k = 0; k < r.size; k++)
                xy.insert(xy.end(), {t.result->v[r.index[k]].x, t.result->v[r.index[k]].y});
            segments.push_back(xy);
        });
        // Through the tuples: (1,1) to (1,0) to (0,0).
        const std::vector<std::vector<float>> expected = {{1, 1, 1, 0}, {1, 0, 0, 0}};
        EXPECT_EQ(segments, expected) << walked;
    }
}
