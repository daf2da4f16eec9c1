#include "geometry/GTriangulateGLU.h"

#include "geometry/GShell.h"
#include "support/FaceLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef Point3<float> P3;

PointArray Points(std::vector<P3> const& p)
{
    PointArray a;
    a.Append(int(p.size()), p.data());
    return a;
}

}  // namespace

TEST(GTriangulateGLU, ConvexQuadAndShortFaces)
{
    PointArray points = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    GFaceList in = FaceList({4, 0, 1, 2, 3, 2, 0, 1, 4, 0, 1, 2, 3});
    GFaceList out;
    IntArray faces;
    EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, &faces, nullptr));
    ASSERT_EQ(16, out.getLength());
    EXPECT_EQ((std::vector<int> {0, 0, 2, 2}),
              std::vector<int>(faces.getData(), faces.getData() + 4));
    EXPECT_EQ(4, points.getLength());
}

TEST(GTriangulateGLU, RepeatedCornersAndMappedIndices)
{
    // The repeated corner never reaches the tessellator; a map redirects positions.
    PointArray points = Points({{5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    IntArray map;
    for (int i : {1, 2, 2, 3})
        map.Append(i);
    GFaceList in = FaceList({4, 0, 1, 2, 3});
    GFaceList out;
    EXPECT_EQ(0, tesselateFaceList(in, points, &map, out, nullptr, nullptr));
    ASSERT_EQ(4, out.getLength());
    for (int k = 1; k < 4; ++k)
        EXPECT_NE(2, out[k]);
}

TEST(GTriangulateGLU, SelfIntersectionInterpolatesShellAttributes)
{
    // A bow tie: its edges cross at (0.5, 0.5).
    std::vector<P3> p = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<int> faces = {4, 0, 1, 2, 3};
    GShell* s = new GShell(4, p.data(), 5, faces.data());
    s->AddRef();
    std::vector<P3> colours = {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
    s->SetVC(4, colours.data());
    s->SetVP(0, 4, p.data(), 2);
    GFaceList out;
    IntArray newToOld;
    EXPECT_EQ(0, tesselateFaceList(s->HeldFaces(), s->v, nullptr, out, &newToOld, s));
    EXPECT_EQ(2, out.getLength() / 4);
    ASSERT_EQ(5, s->GetVertexCnt());
    EXPECT_NEAR(0.5f, s->v[4].x, 1e-5f);
    EXPECT_NEAR(0.5f, s->v[4].y, 1e-5f);
    EXPECT_NEAR(0.5f, s->vc[4].x, 1e-5f);
    EXPECT_NEAR(0.5f, s->vc[4].z, 1e-5f);
    EXPECT_NEAR(0.5f, s->vp[0][4].x, 1e-5f);
    s->Release();
}
