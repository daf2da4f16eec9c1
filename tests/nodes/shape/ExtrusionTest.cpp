// The Extrusion sweep: rings in the spine's frames, caps, texture coordinates, shading choice,
// the failed-build mark and the spine box of a node without a shell.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnExtrusion.h"
#include "nodes/shape/SnText.h"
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
    ASSERT_EQ(v.getLength(), 10);  // the rings; caps use their corners
    expectNear(v[0], Point3<float>(1, 0, 1));
    expectNear(v[5 + 2], Point3<float>(-1, 1, -1));
    BBox3<float> box;
    ASSERT_TRUE(shell->getBBox(box));
    expectNear(box.min, Point3<float>(-1, 0, -1));
    expectNear(box.max, Point3<float>(1, 1, 1));

    const Array<Point3<float>>& tex = *shell->GetVP(0, false);
    ASSERT_EQ(tex.getLength(), 10 + 4 + 4);  // the closed profile's repeat is no cap corner
    for (int j = 0; j < 5; ++j) {
        expectNear(tex[j], Point3<float>(0.25f * j, 0, 0));
        expectNear(tex[5 + j], Point3<float>(0.25f * j, 1, 0));
    }
    // Cap corners map the cross-section square into the unit square.
    expectNear(tex[10], Point3<float>(1, 1, 0));
    expectNear(tex[12], Point3<float>(0, 0, 0));
    expectNear(tex[14 + 3], Point3<float>(0, 1, 0));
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

    // Scale: the last value serves the remaining points.
    sweep.setSpine({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    sweep.node->scale.editValues().Resize(0);
    sweep.node->scale.editValues().Append(Point2d<float>(2, 2));
    sweep.node->creaseAngle.setValue(0.5f);
    shell = sweep.build();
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

namespace {

// The distinct normal slots the corners at a position use.
std::set<int32_t> NormalSlotsAt(GShell* shell, int position)
{
    std::set<int32_t> slots;
    auto* indexed = dynamic_cast<GShellI*>(shell);
    if (!indexed)
        return slots;
    for (int k = 0; k < indexed->HeldTuples().getLength(); ++k)
        if (indexed->HeldTuples()[k].vertex == position)
            slots.insert(indexed->HeldTuples()[k].normal);
    return slots;
}

// A closed regular polygon of the given corners, radius 1, its first point repeated at the end.
void SetPolygon(SnExtrusion& node, int corners)
{
    node.crossSection.editValues().Resize(0);
    for (int j = 0; j <= corners; ++j) {
        const double a = 2 * M_PI * (j % corners) / corners;
        node.crossSection.editValues().Append(
            Point2d<float>(float(std::cos(a)), float(std::sin(a))));
    }
}

}  // namespace

TEST(Extrusion, TheCreaseAngleDecidesWhichEdgesAreSmoothIncludingTheSeam)
{
    struct Case {
        const char* what;
        int corners;  // of the closed profile: its edges meet at 360 / corners degrees
        float creaseAngle;
        size_t slotsAtFirstCorner;  // side faces only: 2 sharp, 1 smooth
    };
    const Case cases[] = {
        {"square, crease under its 90-degree edges", 4, 0.785f, 2},
        {"square, crease over its 90-degree edges", 4, 1.6f, 1},
        {"16 corners, 22.5-degree edges under the crease", 16, 0.785f, 1},
        {"16 corners, crease under the edges", 16, 0.3f, 2},
        {"square, flat", 4, 0.0f, 2},
    };
    for (const Case& c : cases) {
        Sweep sweep;
        SetPolygon(*sweep.node, c.corners);
        sweep.node->beginCap.setValue(false);
        sweep.node->endCap.setValue(false);
        sweep.node->creaseAngle.setValue(c.creaseAngle);
        GShell* shell = sweep.build();
        ASSERT_NE(shell, nullptr) << c.what;
        // Position 0 is where the profile's first and repeated last points meet: the seam.
        EXPECT_EQ(NormalSlotsAt(shell, 0).size(), c.slotsAtFirstCorner) << c.what;
        EXPECT_EQ(shell->GetFaceCount(), c.corners) << c.what;
    }
}

TEST(Extrusion, ASweepBeyondTheVertexLimitIsRefusedOnceWithoutAllocating)
{
    // 65,536 × 65,537 corners: the 32-bit product wraps to a small count.
    ErrorLog log;
    Sweep sweep;
    sweep.node->spine.editValues().Resize(65536);
    for (int i = 0; i < 65536; ++i)
        sweep.node->spine.editValues()[i] = Point3<float>(0, float(i), 0);
    sweep.node->crossSection.editValues().Resize(65537);
    for (int j = 0; j < 65537; ++j)
        sweep.node->crossSection.editValues()[j] = Point2d<float>(float(j), 0);
    EXPECT_EQ(sweep.build(), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("too large"), std::string::npos) << log.errors[0];
    EXPECT_TRUE(sweep.node->buildFailed());
    // Drawing and picking ask again: nothing is built or reported until a field changes.
    EXPECT_EQ(sweep.build(), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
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

TEST_F(ExtrusionRenderTest, ABoxWithACreaseAngleUnderItsEdgesLooksFlatShaded)
{
    // A square bar turned 45 degrees shows two faces meeting at a 90-degree edge: under a
    // crease angle of 45 degrees each face is evenly lit, as with no crease angle at all.
    const auto draw = [&](float creaseAngle) {
        gl().Clear(true, true, false, false);
        auto* bar = new SnExtrusion;
        bar->creaseAngle.setValue(creaseAngle);
        bar->orientation.editValues().Append(Rotation(0, 1, 0, float(M_PI / 4)));
        Ref<SnGroup> scene = MakeNode<SnGroup>();
        scene->addChild(ColouredShape(Point3<float>(1, 1, 1), 0, bar));
        Draw(scene.get());
        std::vector<Rgba> row;
        for (int x = 0; x < 64; ++x)
            row.push_back(ReadPixel(x, 36));
        return row;
    };
    const std::vector<Rgba> flat = draw(0);
    const std::vector<Rgba> creased = draw(0.785f);
    int lit = 0;
    for (int x = 0; x < 64; ++x) {
        // Rasterising may differ by a pixel along edges: only pixels both pictures cover count.
        if (flat[x][0] == 0 || creased[x][0] == 0)
            continue;
        ++lit;
        EXPECT_TRUE(Near(creased[x], flat[x][0], flat[x][1], flat[x][2], 3))
            << "x " << x << ": " << Show(creased[x]) << " against " << Show(flat[x]);
    }
    EXPECT_GT(lit, 8);
}

// Face trees cull one-sided geometry by the node's answer: it follows the solid field.
TEST(GeometrySolid, ExtrusionAndTextAnswerTheirSolidField)
{
    Ref<SnExtrusion> extrusion(new SnExtrusion);
    EXPECT_TRUE(extrusion->isSolid());
    extrusion->solid.setValue(false);
    EXPECT_FALSE(extrusion->isSolid());
    Ref<SnText> text(new SnText);
    EXPECT_FALSE(text->isSolid());  // seen from both sides unless the world says otherwise
    text->solid.setValue(true);
    EXPECT_TRUE(text->isSolid());
}
