// The Extrusion sweep: rings in the spine's frames, caps, texture coordinates, shading choice,
// the failed-build mark and the spine box of a node without a shell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnExtrusion.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "support/NodeRef.h"

namespace {

class ErrorLog : public GReporter {
public:
    ErrorLog() : previous(GReporter::current) { GReporter::current = this; }
    ~ErrorLog() override { GReporter::current = previous; }
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    std::vector<std::string> errors;
    GReporter* previous;
};

struct Sweep {
    Sweep() : node(new SnExtrusion) { }
    GShell* build()
    {
        GTraversal t;
        node->SetShell(nullptr);
        EXPECT_EQ(node->BuildShell(t), 1);
        return node->getShell();
    }
    void setSpine(std::initializer_list<Point3<float>> points)
    {
        node->spine.editValues().Resize(0);
        for (const Point3<float>& p : points)
            node->spine.editValues().Append(p);
    }
    Ref<SnExtrusion> node;
};

void expectNear(const Point3<float>& a, const Point3<float>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST(Extrusion, DefaultFieldsSweepAnOpenBoxWithTwoCaps)
{
    Sweep sweep;
    GShell* shell = sweep.build();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->IsA(GShellI::info));  // creaseAngle 0: one normal per face
    EXPECT_TRUE(shell->flags & GShell::NoVertexNormalsFlag);
    EXPECT_EQ(shell->GetFaceCount(), 4 + 2);
    const PointArray& v = *shell->GetV();
    ASSERT_EQ(v.getLength(), 20);
    expectNear(v[0], Point3<float>(1, 0, 1));
    expectNear(v[5 + 2], Point3<float>(-1, 1, -1));
    BBox3<float> box;
    ASSERT_TRUE(shell->getBBox(box));
    expectNear(box.min, Point3<float>(-1, 0, -1));
    expectNear(box.max, Point3<float>(1, 1, 1));

    const Array<Point3<float>>& tex = *shell->GetVP(0, false);
    ASSERT_EQ(tex.getLength(), 20);
    for (int j = 0; j < 5; ++j) {
        expectNear(tex[j], Point3<float>(0.25f * j, 0, 0));
        expectNear(tex[5 + j], Point3<float>(0.25f * j, 1, 0));
    }
    // Cap corners map the cross-section square into the unit square.
    expectNear(tex[10], Point3<float>(1, 1, 0));
    expectNear(tex[12], Point3<float>(0, 0, 0));
    expectNear(tex[15 + 3], Point3<float>(0, 1, 0));
}

TEST(Extrusion, SpineShapesDecideFramesAndCaps)
{
    Sweep sweep;
    // Straight down: X turns to -X while Z stays +Z.
    sweep.setSpine({{0, 0, 0}, {0, -1, 0}});
    GShell* shell = sweep.build();
    ASSERT_NE(shell, nullptr);
    expectNear((*shell->GetV())[0], Point3<float>(-1, 0, 1));

    // A straight vertical spine of three points frames like a two-point one.
    sweep.setSpine({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    shell = sweep.build();
    expectNear((*shell->GetV())[0], Point3<float>(1, 0, 1));
    expectNear((*shell->GetV())[10], Point3<float>(1, 2, 1));

    // Closed: no caps whatever the switches say.
    sweep.setSpine({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 0.000005f}});
    shell = sweep.build();
    EXPECT_EQ(shell->GetFaceCount(), 3 * 4);
    EXPECT_EQ(shell->GetV()->getLength(), 4 * 5);

    // Scale: the last value serves the remaining points; smooth shading shares vertices.
    sweep.setSpine({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    sweep.node->scale.editValues().Resize(0);
    sweep.node->scale.editValues().Append(Point2d<float>(2, 2));
    sweep.node->creaseAngle.setValue(0.5f);
    shell = sweep.build();
    EXPECT_FALSE(shell->IsA(GShellI::info));
    expectNear((*shell->GetV())[14], Point3<float>(2, 2, 2));
}

TEST(Extrusion, NonConvexFacesAreTriangulated)
{
    Sweep sweep;
    sweep.node->convex.setValue(false);
    sweep.node->beginCap.setValue(false);
    sweep.node->endCap.setValue(false);
    GShell* shell = sweep.build();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetFaceCount(), 8);
}

TEST(Extrusion, TooShortASpineIsReportedOnceUntilAFieldChanges)
{
    ErrorLog log;
    Sweep sweep;
    sweep.setSpine({{0, 0, 0}});
    EXPECT_EQ(sweep.build(), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("Extrusion with less than 2 spine points or less than 1 cross "
                                 "section point is not allowed"),
              std::string::npos);
    EXPECT_TRUE(sweep.node->buildFailed());
    // A valid set_spine after the bad one lifts the mark and the next build sweeps.
    sweep.setSpine({{0, 0, 0}, {0, 1, 0}});
    sweep.node->spine.OnChanged();
    EXPECT_FALSE(sweep.node->buildFailed());
    EXPECT_NE(sweep.build(), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);

    Sweep empty;
    empty.node->crossSection.editValues().Resize(0);
    EXPECT_EQ(empty.build(), nullptr);
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(Extrusion, WithoutAShellTheBoxIsTheSpines)
{
    Sweep sweep;
    GBBoxTraversal t;
    t.InitializeAttributes();
    EXPECT_EQ(sweep.node->Traverse(t), 0);
    expectNear(t.worldBox.min, Point3<float>(0, 0, 0));
    expectNear(t.worldBox.max, Point3<float>(0, 1, 0));
    EXPECT_EQ(sweep.node->getShell(), nullptr);
}

namespace {

class ExtrusionRenderTest : public DrawableRenderTest { };

}  // namespace

TEST_F(ExtrusionRenderTest, DefaultExtrusionWithARedMaterialDrawsARedCentre)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0), 0, new SnExtrusion));
    int answer = -9;
    Draw(scene.get(), nullptr, &answer);
    EXPECT_GE(answer, 0);
    const Rgba centre = ReadPixel(32, 36);  // the front face, above the spine's start
    EXPECT_GT(centre[0], 150) << Show(centre);
    EXPECT_LT(centre[1], 30) << Show(centre);
}
