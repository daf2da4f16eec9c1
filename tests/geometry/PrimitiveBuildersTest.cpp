/*
 * Builds boxes, cylinders, cones, spheres and sky caps and compares their positions, tuples, faces
 * and normals with worked numbers. A face is a corner count followed by tuple indices, and a tuple
 * names one slot each for position, normal, colour and texture coordinate, so corners can share a
 * position and still differ in the rest. Generated normals are read only after Update has run. The
 * last test covers texture coordinates derived from a bounding box.
 */
#include "geometry/PrimitiveBuilders.h"

#include "base/Ref.h"
#include "geometry/GShellBox.h"
#include "support/PointNear.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

typedef Point3<float> P3;

std::vector<int> Slice(IntArray const& l, int from, int n)
{
    return std::vector<int>(l.getData() + from, l.getData() + from + n);
}

TEST(PrimitiveBuilders, BoxTuplesAndTopNormal)
{
    // The first three numbers are the low corner and the next three the extents, so the far corner
    // is -1 + 2 = 1 on each axis.
    Ref<GShellI> box(NewBox(-1, -1, -1, 2, 2, 2, nullptr));
    EXPECT_EQ(P3(1, 1, 1), box->v[7]);
    // Six faces of one count and four corners each make 30 entries; face 2, for instance, starts
    // at entry 10 and reads 4, 8, 9, 10, 11.
    ASSERT_EQ(30, box->HeldFaces().getLength());
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ((std::vector<int> {4, 4 * face, 4 * face + 1, 4 * face + 2, 4 * face + 3}),
                  Slice(box->HeldFaces(), 5 * face, 5));
    // Tuple 16 is the first corner of face 4, the top. It has a normal slot of its own, 16, while
    // position and colour both use 7; separate normal slots are what keep the faces flat at shared
    // corners.
    GVertexI const& t = box->HeldTuples()[16];
    EXPECT_EQ((std::vector<int> {7, 16, 7, 0}),
              (std::vector<int> {t.vertex, t.normal, t.color, t.texCoord}));
    EXPECT_EQ(3u, box->flags & 3u);
    box->Update();
    PointArray const& vn = *box->GetVN();
    for (int k = 16; k < 20; ++k)
        ExpectNear(P3(0, 1, 0), vn[k], 1e-6f);
    // Every face is flat: the front face's slots hold +z.
    for (int k = 8; k < 12; ++k)
        ExpectNear(P3(0, 0, 1), vn[k], 1e-6f);
}

TEST(PrimitiveBuilders, BoxTableDiffersFromShellProxyTable)
{
    // The two tables describe the same cube from different first corners.
    EXPECT_EQ(0, primitive_cube_connectivity[0][1]);
    // The size is taken from the first table, so the second must be at least as large for this
    // comparison.
    EXPECT_NE(0,
              std::memcmp(primitive_cube_connectivity, box_shell_cube_connectivity,
                          sizeof primitive_cube_connectivity));
}

TEST(PrimitiveBuilders, CylinderCountsAndSeam)
{
    // Zero columns gives 12 here. The 52 tuples are four rows of 13, the 13th closing the seam,
    // and the 14 faces are 12 sides and two caps. The first side joins tuples 13 and 14 of row 1
    // to 26 and 27 of row 2.
    Ref<GShellI> c(NewCylinderVrml(0, 0, 0, 1, 2, 0, 7, nullptr, nullptr));
    EXPECT_EQ(26, c->v.getLength());
    EXPECT_EQ(52, c->HeldTuples().getLength());
    EXPECT_EQ(14, c->GetFaceCount());
    EXPECT_EQ((std::vector<int> {4, 14, 13, 26, 27}), Slice(c->HeldFaces(), 0, 5));
    // The caps follow the twelve side runs of 5 entries, at entry 60. Each cap has 13 corners and
    // so takes 14 entries: the top starts at tuple 51, the end of row 3, and the bottom at tuple
    // 0.
    int top = 12 * 5;
    EXPECT_EQ(13, c->HeldFaces()[top]);
    EXPECT_EQ(51, c->HeldFaces()[top + 1]);
    EXPECT_EQ(13, c->HeldFaces()[top + 14]);
    EXPECT_EQ(0, c->HeldFaces()[top + 15]);
    // The seam columns share position and normal slot, not texture coordinates.
    for (int g = 0; g < 4; ++g) {
        GVertexI const& first = c->HeldTuples()[13 * g];
        GVertexI const& last = c->HeldTuples()[13 * g + 12];
        EXPECT_EQ(first.vertex, last.vertex);
        EXPECT_EQ(first.normal, last.normal);
        EXPECT_NE(first.texCoord, last.texCoord);
    }
    // Smooth sides across the seam, flat caps.
    c->Update();
    PointArray const& vn = *c->GetVN();
    // Tuple 13 is the side's seam column, facing -z. Its normal points straight out only if the
    // faces on both sides of the seam contribute; with one of them it would lean sideways. Tuple
    // 39 opens the top cap's row.
    ExpectNear(P3(0, 0, -1), vn[c->HeldTuples()[13].normal], 1e-5f);
    ExpectNear(P3(0, 1, 0), vn[c->HeldTuples()[39].normal], 1e-5f);
}

