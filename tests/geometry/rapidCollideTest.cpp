// Triangle-pair queries between two oriented-box trees.

#include "geometry/rapidCollide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "base/math/Matrix.h"

namespace {

// A unit square in the z = 0 plane as two triangles, plus a far triangle so the tree has depth.
struct SquareModel {
    std::vector<float> v;
    RAPID_model model;

    explicit SquareModel(float z = 0)
        : v {0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z, 10, 10, z, 11, 10, z, 10, 11, z}
    {
        model.BeginModel();
        model.AddTri(&v[0], &v[3], &v[6], 0, 0);
        model.AddTri(&v[0], &v[6], &v[9], 1, 0);
        model.AddTri(&v[12], &v[15], &v[18], 2, 1);
        model.EndModel();
    }
};

std::set<std::pair<int, int>> pairsOf(const rapidCollide& c)
{
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < c.pair_count; ++i)
        out.emplace(c.pairs[i].first_id, c.pairs[i].second_id);
    return out;
}

}  // namespace

TEST(rapidCollide, ModelAgainstItselfReportsTouchingPairsAndFirstPairStopsAtOne)
{
    SquareModel a;
    rapidCollide c;
    const Matrix I;
    ASSERT_EQ(RAPID_model::Success, c.Collide(I, &a.model, I, &a.model, rapidCollide::AllPairs));
    // Each triangle meets itself; the two square halves share an edge, which counts.
    const std::set<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(pairsOf(c), expected);
    EXPECT_GT(c.box_tests, 0);
    EXPECT_GT(c.tri_tests, 0);

    ASSERT_EQ(RAPID_model::Success, c.Collide(I, &a.model, I, &a.model, rapidCollide::FirstPair));
    EXPECT_EQ(c.pair_count, 1);
    EXPECT_EQ(c.first_only, 1);
    const int capacity = c.pair_capacity;

    // Any mode other than 2 collects every pair; the list's capacity only grows.
    ASSERT_EQ(RAPID_model::Success, c.Collide(I, &a.model, I, &a.model, 7));
    EXPECT_EQ(c.pair_count, 5);
    EXPECT_GE(c.pair_capacity, capacity);
}

TEST(rapidCollide, PlacementsDecideContact)
{
    SquareModel a, b;
    rapidCollide c;
    const Matrix I;
    struct Case {
        const char* what;
        Matrix placeB;
        bool scaled;
        int pairs;
    } cases[] = {
        {"lifted clear", TranslationMatrix(Point3<float>(0, 0, 0.5f)), false, 0},
        // Touching counts: two pairs along the shared edge, one at a corner, one at the far
        // triangles' shared corner.
        {"touching at the edge x = 1", TranslationMatrix(Point3<float>(1, 0, 0)), false, 4},
        // The crossing line meets both halves and passes the diagonal at the centre, where the
        // other two pairs touch.
        {"turned upright through the square",
         RotationAxisMatrix(Point3<float>(1, 0, 0), M_PI / 2) *
             TranslationMatrix(Point3<float>(0, 0.5f, -0.5f)),
         false, 4},
        {"scaled small inside the square, lifted",
         ScaleMatrix(0.25f, 0.25f, 0.25f) * TranslationMatrix(Point3<float>(0.2f, 0.2f, 0.1f)),
         true, 0},
        {"scaled small inside the square",
         ScaleMatrix(0.25f, 0.25f, 0.25f) * TranslationMatrix(Point3<float>(0.2f, 0.2f, 0)), true,
         4},
    };
    for (const Case& k : cases) {
        const int rc = k.scaled ? c.CollideWithScale(I, &a.model, k.placeB, &b.model, 1)
                                : c.Collide(I, &a.model, k.placeB, &b.model, 1);
        ASSERT_EQ(RAPID_model::Success, rc) << k.what;
        EXPECT_EQ(c.pair_count, k.pairs) << k.what;
    }
}

TEST(rapidCollide, UnbuiltModelGivesNoPairs)
{
    SquareModel a;
    RAPID_model fresh;
    rapidCollide c;
    const Matrix I;
    ASSERT_EQ(RAPID_model::Success, c.Collide(I, &a.model, I, &a.model, 1));
    ASSERT_GT(c.pair_count, 0);
    EXPECT_EQ(RAPID_model::NotBuilt, c.Collide(I, &a.model, I, &fresh, 1));
    EXPECT_EQ(c.pair_count, 0);
}

TEST(rapidCollide, SeparatingAxesAndTriangleTest)
{
    float I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float half[3] = {1, 1, 1};
    float apart[3] = {2.5f, 0, 0}, touching[3] = {2, 0, 0}, aboveB[3] = {0, 2.5f, 0};
    EXPECT_EQ(obb_disjoint(I, apart, half, half), 1);
    EXPECT_EQ(obb_disjoint(I, touching, half, half), 0);
    EXPECT_EQ(obb_disjoint(I, aboveB, half, half), 3);
    float nan[3] = {std::nanf(""), 0, 0};
    EXPECT_EQ(obb_disjoint(I, nan, half, half), 1);

    const float p1[3] = {0, 0, 0}, p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
    const float piercing[3][3] = {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, {0.3f, 0.4f, 1}};
    const float beside[3][3] = {{2, 2, -1}, {2, 2, 1}, {3, 2, 1}};
    const float degenerate[3][3] = {{0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}};
    EXPECT_EQ(tri_contact(p1, p2, p3, piercing[0], piercing[1], piercing[2]), 1);
    EXPECT_EQ(tri_contact(p1, p2, p3, beside[0], beside[1], beside[2]), 0);
    // A point-like triangle on the face still touches it.
    EXPECT_EQ(tri_contact(p1, p2, p3, degenerate[0], degenerate[1], degenerate[2]), 1);
}
