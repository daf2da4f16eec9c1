/*
 * Builds small grids, polygons, polylines and point clouds and compares the faces they report with
 * lists worked out by hand. A face list is a flat run of integers, each face being its corner
 * count followed by its vertex indices. Grids and point clouds hold no such list and derive one on
 * request, so the tests read both the held list and the derived one. The last test appends
 * polylines to a plain shell and follows their per-line colours and normals onto the segments.
 */
#include "base/Ref.h"
#include "geometry/GMesh.h"
#include "geometry/GPoints.h"
#include "geometry/GPolygon.h"
#include "geometry/GPolyline.h"
#include "support/FaceLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

typedef Point3<float> P3;

// Vertices go in row by row, so the one at row r, column c has index r * columns + c and lies at
// (c, r, 0). No face list is set, which leaves the cells implied by rows and columns.
Ref<GMesh> Grid(int rows, int columns)
{
    Ref<GMesh> mesh(new GMesh);
    mesh->rows = rows;
    mesh->columns = columns;
    std::vector<P3> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points.push_back(P3(float(c), float(r), 0));
    mesh->SetV(int(points.size()), points.data());
    return mesh;
}

TEST(GMesh, ImpliedCellsCountListAndTriangulate)
{
    Ref<GMesh> mesh = Grid(3, 4);
    // 3 x 4 vertices enclose 2 x 3 = 6 cells, and each cell takes 5 entries (count and four
    // corners), hence 30 below.
    EXPECT_EQ(6, mesh->GetFaceCount());
    GFaceList faces;
    mesh->GetFaceList(faces);
    EXPECT_EQ(30, faces.getLength());
    // The first cell steps to the next row before the next column: 0, then 0 + 4, then 5, then 1.
    EXPECT_EQ((std::vector<int> {4, 0, 4, 5, 1}),
              std::vector<int>(faces.getData(), faces.getData() + 5));
    GFaceList triangles;
    IntArray faceOf;
    EXPECT_EQ(12, mesh->ComputeTriangles(triangles, faceOf, 0));
    // Each quad gives two consecutive triangles, so triangles 6 and 7 both belong to cell 3.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(k / 2, faceOf[k]);
    // Normals come from the implied cells; the face list stays empty.
    ASSERT_EQ(6, mesh->GetFN()->getLength());
    EXPECT_NEAR(1.0f, std::fabs((*mesh->GetFN())[0].z), 1e-6f);
    EXPECT_EQ(0, mesh->HeldFaces().getLength());
}

TEST(GMesh, GridLargerThanPositionsHasNoFaces)
{
    Ref<GMesh> mesh = Grid(2, 2);
    // 50 x 2 asks for 100 vertices while 4 are held. The result is no faces at all, not a partial
    // grid.
    mesh->rows = 50;  // claims more vertices than it holds
    EXPECT_EQ(0, mesh->GetFaceCount());
    GFaceList faces;
    EXPECT_EQ(0, mesh->GetFaceList(faces));
    EXPECT_EQ(0, mesh->GetFN()->getLength());
}

TEST(GMesh, VertexParameters)
{
    Ref<GMesh> mesh = Grid(2, 3);
    P3 out[6];
    EXPECT_EQ(6, mesh->GetVertexParametersNative(6, out));
    // Column and row are scaled to 0..1: with 3 columns, column 1 gives 1 / 2.
    P3 expected[6] = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1, 0}, {1, 1, 0}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;
}

TEST(GMesh, EvalAsPlainShell)
{
    Ref<GMesh> mesh = Grid(2, 2);
    SnNode* same = mesh->EvalAs(GMesh::info, 1);
    EXPECT_EQ(mesh.get(), same);
    EXPECT_EQ(nullptr, mesh->EvalAs(GPoints::info, 1));
    Ref<GShell> plain(static_cast<GShell*>(mesh->EvalAs(GShell::info, 1)));
    // The plain shell has no rows or columns to imply cells, so the single cell is written out as
    // a held face.
    EXPECT_EQ((std::vector<int> {4, 0, 2, 3, 1}), Entries(plain->HeldFaces()));
    EXPECT_EQ(4, plain->v.getLength());
}

TEST(ShellVariants, ConstructedRuns)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    Ref<GPolygon> polygon(new GPolygon(3, points.data()));
    EXPECT_EQ((std::vector<int> {3, 0, 1, 2}), Entries(polygon->HeldFaces()));

    Ref<GPolyline> line(new GPolyline(3, points.data()));
    EXPECT_EQ(D3DPT_LINELIST, line->indexType);
    GFaceList segments;
    line->GetFaceList(segments);
    // A run of n vertices gives n - 1 two-point faces, here 0-1 and 1-2.
    EXPECT_EQ((std::vector<int> {2, 0, 1, 2, 1, 2}), Entries(segments));
    // Open runs: no closing edge.
    line->ComputeEdgeInfoSilhouette();
    EXPECT_EQ(2, line->edgeInfo.getLength());

    Ref<GPoints> cloud(new GPoints(3, points.data()));
    EXPECT_EQ(D3DPT_POINTLIST, cloud->indexType);
    EXPECT_EQ(0, cloud->HeldFaces().getLength());
    GFaceList runs;
    cloud->GetFaceList(runs);
    EXPECT_EQ((std::vector<int> {1, 0, 1, 1, 1, 2}), Entries(runs));
}

// Merged into one shell, each polyline becomes one face per segment, and its colour and normal go
// with every one of them.
TEST(ShellVariants, MergedPolylinesKeepTheirColoursAndNormals)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    Ref<GPolyline> red(new GPolyline(3, points.data()));
    Ref<GPolyline> blue(new GPolyline(3, points.data()));
    const P3 redColour(1, 0, 0), blueColour(0, 0, 1), up(0, 1, 0), out(0, 0, 1);
    red->SetFC(1, &redColour);
    red->SetFN(1, &up, 0);
    blue->SetFC(1, &blueColour);
    blue->SetFN(1, &out, 0);

    Ref<GShell> merged(new GShell);
    merged->Append(*red, 0, nullptr);
    merged->Append(*blue, 0, nullptr);
    EXPECT_EQ(4, merged->GetFaceCount());
    ASSERT_EQ(4, merged->fc.getLength());
    ASSERT_EQ(4, merged->fn.getLength());
    // Two segments per polyline, in the order appended, so each value appears twice.
    const std::vector<P3> colours = {redColour, redColour, blueColour, blueColour};
    const std::vector<P3> normals = {up, up, out, out};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(colours[size_t(k)], merged->fc[k]) << "segment " << k;
        EXPECT_EQ(normals[size_t(k)], merged->fn[k]) << "segment " << k;
    }

    // The segments tell which polyline they come from, a separate strip too.
    const int runs[] = {3, 0, 1, 2, -2, 0, 2, 2, 1, 2};
    Ref<GPolyline> two(new GPolyline(3, points.data(), 10, runs));
    GFaceList segments;
    IntArray lineOf;
    two->GetFaceList(segments, &lineOf);
    EXPECT_EQ((std::vector<int> {0, 0, 0, 1}),
              std::vector<int>(lineOf.getData(), lineOf.getData() + lineOf.getLength()));
}

}  // namespace
