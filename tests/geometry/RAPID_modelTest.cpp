/*
 * Builds trees of oriented boxes over triangles and checks their shape, their bounds and the
 * result codes of the calls. A model goes through BeginModel, AddTri for each triangle and
 * EndModel, after which the root is boxes[0]. Inner boxes have two children and a leaf holds one
 * triangle, so n triangles make 2n - 1 boxes. The last tests call the moment and eigenvector
 * routines directly.
 */
#include "geometry/RAPID_model.h"

#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct Frame {
    float r[3][3];  // columns: box axes in model coordinates
    float c[3];
};

// Walks the tree with an explicit stack, checks that every triangle lies in
// every box above it and answers the number of leaves.
int CheckTree(RAPID_model const& m)
{
    // A box is placed relative to its parent, and the root relative to the model, so the walk
    // starts from the identity.
    Frame identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    std::vector<std::pair<box const*, Frame>> stack = {{m.boxes, identity}};
    std::vector<std::pair<box const*, Frame>> all;
    int leaves = 0;
    while (!stack.empty()) {
        auto [b, p] = stack.back();
        stack.pop_back();
        Frame f;
        for (int i = 0; i < 3; ++i) {
            // The parent's axes times the box's own rotation give the box's axes in model
            // coordinates. The centre is turned by the parent's axes too before the parent's
            // centre is added.
            for (int j = 0; j < 3; ++j)
                f.r[i][j] = p.r[i][0] * b->rotation[0][j] + p.r[i][1] * b->rotation[1][j] +
                    p.r[i][2] * b->rotation[2][j];
            f.c[i] = p.c[i] + p.r[i][0] * b->center[0] + p.r[i][1] * b->center[1] +
                p.r[i][2] * b->center[2];
        }
        all.emplace_back(b, f);
        if (b->leaf()) {
            ++leaves;
            EXPECT_NE(nullptr, b->triangle);
        } else {
            EXPECT_NE(nullptr, b->first);
            EXPECT_NE(nullptr, b->second);
            stack.emplace_back(b->first, f);
            stack.emplace_back(b->second, f);
        }
    }
    // Every triangle must lie inside each box whose subtree holds its leaf.
    for (auto const& [b, f] : all) {
        // The subtree is walked again for each box, since a triangle has to fit every box above it
        // and not just its leaf.
        std::vector<box const*> sub = {b};
        while (!sub.empty()) {
            box const* s = sub.back();
            sub.pop_back();
            if (!s->leaf()) {
                sub.push_back(s->first);
                sub.push_back(s->second);
                continue;
            }
            for (float const* p : {s->triangle->p1, s->triangle->p2, s->triangle->p3})
                for (int j = 0; j < 3; ++j) {
                    float d = 0;
                    // Column j of the frame is box axis j, so this dot product is the corner's
                    // signed distance from the centre along that axis. It is held against the half
                    // extent, with a small allowance for rounding gathered down the tree.
                    for (int i = 0; i < 3; ++i)
                        d += f.r[i][j] * (p[i] - f.c[i]);
                    EXPECT_LE(std::fabs(d), b->half[j] + 1e-3f);
                }
        }
    }
    return leaves;
}

}  // namespace

