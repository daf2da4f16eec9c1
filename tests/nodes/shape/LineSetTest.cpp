// Line and point sets: polylines from index lists and counts, colours per vertex or per
// polyline with their warnings, and Coordinate changes patched in or rebuilt.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ShapeInputs.h"
#include "base/Ref.h"
#include "geometry/GShell.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedLineSet.h"
#include "nodes/shape/SnLineSet.h"
#include "nodes/shape/SnPointSet.h"
#include "render/GTraversal.h"
#include "support/FieldValues.h"
#include "support/WarningLog.h"

namespace {

// Builds shells from line and point set nodes and checks the polylines, colours and warnings that
// come out. The tests hang generated points and colours on a node owned by a Held, fill its index
// or count fields and build, then read the shell the node hands back. A polyline stands in the
// shell's face list as its number of vertices followed by its point indices. Fields keep their
// values from one step of a test to the next, so the order of the steps matters.
SnCoordinate* coordinates(int n)
{
    auto* c = new SnCoordinate;
    for (int i = 0; i < n; ++i)
        c->point.editValues().Append(Point3<float>(float(i), 0, 0));
    return c;
}

// Owns one node through its Ref for the length of a test. The arrow reaches the node's own fields,
// the dot reaches the helpers here.
template <class T> struct Held {
    Held() : node(new T) { }
    T* operator->() const { return node; }
    // The pointer belongs to the node's current state: a later build or field change can replace
    // or drop the shell, so take it again after each build.
    GShell* build(int expected = 1)
    {
        GTraversal t;
        EXPECT_EQ(node->BuildShell(t), expected);
        return node->getShell();
    }
    // Copies the list out of the current shell. Call it only after a build that gave one, since
    // the shell is used without a null check.
    std::vector<int> faces() const
    {
        const GFaceList& f = node->getShell()->HeldFaces();
        return std::vector<int>(f.getData(), f.getData() + f.getLength());
    }
    Ref<T> node;
};

}  // namespace

