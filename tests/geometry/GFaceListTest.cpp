/*
 * Checks the functions that fill a GFaceList and those that read one. A list is a flat row of
 * runs, each a corner count followed by that many indices, and a negative count marks a hole of
 * the face before it. The tests compare whole lists entry by entry, including empty, cut-off and
 * oversized input.
 */
#include "geometry/GFaceList.h"
#include "support/FaceLists.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GFaceList, SetGrid)
{
    // Points are numbered row by row. closedU joins the last column to the first and closedV the
    // last row to the first: in the closed 2 x 3 grid, the quad 2, 5, 3, 0 leads from column 2
    // back to column 0. The triangle case shows both flags adding nothing there.
    struct Case {
        int rows, columns;
        bool quads, closedU, closedV;
        std::vector<int> expected;
    } cases[] = {
        {2, 3, true, false, false, {4, 0, 3, 4, 1, 4, 1, 4, 5, 2}},
        {2, 3, true, true, false, {4, 0, 3, 4, 1, 4, 1, 4, 5, 2, 4, 2, 5, 3, 0}},
        {2, 2, true, false, true, {4, 0, 2, 3, 1, 4, 2, 0, 1, 3}},
        {2, 2, true, true, true, {4, 0, 2, 3, 1, 4, 1, 3, 2, 0, 4, 2, 0, 1, 3, 4, 3, 1, 0, 2}},
        {3, 2, false, true, true, {3, 0, 2, 1, 3, 1, 2, 3, 3, 2, 4, 3, 3, 3, 4, 5}},
        {1, 5, false, false, false, {}},
        {0, 5, true, true, true, {}},
    };
    for (auto const& c : cases) {
        GFaceList l;
        int written = l.SetGrid(c.rows, c.columns, c.quads, c.closedU, c.closedV);
        EXPECT_EQ(c.expected, Entries(l)) << c.rows << "x" << c.columns;
        EXPECT_EQ(int(c.expected.size()), written);
    }
    GFaceList huge;
    // About 10^10 quads of 5 entries each exceed what an int can count, so the call answers -1.
    EXPECT_EQ(-1, huge.SetGrid(100000, 100000, true, false, false));
}

TEST(GFaceList, PolygonQuadAndPolyline)
{
    GFaceList l;
    l.SetPolygon(0);
    EXPECT_EQ((std::vector<int> {0}), Entries(l));
    l.SetPolygon(3);
    EXPECT_EQ((std::vector<int> {3, 0, 1, 2}), Entries(l));
    // Seven points give one whole quad, and the answer is the 5 entries written. Three points give
    // none and leave the list empty.
    EXPECT_EQ(5, l.SetQuad(7));
    EXPECT_EQ((std::vector<int> {4, 0, 1, 2, 3}), Entries(l));
    EXPECT_EQ(0, l.SetQuad(3));
    EXPECT_EQ(0, l.getLength());

    GFaceList lines;
    // Each run of n points becomes n - 1 segments; a single point stays a run of 1, and an empty
    // run adds nothing.
    EXPECT_EQ(3, lines.SetPolyline(FaceList({3, 0, 1, 2, 1, 7, 0, 2, 3, 4}), 0));
    EXPECT_EQ((std::vector<int> {2, 0, 1, 2, 1, 2, 1, 7, 2, 3, 4}), Entries(lines));
    // Appending its own segments to itself walks a copy.
    GFaceList self = FaceList({3, 0, 1, 2});
    EXPECT_EQ(0, self.SetPolyline(self, 0));
    EXPECT_EQ((std::vector<int> {3, 0, 1, 2, 2, 0, 1, 2, 1, 2}), Entries(self));
}

TEST(GFaceList, TriangleCount)
{
    // A run of n corners counts n - 2 triangles whatever its sign, and none below 3 corners: 4, -4
    // and 5 give 2 + 2 + 3 = 7.
    struct Case {
        std::vector<int> runs;
        int triangles;
    } cases[] = {
        {{3, 0, 1, 2, -3, 3, 4, 5}, 2},
        {{2, 0, 1, 1, 5}, 0},
        {{4, 0, 1, 2, 3, -4, 4, 5, 6, 7, 5, 0, 1, 2, 3, 4}, 7},
        {{}, 0},
        {{6, 0, 1, 2}, 1},             // count beyond the end: cut at the end
        {{-2147483647 - 1, 0, 1}, 0},  // the most negative count
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.triangles, FaceList(c.runs).GetTriangleCount(0));
}

TEST(GFaceList, LineLists)
{
    // Closing adds the pair from last to first unless the run already ends on its first index.
    // Hole runs give no lines.
    struct Case {
        std::vector<int> runs;
        bool closed;
        std::vector<int> pairs;
    } cases[] = {
        {{3, 0, 1, 2}, true, {0, 1, 1, 2, 2, 0}},
        {{3, 0, 1, 2}, false, {0, 1, 1, 2}},
        {{3, 0, 1, 0}, true, {0, 1, 1, 0}},
        {{-3, 5, 6, 7, 2, 8, 9}, true, {8, 9, 9, 8}},
        {{1, 4, 0, 9}, true, {}},
    };
    for (auto const& c : cases) {
        IntArray out;
        EXPECT_EQ(int(c.pairs.size()), BuildLineList(FaceList(c.runs), c.closed, out));
        EXPECT_EQ(c.pairs, Entries(out));
        Array<uint32_t> wide;
        EXPECT_EQ(int(c.pairs.size()), BuildLineList(FaceList(c.runs), c.closed, wide));
    }
}

TEST(GFaceList, RunWalkNumbersFacesAndSkipsHoles)
{
    GFaceList l = FaceList({4, 0, 1, 2, 3, -3, 4, 5, 6, 0, 3, 7, 8, 9});
    std::vector<std::pair<int, int>> seen;  // (count, face)
    // A hole keeps the number of its face, while an empty run uses up a number, so the last
    // triangle is face 2.
    l.ForEachRun([&](FaceRun const& r) { seen.emplace_back(r.count, r.face); });
    EXPECT_EQ((std::vector<std::pair<int, int>> {{4, 0}, {-3, 0}, {0, 1}, {3, 2}}), seen);
}
