// Broken face lists from a world must never make a shell read outside its arrays.

#include "geometry/GShell.h"

#include "base/GReporter.h"

#include "geometry/Meshobj.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

typedef Point3<float> P3;

struct ReporterCapture : GReporter {
    int warnings = 0;
    int Warning1(char const*) override { return ++warnings; }
};

}  // namespace

TEST(ShellIndexSafety, BrokenIndexListsAreDroppedNeverRead)
{
    std::vector<std::vector<int>> broken = {
        {3, 0, 1, 99},
        {3, -1, 1, 2},
        {4, 0, 1, 2, 3},  // four vertices named, three exist
        {9, 0, 1, 2},     // count beyond the end
        {INT_MAX, 0, 1},
        {INT_MIN, 0, 1},
        {-3, 0, 1, 2, 3, 0, 1, 2},  // a hole before any face
        {3, 0, 1, 2, -3, 7, 8, 9},  // a hole of missing vertices
        {0, 0, 0, 3, 2, 1, 0},
        {3, INT_MAX, INT_MIN, 1, 3, 0, 1, 2},
        {2, 0, 1, 1, 2, 3, 0, 2, 5},
    };
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    P3 colours[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ReporterCapture reporter;
    GReporter* previous = GReporter::current;
    GReporter::current = &reporter;
    for (auto const& faces : broken) {
        GShell* s = new GShell(int(points.size()), points.data(), int(faces.size()), faces.data());
        s->AddRef();
        // Every index left refers to an existing vertex.
        s->HeldFaces().ForEachRun([&](FaceRun const& run) {
            EXPECT_FALSE(run.truncated);
            for (int k = 0; k < run.size; ++k) {
                EXPECT_GE(run.index[k], 0);
                EXPECT_LT(run.index[k], 3);
            }
        });
        s->SetFC(3, colours);
        s->SetVC(2, colours);  // shorter than the vertices
        s->Update();
        s->GetFN();
        s->GetVN();
        s->ComputeFaceNormals(1);
        s->ComputeVertexColorsFromFaceColors();
        s->ComputeFaceColorsFromVertexColors();
        PointArray st, t, b;
        st.Append(int(points.size()), points.data());
        s->ComputeTangentBinormal(st, t, b);
        s->ComputeEdgeList(false);
        s->ComputeEdgeList(true);
        Array<unsigned short> silhouette;
        s->GetSilhouetteEdges(P3(0, 0, 5), true, silhouette);
        s->ComputeRapidModel();
        s->ComputePrimitiveList(0);
        GFaceList triangles;
        IntArray faceOf;
        s->ComputeTriangles(triangles, faceOf, 1);
        s->CreateSubMeshes(2);
        s->CreateSubMeshes(4);
        s->Triangulate();
        s->SetV(2, points.data());  // fewer vertices: indices to the third go
        s->HeldFaces().ForEachRun([&](FaceRun const& run) {
            for (int k = 0; k < run.size; ++k)
                EXPECT_LT(run.index[k], 2);
        });
        s->GetVN();
        s->Release();
    }
    GReporter::current = previous;
    EXPECT_GT(reporter.warnings, 0);

    // The strip builder takes raw lists.
    for (auto const& faces : broken) {
        int count = 0;
        int* list = nullptr;
        compute_facelist_tristrips(int(faces.size()), faces.data(), &count, &list, -12, -1, 0);
        std::free(list);
    }
}
