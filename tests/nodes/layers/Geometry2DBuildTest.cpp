// The shells of the flat face, line and point sets: faces kept and dropped, indices skipped with
// one message each, missing coordinates, too few colours; bad Circle radii.

#include <gtest/gtest.h>

#include <string>

#include "geometry/GShell.h"
#include "nodes/layers/SnCircle.h"
#include "nodes/layers/SnCoordinate2D.h"
#include "nodes/layers/SnIndexedFaceSet2D.h"
#include "nodes/layers/SnIndexedLineSet2D.h"
#include "nodes/layers/SnPointSet2D.h"
#include "nodes/shape/SnColor.h"
#include "render/GTraversal.h"
#include "support/WarningLog.h"

namespace {

Ref<SnCoordinate2D> Square()
{
    Ref<SnCoordinate2D> c(new SnCoordinate2D);
    c->point.set("[0 0, 1 0, 1 1, 0 1]");
    return c;
}

}  // namespace

TEST(IndexedFaceSet2DShell, FacesKeptDroppedAndSkipped)
{
    struct Case {
        const char* coordIndex;
        int triangles;        // after triangulation
        const char* warning;  // expected in the log, or empty
        size_t warnings;      // one per skipped index and one per dropped face
    } cases[] = {
        {"[0 1 2 3]", 2, "", 0},
        {"[]", 2, "", 0},            // every point in order
        {"[0 1 2 0 -1]", 1, "", 0},  // closed run: the repeat is dropped
        {"[0 1 -1 0 1 2 -1]", 1, "face has only 2 vertices at list position 2", 1},
        {"[0 1 4 2 -1]", 1, "coordIndex value 4  at list position 2", 1},
        {"[7 8 -1]", 0, "face has only 0 vertices", 3},
    };
    for (const Case& c : cases) {
        WarningLog log;
        Ref<SnIndexedFaceSet2D> set(new SnIndexedFaceSet2D);
        set->coord.set(Square().get(), false);
        set->coordIndex.set(c.coordIndex);
        GTraversal t;
        ASSERT_EQ(set->BuildShell(t), 1) << c.coordIndex;
        GShell* s = set->getShell();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetFaceCount(), c.triangles) << c.coordIndex;
        if (*c.warning)
            EXPECT_TRUE(log.said(c.warning)) << c.coordIndex << ": " << log.all();
        else
            EXPECT_TRUE(log.warnings.empty()) << c.coordIndex << ": " << log.all();
        EXPECT_EQ(log.warnings.size(), c.warnings) << c.coordIndex;
    }
}

TEST(IndexedFaceSet2DShell, WithoutUsablePointsNothingIsBuilt)
{
    Ref<SnIndexedFaceSet2D> set(new SnIndexedFaceSet2D);
    GTraversal t;
    EXPECT_EQ(set->BuildShell(t), 0);
    set->coord.set(new SnCoordinate2D, false);  // empty
    EXPECT_EQ(set->BuildShell(t), 0);
    set->coord.set(new SnColor, false);  // another kind of node
    EXPECT_EQ(set->BuildShell(t), 0);
    EXPECT_EQ(set->getShell(), nullptr);
}

TEST(IndexedFaceSet2DShell, TooFewVertexColoursWarnAndAreLeftOut)
{
    WarningLog log;
    Ref<SnIndexedFaceSet2D> set(new SnIndexedFaceSet2D);
    set->coord.set(Square().get(), false);
    Ref<SnColor> colours(new SnColor);
    colours->color.set("[1 0 0, 0 1 0]");
    set->color.set(colours.get(), false);
    GTraversal t;
    ASSERT_EQ(set->BuildShell(t), 1);
    EXPECT_TRUE(log.said("to few vertex colors 2  Required : 4")) << log.all();
    EXPECT_EQ(set->getShell()->GetVC()->getLength(), 0);
}

TEST(IndexedLineSet2DShell, PolylinesAndPerPolylineColours)
{
    WarningLog log;
    Ref<SnIndexedLineSet2D> set(new SnIndexedLineSet2D);
    set->coord.set(Square().get(), false);
    set->coordIndex.set("[0 1 9 -1 2 3 -1]");  // 9 is skipped without a message
    set->colorPerVertex.setValue(false);
    Ref<SnColor> colours(new SnColor);
    colours->color.set("[1 0 0]");
    set->color.set(colours.get(), false);
    GTraversal t;
    ASSERT_EQ(set->BuildShell(t), 1);
    EXPECT_EQ(set->getShell()->GetFaceCount(), 2);
    EXPECT_TRUE(log.said("to few color values 1  Required : 2")) << log.all();
    EXPECT_EQ(set->getShell()->GetFC()->getLength(), 0);
}

TEST(PointSet2DShell, BuildsNothing)
{
    Ref<SnPointSet2D> set(new SnPointSet2D);
    set->coord.set(Square().get(), false);
    GTraversal t;
    EXPECT_EQ(set->BuildShell(t), 0);
    EXPECT_EQ(set->getShell(), nullptr);
}

TEST(CircleShell, NegativeRadiusDrawsNothingAndSaysSo)
{
    WarningLog log;
    Ref<SnCircle> circle(new SnCircle);
    circle->radius.setValue(-2);
    GTraversal t;
    circle->BuildShell(t);
    ASSERT_NE(circle->getShell(), nullptr);
    EXPECT_EQ(circle->getShell()->GetV()->getLength(), 0);
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.said("Circle: radius -2 is negative")) << log.all();
}