TEST(PrimitiveBuilders, CylinderDefaultColumnsAndFlatCylinder)
{
    Ref<GShellI> c(NewCylinderVrml(2, 0, 3, 1, 2, 16, 7, nullptr, nullptr));
    EXPECT_EQ(34, c->v.getLength());
    // Around the centre (2, 0, 3) with radius 1 and height 2, column 0 lies toward -z at the
    // bottom, and column 4 of 16 is a quarter turn on, toward +x.
    ExpectNear(P3(2, -1, 2), c->v[0], 1e-6f);
    ExpectNear(P3(3, -1, 3), c->v[4], 1e-6f);
    // With no height there are no side faces, only the two caps.
    Ref<GShellI> flat(NewCylinderVrml(0, 0, 0, 1, 0, 16, 7, nullptr, nullptr));
    EXPECT_EQ(2, flat->GetFaceCount());
}

TEST(PrimitiveBuilders, ConeBottomOnly)
{
    // The value 0x2 leaves just the bottom cap, with 17 corners: 16 columns and the seam. All 18
    // positions are made even so. With 3, twelve side faces join the cap.
    Ref<GShellI> cone(NewConeVrml(0, 0, 0, 1, 2, 16, 0x2, nullptr, nullptr));
    EXPECT_EQ(18, cone->v.getLength());
    EXPECT_EQ(1, cone->GetFaceCount());
    EXPECT_EQ(17, cone->HeldFaces()[0]);
    Ref<GShellI> full(NewConeVrml(0, 0, 0, 1, 2, 0, 3, nullptr, nullptr));
    EXPECT_EQ(13, full->GetFaceCount());
    EXPECT_EQ(P3(0, 1, 0), full->v[13]);
}

TEST(PrimitiveBuilders, SphereSharesPolesAndSeam)
{
    // 12 columns and 6 rows give 13 × 7 = 91 tuples, stored column by column, and 72 faces. Tuples
    // 6 and 13 end columns 0 and 1 and both name the top pole's position 6; tuple 84 starts the
    // seam column and names position 0.
    Ref<GShellI> s(NewSphereVrml(0, 0, 0, 1, 12, 6, nullptr, nullptr));
    EXPECT_EQ(91, s->v.getLength());
    EXPECT_EQ(91, s->HeldTuples().getLength());
    EXPECT_EQ(72, s->GetFaceCount());
    EXPECT_EQ(6, s->HeldTuples()[6].vertex);
    ExpectNear(P3(0, 1, 0), s->v[6], 1e-6f);
    ExpectNear(P3(0, 1, 0), s->vn[6], 1e-6f);
    EXPECT_EQ(6, s->HeldTuples()[13].vertex);
    EXPECT_EQ(0, s->HeldTuples()[84].vertex);
    // The analytic normals are kept.
    s->Update();
    EXPECT_EQ(0u, s->action_flags & GShell::ActionVertexNormals);

    Ref<GShellI> defaults(NewSphereVrml(0, 0, 0, 1, 0, 0, nullptr, nullptr));
    EXPECT_EQ(91, defaults->v.getLength());

    // With more rows than columns the stride is 9, which would expose a mix-up of the two counts.
    Ref<GShellI> tall(NewSphereVrml(0, 0, 0, 1, 4, 8, nullptr, nullptr));
    for (int a = 0; a < 5; ++a)
        EXPECT_EQ(8, tall->HeldTuples()[a * 9 + 8].vertex);
}