TEST(LineSets, IndexedPolylines)
{
    WarningLog log;
    Held<SnIndexedLineSet> lines;
    lines->coord.set(coordinates(4), false);
    // With four points, a -1 that closes an empty run leaves a 0 in the list, while one at the
    // very end adds nothing. Index 7 is past the points and is skipped, so 0, 7, 1 becomes a
    // polyline of two.
    struct Case {
        std::initializer_list<int> coordIndex;
        std::vector<int> faces;
    } cases[] = {
        {{0, 1, 2, -1, 2, 3}, {3, 0, 1, 2, 2, 2, 3}},
        {{0, 1, -1}, {2, 0, 1}},
        {{-1, 0, 1}, {0, 2, 0, 1}},
        {{0, 1, -1, -1, 2, 3}, {2, 0, 1, 0, 2, 2, 3}},
        {{0, 7, 1}, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        setInts(lines->coordIndex, c.coordIndex);
        ASSERT_NE(lines.build(), nullptr);
        EXPECT_EQ(lines.faces(), c.faces);
    }
    // A lone vertex makes no line, so the build returns 0 and there is no shell.
    setInts(lines->coordIndex, {0});
    EXPECT_EQ(lines.build(0), nullptr);
}

TEST(LineSets, ColoursPerVertexOrPerPolyline)
{
    WarningLog log;
    Held<SnIndexedLineSet> lines;
    lines->coord.set(coordinates(4), false);
    SnColor* three = colours(3);
    lines->color.set(three, false);
    // Three polylines over four points: per vertex four colours are required, per polyline three.
    setInts(lines->coordIndex, {0, 1, -1, 2, 3, -1, 1, 2});
    GShell* shell = lines.build();
    EXPECT_EQ(shell->vc.getLength(), 0);
    EXPECT_NE(log.all().find("IndexedLineSet: to few vertex colors 3  Required : 4"),
              std::string::npos);

    lines->colorPerVertex.setValue(false);
    lines->color.set(colours(2), false);
    shell = lines.build();
    EXPECT_NE(log.all().find("IndexedLineSet: to few color values 2  Required : 3"),
              std::string::npos);
    EXPECT_EQ(shell->fc.getLength(), 0);
    lines->color.set(colours(4), false);
    shell = lines.build();
    // Stops the test before fc[2] could read past a shorter array.
    ASSERT_GE(shell->fc.getLength(), 3);
    EXPECT_EQ(shell->fc[2], Point3<float>(1, 0.25f, 0));

    // Too short a colorIndex for per-polyline colours draws the rest white, not past the list.
    setInts(lines->colorIndex, {3});
    // Polyline 0 takes colour 3 through the index, hence green 0.375 where colour 2 had 0.25.
    shell = lines.build();
    ASSERT_GE(shell->fc.getLength(), 3);
    EXPECT_EQ(shell->fc[0], Point3<float>(1, 0.375f, 0));

    // A ColorRGBA is taken as a Color: its red, green and blue, the alpha dropped.
    Ref<SnColorRGBA> rgba = new SnColorRGBA;
    for (int i = 0; i < 4; ++i)
        rgba->color.editValues().Append(Point4<float>(0.25f * float(i), 1, 0, 0.5f));
    EXPECT_EQ(lines->addChild(rgba.get()), 1);
    EXPECT_EQ(lines->color.getValue(), rgba.get());
    setInts(lines->colorIndex, {});
    shell = lines.build();
    ASSERT_GE(shell->fc.getLength(), 3);
    EXPECT_EQ(shell->fc[2], Point3<float>(0.5f, 1, 0));
    lines->colorPerVertex.setValue(true);
    shell = lines.build();
    ASSERT_EQ(shell->vc.getLength(), 4);
    EXPECT_EQ(shell->vc[3], Point3<float>(0.75f, 1, 0));
}

TEST(LineSets, CountedPolylines)
{
    WarningLog log;
    log.verbose = false;  // these warnings are always sent
    Held<SnLineSet> lines;
    lines->coord.set(coordinates(5), false);
    // A bad count uses up no points: after 0 and 1, the polyline of three starts at point 2. The
    // bad count shows as the 0 at the end of the list.
    setInts(lines->vertexCount, {2, 1, 3});
    lines.build();
    EXPECT_EQ(lines.faces(), (std::vector<int> {2, 0, 1, 3, 2, 3, 4, 0}));
    EXPECT_NE(log.all().find("LineSet:Bad vertexCount 1"), std::string::npos);
    // The first polyline takes three of the five points, so a count of 4 no longer fits.
    setInts(lines->vertexCount, {3, 4});
    lines.build();
    EXPECT_EQ(lines.faces(), (std::vector<int> {3, 0, 1, 2, 0}));
    EXPECT_NE(log.all().find("LineSet:Bad vertexCount 4"), std::string::npos);
    // A count at the int32 limit is a bad count, not an overflow past the check.
    setInts(lines->vertexCount, {2, 2147483647, 3});
    lines.build();
    EXPECT_EQ(lines.faces(), (std::vector<int> {2, 0, 1, 3, 2, 3, 4, 0}));
    EXPECT_NE(log.all().find("LineSet:Bad vertexCount 2147483647"), std::string::npos);

    lines->coord.set(coordinates(4), false);
    lines->color.set(colours(3), false);
    lines.build();
    EXPECT_NE(log.all().find("LineSet: to few vertex colors 3  Required : 4"), std::string::npos);
}

TEST(LineSets, PointsAndCoordinateChanges)
{
    WarningLog log;
    Held<SnPointSet> cloud;
    SnCoordinate* points = coordinates(4);
    cloud->coord.set(points, false);
    cloud->color.set(colours(3), false);
    GShell* shell = cloud.build();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->v.getLength(), 4);
    // Three colours for four points leave the cloud uncoloured, here without a warning.
    EXPECT_EQ(shell->vc.getLength(), 0);
    EXPECT_TRUE(log.warnings.empty());

    Held<SnIndexedLineSet> lines;
    SnCoordinate* linePoints = coordinates(4);
    lines->coord.set(linePoints, false);
    setInts(lines->coordIndex, {0, 1, 2, 3});
    shell = lines.build();
    linePoints->point.editValues().Append(Point3<float>(9, 9, 9));
    linePoints->point.OnChanged();
    EXPECT_EQ(lines->getShell(), shell);  // longer: patched in place
    EXPECT_EQ(shell->v.getLength(), 5);
    // The indices reach point 3, so two points are too few for the shell, whereas five still
    // covered them.
    linePoints->point.editValues().Resize(2);
    linePoints->point.OnChanged();
    EXPECT_EQ(lines->getShell(), nullptr);  // shorter: rebuilt on next need
}