TEST(RAPID_model, OneTriangleRootIsTheLeaf)
{
    float p[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    RAPID_model m;
    EXPECT_EQ(RAPID_model::Success, m.BeginModel());
    EXPECT_EQ(RAPID_model::Success, m.AddTri(p[0], p[1], p[2], 7, 3));
    EXPECT_EQ(RAPID_model::Success, m.EndModel());
    EXPECT_EQ(RAPID_model::Built, m.state);
    EXPECT_TRUE(m.boxes[0].leaf());
    EXPECT_EQ(7, m.boxes[0].triangle->id);
    EXPECT_EQ(3, m.boxes[0].triangle->face);
    // Axis 0 runs along the longest edge, axis 2 along the normal.
    EXPECT_NEAR(1.0f, std::fabs(m.boxes[0].rotation[2][2]), 1e-6f);
    EXPECT_EQ(1, CheckTree(m));
}

TEST(RAPID_model, TwoTrianglesFirstAddedGoesFirst)
{
    // The first triangle lies at x = 5 to 6 and the second at 0 to 1, so the expected order of the
    // children is that of adding, not of position.
    float p[6][3] = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    RAPID_model m;
    m.BeginModel();
    m.AddTri(p[0], p[1], p[2], 0, 0);
    m.AddTri(p[3], p[4], p[5], 1, 1);
    ASSERT_EQ(RAPID_model::Success, m.EndModel());
    ASSERT_FALSE(m.boxes[0].leaf());
    EXPECT_EQ(0, m.boxes[0].first->triangle->id);
    EXPECT_EQ(1, m.boxes[0].second->triangle->id);
    EXPECT_EQ(3, m.boxes_used);
    EXPECT_EQ(2, CheckTree(m));
}

TEST(RAPID_model, ManyIdenticalTrianglesMakeACompleteTree)
{
    // Identical triangles have the same centre, so no plane can part them. The build must still
    // divide them until each of the 1000 has its own leaf.
    float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int const n = 1000;
    RAPID_model m;
    m.BeginModel();
    for (int i = 0; i < n; ++i)
        m.AddTri(p[0], p[1], p[2], i, i);
    ASSERT_EQ(RAPID_model::Success, m.EndModel());
    EXPECT_EQ(2 * n - 1, m.boxes_used);
    EXPECT_EQ(n, CheckTree(m));
}

TEST(RAPID_model, DeepTreeOfSpreadTriangles)
{
    // Triangles along a line at growing spacing; the build must not recurse.
    int const n = 20000;
    // The corners get their full storage up front, so the pointers handed to AddTri stay valid
    // through EndModel; growing the vector in the loop could move them.
    std::vector<float> v(size_t(n) * 9);
    RAPID_model m;
    m.BeginModel();
    for (int i = 0; i < n; ++i) {
        // Starts lie at i² / 1000, so the gaps widen steadily and the last triangle is near x =
        // 399960.
        float x = float(i) * float(i) * 0.001f;
        float* t = &v[size_t(i) * 9];
        float tri[9] = {x, 0, 0, x + 0.5f, 0, 0, x, 0.5f, 0.1f};
        std::memcpy(t, tri, sizeof tri);
        m.AddTri(t, t + 3, t + 6, i, i);
    }
    ASSERT_EQ(RAPID_model::Success, m.EndModel());
    EXPECT_EQ(2 * n - 1, m.boxes_used);
}

TEST(RAPID_model, StatesAndResultCodes)
{
    float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    RAPID_model m;
    // Ending without triangles reports an empty model and leaves the state as it was.
    EXPECT_EQ(RAPID_model::EmptyModel, m.EndModel());
    EXPECT_EQ(RAPID_model::Fresh, m.state);
    EXPECT_EQ(RAPID_model::Success, m.BeginModel());
    EXPECT_EQ(RAPID_model::OutOfOrder, m.BeginModel());
    m.AddTri(p[0], p[1], p[2], 0, 0);
    m.AddTri(p[0], p[1], p[2], 1, 0);
    EXPECT_EQ(RAPID_model::Success, m.EndModel());
    EXPECT_EQ(RAPID_model::Success, m.EndModel());  // rebuilds from the stored triangles
    EXPECT_EQ(2, CheckTree(m));
    // Adding to a finished model answers OutOfOrder but still takes the triangle: the two old ones
    // are dropped and a new model is begun with this one alone, which the next EndModel builds.
    EXPECT_EQ(RAPID_model::OutOfOrder, m.AddTri(p[0], p[1], p[2], 5, 0));
    EXPECT_EQ(RAPID_model::Building, m.state);
    EXPECT_EQ(1, m.tri_count);
    EXPECT_EQ(RAPID_model::Success, m.EndModel());
    EXPECT_EQ(5, m.boxes[0].triangle->id);
}

TEST(RAPID_model, ZeroAreaTrianglesTakeTheSmallestArea)
{
    float p[5][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0, 1, 0}};
    // The areas are 2, 0 and 0.5: right triangles with legs 2 and 1, and between them one shrunk
    // to a point. The point takes 0.5, the smallest area above zero, so it still has weight in the
    // moments.
    tri t[3] = {{0, 0, p[0], p[1], p[2]}, {1, 1, p[0], p[0], p[0]}, {2, 2, p[0], p[3], p[4]}};
    moment mo[3];
    // The warning goes to the reporter, not straight to the terminal.
    WarningLog log;
    testing::internal::CaptureStderr();
    compute_moments(mo, t, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.said("Some triangles of a collision model have zero area")) << log.all();
    EXPECT_FLOAT_EQ(2.0f, mo[0].area);
    EXPECT_FLOAT_EQ(0.5f, mo[1].area);
}

TEST(RAPID_model, MeigenOfADiagonalMatrix)
{
    float a[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    float v[3][3], d[3];
    // A matrix that is already diagonal answers 0, and its eigenvalues come back in their places,
    // unsorted.
    EXPECT_EQ(0, Meigen(v, d, a));
    EXPECT_FLOAT_EQ(3, d[0]);
    EXPECT_FLOAT_EQ(1, d[1]);
    EXPECT_FLOAT_EQ(2, d[2]);
    EXPECT_FLOAT_EQ(1, v[0][0]);
    EXPECT_FLOAT_EQ(0, v[0][1]);

    float s[3][3] = {{2, 1, 0}, {1, 2, 0}, {0, 0, 5}};
    float original[3][3];
    // The copy is taken before the call so the check below holds even if the routine works in its
    // input.
    std::memcpy(original, s, sizeof s);
    ASSERT_LT(Meigen(v, d, s), 50);
    for (int k = 0; k < 3; ++k)  // A·v = λ·v for every column
        for (int i = 0; i < 3; ++i) {
            // Row i of the matrix times column k of v. Each eigenvalue is paired with its own
            // column, so the check does not depend on the order in which 1, 3 and 5 come out.
            float av =
                original[i][0] * v[0][k] + original[i][1] * v[1][k] + original[i][2] * v[2][k];
            EXPECT_NEAR(d[k] * v[i][k], av, 1e-5f);
        }
}
