// NURBS surface shells: grid evaluation, step counts and their limits, quality and hysteresis,
// weights, and the trimmed shell's kept region.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Ref.h"
#include "geometry/FaceRun.h"
#include "geometry/GNurbsShell.h"
#include "geometry/GTrimmedNurbsShell.h"

namespace {

// A flat patch in z = 0 over -1 .. 1, with dimension x dimension points and the order given.
Ref<GNurbsShell> flatPatch(int dimension, int order, int tessellation = 0,
                           std::vector<float> weights = {})
{
    std::vector<float> points;
    for (int v = 0; v < dimension; ++v)
        for (int u = 0; u < dimension; ++u) {
            points.push_back(-1 + 2.0f * float(u) / float(dimension - 1));
            points.push_back(-1 + 2.0f * float(v) / float(dimension - 1));
            points.push_back(0);
        }
    Ref<GNurbsShell> shell(new GNurbsShell);
    shell->Init(dimension, dimension, order, order, points.data(), int(weights.size()),
                weights.empty() ? nullptr : weights.data(), static_cast<const float*>(nullptr),
                nullptr, tessellation, tessellation);
    return shell;
}

// The area of a shell's triangles.
double area(GShell& shell)
{
    double total = 0;
    shell.HeldFaces().ForEachRun([&](const FaceRun& run) {
        if (run.size != 3)
            return;
        const Point3<float> a = shell.v[run.index[0]], b = shell.v[run.index[1]],
                            c = shell.v[run.index[2]];
        total += 0.5 * double((b - a).Cross(c - a).Length());
    });
    return total;
}

}  // namespace

TEST(GNurbsShell, BilinearPatchIsFlatWithUnitNormalsAndGridFaces)
{
    Ref<GNurbsShell> shell = flatPatch(2, 2, 8);
    ASSERT_EQ(shell->ComputeShell(), 1);
    const int u = shell->uSteps, v = shell->vSteps;
    EXPECT_EQ(u, 11);  // r3(8)
    ASSERT_EQ(shell->v.getLength(), (u + 1) * (v + 1));
    for (int i = 0; i < shell->v.getLength(); ++i) {
        EXPECT_EQ(shell->v[i].z, 0) << i;
        EXPECT_NEAR(std::fabs(shell->vn[i].z), 1, 1e-6) << i;
        EXPECT_LE(std::fabs(shell->v[i].x), 1.0f + 1e-5f);
    }
    // Corners of the grid are the corner control points; texture coordinates run 0 .. 1.
    EXPECT_NEAR(shell->v[0].x, -1, 1e-6);
    EXPECT_NEAR(shell->v[shell->v.getLength() - 1].y, 1, 1e-5);
    EXPECT_NEAR(shell->vp[0][shell->v.getLength() - 1].x, 1, 1e-5);
    EXPECT_EQ(shell->HeldFaces().getLength(), 8 * u * v);
    EXPECT_EQ(shell->GetFaceCount(), 2 * u * v);
}

TEST(GNurbsShell, BicubicPatchPassesThroughItsCornersAndStaysInsideItsBox)
{
    std::vector<float> points;
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u) {
            const bool inner = u > 0 && u < 3 && v > 0 && v < 3;
            points.insert(points.end(), {float(u), float(v), inner ? 2.0f : 0.0f});
        }
    Ref<GNurbsShell> shell(new GNurbsShell);
    shell->Init(4, 4, 4, 4, points.data(), 0, static_cast<const float*>(nullptr), nullptr, nullptr,
                16, 16);
    ASSERT_EQ(shell->ComputeShell(), 1);
    const int n = shell->v.getLength();
    EXPECT_NEAR(shell->v[0].x, 0, 1e-6);
    EXPECT_NEAR(shell->v[n - 1].x, 3, 1e-5);
    EXPECT_NEAR(shell->v[n - 1].y, 3, 1e-5);
    float top = 0;
    for (int i = 0; i < n; ++i) {
        top = std::max(top, shell->v[i].z);
        EXPECT_GE(shell->v[i].z, -1e-6f);
    }
    // The middle of a bicubic bump with inner points at 2 reaches 2 * (3/4)^2 = 1.125.
    EXPECT_NEAR(top, 1.125f, 0.02f);
    // The box comes from the control points before and after tessellation.
    EXPECT_FLOAT_EQ(shell->GetBBox()->max.z, 2);
}

