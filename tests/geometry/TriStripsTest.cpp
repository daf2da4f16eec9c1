#include "geometry/Meshobj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

std::vector<int> Strips(std::vector<int> const& faces)
{
    int count = -1;
    int* list = nullptr;
    EXPECT_EQ(
        0, compute_facelist_tristrips(int(faces.size()), faces.data(), &count, &list, -12, -1, 0));
    std::vector<int> out(list, list + count);
    std::free(list);
    return out;
}

// Every triangle a strip encodes, with its face number, as sorted corners.
std::multiset<std::vector<int>> Decode(std::vector<int> const& s)
{
    std::multiset<std::vector<int>> tris;
    size_t i = 0;
    while (i < s.size() && s[i] == -12) {
        int w0 = s[i + 1], w1 = s[i + 2];
        i += 3;
        while (i + 1 < s.size() && s[i] != -12 && s[i] != -1) {
            int face = s[i], v = s[i + 1];
            std::vector<int> t = {w0, w1, v};
            std::sort(t.begin(), t.end());
            t.push_back(face);
            tris.insert(t);
            w0 = w1;
            w1 = v;
            i += 2;
        }
    }
    EXPECT_EQ(i + 1, s.size());
    EXPECT_EQ(-1, s.back());
    return tris;
}

}  // namespace

TEST(TriStrips, SmallCases)
{
    struct Case {
        std::vector<int> faces;
        std::vector<int> strips;
    } cases[] = {
        {{}, {-1}},
        {{3, 0, 1, 2}, {-12, 0, 1, 0, 2, -1}},
        {{2, 0, 1, 1, 5}, {-1}},                            // runs under three corners give nothing
        {{3, 0, 0, 1}, {-1}},                               // degenerate
        {{3, 0, 1, 2, 3, 2, 1, 0}, {-12, 2, 1, 1, 0, -1}},  // duplicate: the later copy stays
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.strips, Strips(c.faces));
}

TEST(TriStrips, TwoTrianglesAndAQuadMakeOneStrip)
{
    std::vector<int> two = Strips({3, 0, 1, 2, 3, 2, 1, 3});
    ASSERT_EQ(8u, two.size());
    EXPECT_EQ(-12, two[0]);
    EXPECT_EQ((std::multiset<std::vector<int>> {{0, 1, 2, 0}, {1, 2, 3, 1}}), Decode(two));

    std::vector<int> quad = Strips({4, 0, 1, 2, 3});
    ASSERT_EQ(8u, quad.size());
    EXPECT_EQ((std::multiset<std::vector<int>> {{0, 1, 2, 0}, {0, 2, 3, 0}}), Decode(quad));
}

TEST(TriStrips, GridKeepsEveryTriangle)
{
    // A 10 x 10 quad grid: every triangle comes out once, with its face.
    std::vector<int> faces;
    std::multiset<std::vector<int>> expected;
    int face = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c, ++face) {
            int a = r * 11 + c, b = a + 11;
            faces.insert(faces.end(), {4, a, b, b + 1, a + 1});
            std::vector<int> t1 = {a, b, b + 1}, t2 = {a, b + 1, a + 1};
            std::sort(t2.begin(), t2.end());
            t1.push_back(face);
            t2.push_back(face);
            expected.insert(t1);
            expected.insert(t2);
        }
    std::vector<int> s = Strips(faces);
    EXPECT_EQ(expected, Decode(s));
    EXPECT_LT(s.size(), 200u * 3);  // strips share vertices
}

TEST(TriStrips, TruncatedRunStaysInsideTheList)
{
    std::vector<int> s = Strips({3, 0, 1, 2, 9, 2, 4, 5});
    EXPECT_EQ((std::multiset<std::vector<int>> {{0, 1, 2, 0}, {2, 4, 5, 1}}), Decode(s));
}

// A fan of three triangles: the walk starts at the triangle with fewest free neighbours and the
// strips are written from the last triangle taken; continuing the fan would need a swap, so the
// strip is cut instead.
TEST(TriStrips, FanIsWrittenInReverseWalkOrderAndCutWhereASwapWouldBeNeeded)
{
    EXPECT_EQ((std::vector<int> {-12, 4, 0, 0, 3, 0, 2, -12, 0, 1, 0, 2, -1}),
              Strips({5, 0, 1, 2, 3, 4}));
}

// An edge used by three triangles links one pair only: the newest with the oldest.
TEST(TriStrips, AnEdgeOfThreeTrianglesLinksOnePair)
{
    std::vector<int> s = Strips({3, 0, 1, 2, 3, 1, 0, 3, 3, 0, 1, 4});
    EXPECT_EQ((std::multiset<std::vector<int>> {{0, 1, 2, 0}, {0, 1, 3, 1}, {0, 1, 4, 2}}),
              Decode(s));
    // Two strips: the linked pair (4 + 2 ints) and the lone middle triangle (5 ints).
    EXPECT_EQ(3u + 2 * 2 + 3 + 2 + 1, s.size());
    EXPECT_EQ((std::vector<int> {-12, 1, 0, 1, 3}), std::vector<int>(s.begin(), s.begin() + 5));
}
