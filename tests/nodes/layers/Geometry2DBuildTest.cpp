// The shells of the flat face, line and point sets: faces kept and dropped, indices skipped with
// one message each, missing coordinates, too few colours; bad Circle radii.

#include <gtest/gtest.h>

#include <string>

#include "geometry/GFaceList.h"
#include "geometry/GShell.h"
#include "nodes/layers/SnCircle.h"
#include "nodes/layers/SnCoordinate2D.h"
#include "nodes/layers/SnCurve2D.h"
#include "nodes/layers/SnIndexedFaceSet2D.h"
#include "nodes/layers/SnIndexedLineSet2D.h"
#include "nodes/layers/SnPointSet2D.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnTextureCoordinate.h"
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

TEST(Curve2DShell, SegmentsAndSubdivision)
{
    struct Case {
        const char* points;
        const char* types;
        float fineness;
        int vertices;  // emitted path points
        int runs;      // line strips
    } cases[] = {
        {"[0 0, 1 0, 1 1]", "[]", 0.5f, 3, 1},                     // lines after the list
        {"[0 0, 1 0, 1 1, 2 1]", "[2]", 0.5f, 7, 1},               // one cubic split once: 6
        {"[0 0, 1 0, 1 1, 2 1]", "[2]", 0, 4, 1},                  // unsplit: its control points
        {"[0 0, 1 0, 5 5, 6 5]", "[1 0 1]", 0.5f, 4, 2},           // a move starts a new strip
        {"[0 0, 1 0, 1 1, 2 1, 3 1, 3 0]", "[2 3]", 0.5f, 13, 1},  // smooth cubic after a cubic
        {"[0 0, 1 0, 1 1]", "[2]", 0.5f, 0, 0},      // a cubic short of points stops: no path
        {"[0 0, 1 0, 2 0]", "[7 1 1]", 0.5f, 3, 1},  // unknown codes consume nothing
    };
    for (const Case& c : cases) {
        Ref<SnCurve2D> curve(new SnCurve2D);
        Ref<SnCoordinate2D> coord(new SnCoordinate2D);
        coord->point.set(c.points);
        curve->point.set(coord.get(), false);
        curve->type.set(c.types);
        curve->fineness.setValue(c.fineness);
        GTraversal t;
        ASSERT_EQ(curve->BuildShell(t), 1) << c.points << " " << c.types;
        GShell* s = curve->getShell();
        EXPECT_EQ(s->GetV()->getLength(), c.vertices) << c.points << " " << c.types;
        GFaceList segments;  // each strip of k points gives k - 1 two-point segments
        s->GetFaceList(segments);
        EXPECT_EQ(segments.getLength() / 3, c.vertices - c.runs) << c.points << " " << c.types;
    }
}

TEST(Curve2DShell, TooFewPointsDrawNothingAndSayWhy)
{
    WarningLog log;
    Ref<SnCurve2D> curve(new SnCurve2D);
    GTraversal t;
    EXPECT_EQ(curve->BuildShell(t), 0);  // no point node: nothing to say
    EXPECT_TRUE(log.warnings.empty());
    Ref<SnCoordinate2D> coord(new SnCoordinate2D);
    coord->point.set("[1 1]");
    curve->point.set(coord.get(), false);
    EXPECT_EQ(curve->BuildShell(t), 0);
    EXPECT_EQ(curve->getShell(), nullptr);
    EXPECT_TRUE(log.said("Curve2D: 1 points, at least 2 are needed")) << log.all();
}

TEST(Curve2DSpline, DepthTwoGivesTheSplitControlPolygon)
{
    PointArray out;
    const int n = SnCurve2D::SubdivideSpline({0, 0}, {0, 4}, {4, 4}, {4, 0},
                                             SnCurve2D::kMaxSubdivisionDepth, out);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(out[2], Point3<float>(2, 3, 0));  // the curve's midpoint
    EXPECT_EQ(out[5], Point3<float>(4, 0, 0));  // the end point
}

// Changes of the nodes a face set holds reach its shell: new points of the same count move the
// corners of a convex set in place (the default texture mapping follows the box), other counts
// or a concave set build again; colours and texture coordinates are patched in, too few of them
// build again.
TEST(IndexedFaceSet2DShell, PropertyNodeChangesPatchOrRebuildTheShell)
{
    Ref<SnCoordinate2D> points = Square();
    Ref<SnColor> colours(new SnColor);
    colours->color.set("[1 0 0, 0 1 0, 0 0 1, 1 1 1]");
    Ref<SnIndexedFaceSet2D> set(new SnIndexedFaceSet2D);
    set->coord.set(points.get(), false);
    set->color.set(colours.get(), false);
    GTraversal t;
    ASSERT_EQ(set->BuildShell(t), 1);
    GShell* shell = set->getShell();
    ASSERT_TRUE(shell);
    ASSERT_EQ(shell->GetFaceCount(), 2);

    points->point.set("[0 0, 2 0, 2 2, 0 2]");
    points->point.OnChanged();
    ASSERT_EQ(set->getShell(), shell);  // in place
    EXPECT_EQ(shell->v[2].x, 2.0f);
    EXPECT_EQ(shell->v[2].y, 2.0f);
    EXPECT_EQ(shell->GetFaceCount(), 2);
    EXPECT_EQ(shell->GetBBox()->max.x, 2.0f);
    ASSERT_GE(shell->GetVP()[0].getLength(), 3);
    EXPECT_EQ(shell->GetVP()[0][2].x, 1.0f);  // the far corner still maps to (1, 1)

    colours->color.set("[0 0 1, 0 0 1, 0 0 1, 0 0 1]");
    colours->color.OnChanged();
    ASSERT_EQ(set->getShell(), shell);
    ASSERT_EQ(shell->vc.getLength(), 4);
    EXPECT_EQ(shell->vc[0].z, 1.0f);
    colours->color.set("[1 0 0]");  // too few for four corners
    colours->color.OnChanged();
    EXPECT_EQ(set->getShell(), nullptr);

    ASSERT_EQ(set->BuildShell(t), 1);
    shell = set->getShell();
    Ref<SnTextureCoordinate> coords(new SnTextureCoordinate);
    coords->point.set("[0 0, 0.5 0, 0.5 0.5, 0 0.5]");
    set->texCoord.set(coords.get(), true);
    ASSERT_EQ(set->getShell(), shell);
    EXPECT_EQ(shell->GetVP()[0][2].x, 0.5f);

    points->point.set("[0 0, 1 0, 1 1]");  // another count
    points->point.OnChanged();
    EXPECT_EQ(set->getShell(), nullptr);
    ASSERT_EQ(set->BuildShell(t), 1);
    set->convex.setValue(false);
    ASSERT_EQ(set->BuildShell(t), 1);
    points->point.set("[0 0, 3 0, 3 3]");
    points->point.OnChanged();
    EXPECT_EQ(set->getShell(), nullptr);  // a concave set is triangulated again
}