TEST(GNurbsShell, StepCountsFollowTheTessellationValues)
{
    const struct {
        int tessellation, steps, minSteps, maxSteps;
    } cases[] = {
        {0, 23, 4, 159},   // 2 * 10 = 20 -> r3(20)
        {-3, 31, 6, 159},  // 3 * 10 = 30
        {1, 3, 3, 159},    // at least 3
        {5000, 1023, 1000, 1023},
    };
    for (const auto& c : cases) {
        Ref<GNurbsShell> shell = flatPatch(10, 3, c.tessellation);
        EXPECT_EQ(shell->uSteps, c.steps) << c.tessellation;
        EXPECT_EQ(shell->uMinSteps, c.minSteps) << c.tessellation;
        EXPECT_EQ(shell->uMaxSteps, c.maxSteps) << c.tessellation;
        EXPECT_FLOAT_EQ(shell->baseQuality, 2.0f * float(shell->uSteps * shell->vSteps));
    }
}

TEST(GNurbsShell, QualityScaleSizeModeAndHysteresis)
{
    Ref<GNurbsShell> shell = flatPatch(10, 3, 0);  // 23 x 23 steps
    // Mode 0: scale 2 doubles the counts.
    shell->SetRenderQuality(2);
    EXPECT_EQ(shell->ComputeTessellationValues(0), 1);
    EXPECT_EQ(shell->uSteps, 47);
    EXPECT_EQ(shell->vSteps, 47);
    // Back to 1: a big change in the other direction applies too.
    shell->SetRenderQuality(1);
    EXPECT_EQ(shell->ComputeTessellationValues(0), 1);
    EXPECT_EQ(shell->uSteps, 23);
    // Within 25 % of the base count nothing changes.
    shell->SetRenderQuality(1.2f);
    EXPECT_EQ(shell->ComputeTessellationValues(0), 0);
    EXPECT_EQ(shell->uSteps, 23);
    // Mode 1 follows the square root of the size: 0.25 gives half, 1 the base.
    shell->SetRenderQuality(1);
    shell->screenSize = 0.25f;
    EXPECT_EQ(shell->ComputeTessellationValues(1), 1);
    EXPECT_EQ(shell->uSteps, 11);
    shell->screenSize = 1;
    shell->ComputeTessellationValues(1);
    EXPECT_EQ(shell->uSteps, 23);
    // A huge scale stays within the one-sub-mesh budget.
    Ref<GNurbsShell> big = flatPatch(100, 3, 0);
    big->SetRenderQuality(1000);
    big->ComputeTessellationValues(0);
    EXPECT_LE(int64_t(big->uSteps + 1) * (big->vSteps + 1), 32767 * 4);
    ASSERT_EQ(big->ComputeShell(), 1);
    EXPECT_EQ(big->v.getLength(), (big->uSteps + 1) * (big->vSteps + 1));
}