// Row j of a cap takes colour j, rows beyond the last colour repeat it; a sky starts at the
// zenith, a ground at the nadir.
TEST(PrimitiveBuilders, SkyAndGroundCapRowsAndColours)
{
    PointArray colours;
    colours.Append(P3(0, 0, 1));
    colours.Append(P3(1, 0, 0));
    const float angles[3] = {0.5f, 1.0f, 1.5707964f};
    // Three angles make four rows, the zenith included, so 13 columns hold 52 positions and there
    // are 12 × 3 faces.
    Ref<GShellI> sky(NewSkySphere(1, 0, 0, 0, 2, 12, 3, angles, 2, colours, nullptr));
    ASSERT_TRUE(sky);
    EXPECT_EQ(13 * 4, sky->v.getLength());
    EXPECT_EQ(12 * 3, sky->GetFaceCount());
    ExpectNear(P3(0, 2, 0), sky->v[0], 1e-5f);
    // Column 0 lies toward -z; its last row on the horizon.
    ExpectNear(P3(0, 0, -2), sky->v[3], 1e-5f);
    const int expectedColour[4] = {0, 1, 1, 1};
    // Tuples 4 to 7 are column 1 from the zenith down. The palette itself keeps its two entries;
    // rows 2 and 3 just name colour 1 again.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(expectedColour[j], sky->HeldTuples()[4 + j].color) << j;
    ASSERT_EQ(2, sky->vc.getLength());
    sky->Update();
    EXPECT_EQ(0u, sky->action_flags & GShell::ActionVertexNormals);

    Ref<GShellI> ground(NewSkySphere(0, 0, 0, 0, 2, 12, 1, angles, 2, colours, nullptr));
    ASSERT_TRUE(ground);
    ExpectNear(P3(0, -2, 0), ground->v[0], 1e-5f);

    // Without angles or colours there is no cap.
    EXPECT_EQ(nullptr, NewSkySphere(1, 0, 0, 0, 2, 12, 0, angles, 2, colours, nullptr));
    EXPECT_EQ(nullptr, NewSkySphere(1, 0, 0, 0, 2, 12, 1, angles, 0, colours, nullptr));
}

TEST(PrimitiveBuilders, BoxParams)
{
    struct Case {
        P3 max;
        P3 point;
        P3 expected;
    } cases[] = {
        {{2, 1, 1}, {2, 1, 1}, {1, 0.5f, 0}},
        {{1, 2, 2}, {1, 2, 2}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    // Offsets are divided by the longest extent: for (2, 1, 1) the far corner gives 2/2 = 1 and
    // 1/2 = 0.5. An empty box must give zeros and not divide by its zero extent.
    for (Case const& c : cases) {
        BBox3<float> box;
        box.min = P3(0, 0, 0);
        box.max = c.max;
        PointArray points, coords;
        points.Append(c.point);
        ComputeBoxParams(box, points, coords);
        ASSERT_EQ(1, coords.getLength());
        ExpectNear(c.expected, coords[0], 1e-6f);
    }
    // Extents (1, 2, 2): s along y, t along z.
    BBox3<float> box;
    box.min = P3(0, 0, 0);
    box.max = P3(1, 2, 2);
    PointArray points, coords;
    points.Append(P3(1, 2, 1));
    Array<GVertexI> tuples;
    tuples.Append(GVertexI {0, 0, 0, 1});
    tuples.Append(GVertexI {5, 0, 0, 0});  // names a missing position: skipped
    coords.Resize(2, true);
    // Tuple 0 sends position 0 to coordinate slot 1: y gives 2/2 = 1 and z gives 1/2 = 0.5. Slot
    // 0, named only by the skipped tuple, stays zero.
    ComputeBoxParams(box, tuples, points, coords);
    ExpectNear(P3(1, 0.5f, 0), coords[1], 1e-6f);
    ExpectNear(P3(0, 0, 0), coords[0], 1e-6f);
}

}  // namespace