TEST(GNurbsShell, WeightsScaleTheHomogeneousSurface)
{
    Ref<GNurbsShell> one = flatPatch(3, 3, 4, {2});  // one shared weight of 2: half the size
    ASSERT_EQ(one->ComputeShell(), 1);
    const int n = one->v.getLength();
    EXPECT_NEAR(one->v[n - 1].x, 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(one->GetBBox()->max.x, 0.5f);
    Ref<GNurbsShell> some = flatPatch(3, 3, 4, {2, 2});  // neither one nor one per point: all 1
    ASSERT_EQ(some->ComputeShell(), 1);
    EXPECT_NEAR(some->v[n - 1].x, 1, 1e-6);
    // New weights re-evaluate the grid.
    some->setWeight(1, std::vector<float> {4}.data());
    EXPECT_FALSE(some->pointsValid);
    ASSERT_EQ(some->ComputeShell(), 1);
    EXPECT_NEAR(some->v[n - 1].x, 0.25f, 1e-6);
}

TEST(GNurbsShell, EmptyShellHasNoBoxAndComputesNothing)
{
    Ref<GNurbsShell> shell(new GNurbsShell);
    EXPECT_TRUE(shell->GetBBox()->IsEmpty());
    EXPECT_EQ(shell->ComputeShell(), 0);
}

TEST(GTrimmedNurbsShell, ClockwiseCircleCutsAHoleAndCounterClockwiseKeepsOnlyItsInside)
{
    Ref<GNurbsShell> surface = flatPatch(2, 2, 40);  // parameters 0 .. 1 in u and v
    ASSERT_EQ(surface->ComputeShell(), 1);
    const int all = surface->GetFaceCount();
    std::vector<float> circle;
    for (int i = 0; i <= 32; ++i) {
        const float a = -float(i) / 32 * 6.2831853f;  // clockwise
        circle.push_back(0.5f + 0.25f * std::cos(a));
        circle.push_back(0.5f + 0.25f * std::sin(a));
    }
    Ref<GTrimmedNurbsShell> trimmed(new GTrimmedNurbsShell);
    ASSERT_TRUE(trimmed->SetSurface(surface));
    trimmed->BeginTrim();
    EXPECT_EQ(trimmed->AddPolyline2D(33, circle.data()), 1);
    trimmed->EndTrim();
    const struct {
        float u, v;
        bool kept;
    } cases[] = {{0.5f, 0.5f, false}, {0.1f, 0.1f, true}, {0.5f, 0.8f, true}, {0.6f, 0.6f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(trimmed->Keeps(c.u, c.v), c.kept) << c.u << " " << c.v;
    trimmed->Rebuild();
    EXPECT_LT(trimmed->GetFaceCount(), all);
    // The patch spans 2 x 2; the circle of radius 0.25 in parameters is one of radius 0.5 on it.
    const double hole = 3.14159265 * 0.25;
    EXPECT_NEAR(area(*trimmed), 4 - hole, 0.01);
    // The edge of the hole is cut along the circle: every corner of a face lies on or outside
    // it.
    trimmed->HeldFaces().ForEachRun([&](const FaceRun& run) {
        for (int k = 0; k < run.size; ++k) {
            const Point3<float> p = trimmed->v[run.index[k]];
            EXPECT_GE(std::hypot(p.x, p.y), 0.5f - 0.01f) << run.index[k];
        }
    });

    // The same circle counter-clockwise, as a NURBS curve of 4 quarter arcs of a square hull:
    // only the inside is kept.
    Ref<GTrimmedNurbsShell> disc(new GTrimmedNurbsShell);
    disc->SetSurface(surface);
    const float w = std::sqrt(0.5f);
    // Points already multiplied by their weights.
    std::vector<float> points = {0.75f,     0.5f,      0.75f * w, 0.75f * w, 0.5f,      0.75f,
                                 0.25f * w, 0.75f * w, 0.25f,     0.5f,      0.25f * w, 0.25f * w,
                                 0.5f,      0.25f,     0.75f * w, 0.25f * w, 0.75f,     0.5f};
    const float weights[] = {1, w, 1, w, 1, w, 1, w, 1};
    const float knots[] = {0, 0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1, 1};
    disc->BeginTrim();
    EXPECT_EQ(disc->AddNurbsTrimmingCurve2D(3, 9, points.data(), 9, weights, 12, knots, 64), 1);
    disc->EndTrim();
    EXPECT_EQ(disc->contourCount(), 1);
    EXPECT_TRUE(disc->Keeps(0.5f, 0.5f));
    EXPECT_FALSE(disc->Keeps(0.05f, 0.05f));
    disc->Rebuild();
    EXPECT_NEAR(area(*disc), 3.14159265 * 0.25, 0.01);
}

TEST(GTrimmedNurbsShell, RefusesCurvesOutsideTheDomainOrInconsistent)
{
    Ref<GNurbsShell> surface = flatPatch(2, 2, 8);
    Ref<GTrimmedNurbsShell> trimmed(new GTrimmedNurbsShell);
    trimmed->SetSurface(surface);
    const float far[] = {5, 5, 6, 5, 6, 6};
    EXPECT_EQ(trimmed->AddPolyline2D(3, far), 0);
    const float points[] = {0, 0, 1, 0, 1, 1};
    const float knots[] = {0, 0, 0, 1, 1, 1};
    const float decreasing[] = {0, 0, 1, 0, 1, 1};
    const float badWeights[] = {1, 1};
    const struct {
        int order, count, weightCount, knotCount;
        const float* knots;
        const float* weights;
    } cases[] = {
        {0, 3, 0, 3, knots, nullptr},       // order 0
        {17, 3, 0, 20, knots, nullptr},     // order above 16
        {4, 3, 0, 7, knots, nullptr},       // fewer points than the order
        {3, 3, 0, 5, knots, nullptr},       // short knot list
        {3, 3, 0, 6, decreasing, nullptr},  // decreasing knots
        {3, 3, 2, 6, knots, badWeights},    // weights neither none nor one per point
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmed->AddNurbsTrimmingCurve2D(c.order, c.count, points, c.weightCount,
                                                   c.weights, c.knotCount, c.knots, 8),
                  0)
            << c.order << " " << c.knotCount;
    EXPECT_EQ(trimmed->AddNurbsTrimmingCurve2D(3, 3, points, 0, nullptr, 6, knots, 8), 1);
    // Without a surface the box is empty.
    Ref<GTrimmedNurbsShell> bare(new GTrimmedNurbsShell);
    EXPECT_TRUE(bare->GetBBox()->IsEmpty());
}
