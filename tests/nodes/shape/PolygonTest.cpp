// The Polygon node: the box and plane of its outline, the shell from coordIndex, drawing
// directly or through the shell, eye culling of a solid polygon and transparency.

#include <gtest/gtest.h>

#include <initializer_list>

#include "base/Ref.h"
#include "geometry/GShell.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnPolygon.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "player/GPlayer.h"
#include "render/RecordingRenderState.h"
#include "support/NodeRef.h"

namespace {

// Checks how an SnPolygon gets its box and plane, when it makes a shell, and what reaches the
// renderer. The helpers build a polygon from points and an optional coordIndex; leaving the index
// empty selects direct drawing, while a usable one selects the path through BuildShell. The first
// tests call Update or BuildShell without a renderer, the render tests draw and read pixels back,
// and the last one puts in a render state that records the arguments of DrawPolygon3D.
Ref<SnPolygon> PolygonOver(std::initializer_list<Point3<float>> points,
                           std::initializer_list<int32_t> index = {})
{
    Ref<SnPolygon> polygon = MakeNode<SnPolygon>();
    auto* coordinate = new SnCoordinate;
    for (const Point3<float>& p : points)
        coordinate->point.editValues().Append(p);
    polygon->coord.set(coordinate, false);
    for (int32_t i : index)
        polygon->coordIndex.editValues().Append(i);
    return polygon;
}

// Seen from +z the corners run counterclockwise, so by the right-hand rule the normal is (0, 0,
// 1).
Ref<SnPolygon> UnitSquare(std::initializer_list<int32_t> index = {})
{
    return PolygonOver({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, index);
}

void ExpectPlane(const Plane3<float>& p, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(p.a, a);
    EXPECT_FLOAT_EQ(p.b, b);
    EXPECT_FLOAT_EQ(p.c, c);
    EXPECT_FLOAT_EQ(p.d, d);
}

}  // namespace

TEST(Polygon, OutlineGivesTheBoxAndThePlane)
{
    Ref<SnPolygon> square = UnitSquare();
    square->Update(true, true);
    ASSERT_TRUE(square->isBoxValid() && square->isPlaneValid());
    // The first two edges, (1, 0, 0) and (0, 1, 0), have the cross product (0, 0, 1), and the
    // outline passes through the origin, so d is 0.
    ExpectPlane(square->getPlane(), 0, 0, 1, 0);
    EXPECT_EQ(square->getOutlineBox().min, Point3<float>(0, 0, 0));
    EXPECT_EQ(square->getOutlineBox().max, Point3<float>(1, 1, 0));

    // The reversed outline turns the plane round; the box stays.
    Ref<SnPolygon> reversed = UnitSquare({3, 2, 1, 0, -1});
    reversed->Update(true, true);
    ExpectPlane(reversed->getPlane(), 0, 0, -1, 0);
    EXPECT_EQ(reversed->getOutlineBox().max, Point3<float>(1, 1, 0));

    // The point at x = -7 is not named by coordIndex and must not widen the box. Points 0, 1 and 2
    // have x values of 5, 1 and 2, hence a range of 1 to 5.
    Ref<SnPolygon> named =
        PolygonOver({{5, 0, 0}, {1, 0, 0}, {2, 3, 0}, {-7, 0, 0}}, {0, 1, 2, -1});
    named->Update(true, false);
    EXPECT_FLOAT_EQ(named->getOutlineBox().min.x, 1);
    EXPECT_FLOAT_EQ(named->getOutlineBox().max.x, 5);

    // Points on one line span no plane, because the cross product of their edges is zero. The
    // answer is a plane of zeros, which a caller can tell from a real one.
    Ref<SnPolygon> collinear = PolygonOver({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    collinear->Update(true, true);
    ExpectPlane(collinear->getPlane(), 0, 0, 0, 0);

    // Two points take another way than three collinear ones: they get a fixed plane facing +z. It
    // is not fitted to the points, as the second has z = 1 and lies off it.
    Ref<SnPolygon> two = PolygonOver({{0, 0, 0}, {0, 1, 1}});
    two->Update(true, true);
    ExpectPlane(two->getPlane(), 0, 0, 1, 0);

    // With no coord node at all, Update has to return normally and leave the box invalid.
    Ref<SnPolygon> none = MakeNode<SnPolygon>();
    none->Update(true, true);
    EXPECT_FALSE(none->isBoxValid());
}

TEST(Polygon, BoxAndPlaneFollowCoordIndexAndCoordinates)
{
    Ref<SnPolygon> square = UnitSquare({0, 1, 2, 3, -1});
    square->Update(true, true);
    ExpectPlane(square->getPlane(), 0, 0, 1, 0);
    square->coordIndex.editValues().Resize(0);
    for (int32_t i : {3, 2, 1, 0, -1})
        square->coordIndex.editValues().Append(i);
    // The edits above went straight into the list, so this call announces them. It drops the
    // cached plane, which stays invalid until the next Update.
    square->coordIndex.OnChanged();
    EXPECT_FALSE(square->isPlaneValid());
    square->Update(true, true);
    ExpectPlane(square->getPlane(), 0, 0, -1, 0);

    // No OnChanged is needed here: set1 on the coordinate node is enough to make the polygon using
    // it drop its box. Point 2 moves from (1, 1, 0) to (4, 4, 0), so the new maximum x is 4.
    static_cast<SnCoordinate*>(square->coord.getValue())->point.set1(2, Point3<float>(4, 4, 0));
    EXPECT_FALSE(square->isBoxValid());
    square->Update(true, true);
    EXPECT_FLOAT_EQ(square->getOutlineBox().max.x, 4);
}

TEST(Polygon, ShellFromCoordIndexOnly)
{
    GTraversal t;
    Ref<SnPolygon> direct = UnitSquare();
    // BuildShell answers 1 when it made a shell and 0 when it did not; without a coordIndex the
    // polygon is drawn directly and needs none.
    EXPECT_EQ(direct->BuildShell(t), 0);
    EXPECT_EQ(direct->getShell(), nullptr);

    // The outline names corner 0 again before the -1. The repeat must add neither a second face
    // nor a fifth texture coordinate.
    Ref<SnPolygon> indexed = UnitSquare({0, 1, 2, 3, 0, -1});
    EXPECT_EQ(indexed->BuildShell(t), 1);
    GShell* shell = indexed->getShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetFaceCount(), 1);
    // Default texture coordinates from the box, one per point.
    ASSERT_EQ(shell->vp[0].getLength(), 4);
    // Point 2 is the box's upper corner, (1, 1), so it maps to the end of the texture in both
    // directions.
    EXPECT_FLOAT_EQ(shell->vp[0][2].x, 1);
    EXPECT_FLOAT_EQ(shell->vp[0][2].y, 1);

    // Two corners enclose no area, so no shell is made even though a coordIndex is present.
    Ref<SnPolygon> tooShort = UnitSquare({0, 1});
    EXPECT_EQ(tooShort->BuildShell(t), 0);
}

namespace {

class PolygonRenderTest : public DrawableRenderTest {
protected:
    // A red unit square around the origin, facing +z.
    Ref<SnGroup> Scene(std::initializer_list<int32_t> index = {}, float transparency = 0)
    {
        // The square reaches from -1 to 1 in x and y, so its middle covers pixel (32, 32), which
        // both tests read.
        Ref<SnPolygon> square =
            PolygonOver({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, index);
        Ref<SnGroup> scene = MakeNode<SnGroup>();
        scene->addChild(ColouredShape(Point3<float>(1, 0, 0), transparency, square.get()));
        return scene;
    }
    void LookFrom(float z)
    {
        // Moves the eye along z only and leaves the rest of the camera as it was.
        camera.position = Point3<float>(0, 0, z);
        gl().SetCamera(&camera, GDB_BACK);
    }
};

}  // namespace

TEST_F(PolygonRenderTest, SolidPolygonIsDrawnFromItsFrontOnly)
{
    // Both ways of drawing must give the same answers: an empty index draws directly, a filled one
    // goes through the shell.
    for (bool withIndex : {false, true}) {
        SCOPED_TRACE(withIndex ? "through the shell" : "directly");
        Ref<SnGroup> scene = withIndex ? Scene({0, 1, 2, 3, -1}) : Scene();
        gl().Clear(true, true, false, false);
        // A start value unlike the expected answers, so the check fails if Draw does not write
        // one.
        int answer = -9;
        Draw(scene.get(), nullptr, &answer);
        EXPECT_EQ(answer, 0);
        EXPECT_GT(ReadPixel(32, 32)[0], 200) << Show(ReadPixel(32, 32));

        // The square's plane is z = 0 facing +z. An eye at z = 5 is in front of it, one at z = -5
        // behind it, and a solid polygon is then skipped with GDO_CULLED before anything is drawn.
        LookFrom(-5);
        gl().Clear(true, true, false, false);
        Draw(scene.get(), nullptr, &answer);
        EXPECT_EQ(answer, GDO_CULLED);
        EXPECT_TRUE(Near(ReadPixel(32, 32), 0, 0, 0, 0)) << Show(ReadPixel(32, 32));
        // Puts the eye back in front for the next round of the loop.
        LookFrom(5);
    }
}

TEST_F(PolygonRenderTest, TransparentPolygonWithoutCoordIndexIsQueuedAndDrawn)
{
    Ref<SnGroup> scene = Scene({}, 0.5f);
    int deferred = 0, answer = -9;
    Draw(scene.get(), &deferred, &answer);
    // A transparent polygon is put off at first and drawn later from the queue, so the pixel is
    // read after both steps.
    EXPECT_EQ(answer, GDO_DEFERRED);
    EXPECT_EQ(deferred, 1);
    const Rgba centre = ReadPixel(32, 32);
    // Half of full red, 255 * 0.5, over black gives about 128; the last argument, 20, leaves room
    // for rounding and shading.
    EXPECT_TRUE(Near(centre, 128, 0, 0, 20)) << Show(centre);
}

namespace {

// Records the polygons handed to the render state.
class PolygonRecorder : public RecordingRenderState {
public:
    int DrawPolygon3D(int, int n, const float*, const float* colors, const float* normals,
                      int textureSets, const float** texCoords, unsigned short*, int,
                      const Plane3<float>&) override
    {
        points = n;
        withColours = colors != nullptr;
        withNormals = normals != nullptr;
        units = textureSets;
        // Set to zero on each call, so the count belongs to the latest polygon. textureSets may
        // include units whose pointer is null, and these are not counted.
        givenUnits = 0;
        for (int i = 0; i < textureSets; ++i)
            givenUnits += texCoords[i] != nullptr;
        ++polygons;
        return 0;
    }
    int points = 0, units = 0, givenUnits = 0, polygons = 0;
    bool withColours = false, withNormals = false;
};

}  // namespace

TEST(Polygon, DirectDrawingLeavesShortListsOutAndFeedsEightUnits)
{
    Ref<SnPolygon> square = UnitSquare();
    // Turns eye culling off, so the polygon reaches the recorder wherever the camera stands.
    square->solid.setValue(false);
    auto* colours = new SnColor;
    colours->color.editValues().Append(Point3<float>(1, 0, 0));
    colours->color.editValues().Append(Point3<float>(0, 1, 0));
    square->color.set(colours, false);
    // Nine units, one more than will be passed on. Unit 1 gets two coordinates for the four
    // points, the others get four.
    for (int i = 0; i < 9; ++i) {
        auto* unit = new SnTextureCoordinate;
        for (int k = 0; k < (i == 1 ? 2 : 4); ++k)
            unit->point.editValues().Append(Point2d<float>(0, 0));
        square->texCoord.append(unit);
    }
    PolygonRecorder rs;
    GCamera camera;
    LookAtOrigin(camera);
    GSnglRenderTraversal t;
    StartFrame(t, rs, camera);
    EXPECT_EQ(square->Traverse(t), 0);
    ASSERT_EQ(rs.polygons, 1);
    EXPECT_EQ(rs.points, 4);
    EXPECT_FALSE(rs.withColours);  // two colours for four points
    EXPECT_FALSE(rs.withNormals);
    // Nine texture coordinate nodes were appended, but no more than eight units are handed over.
    EXPECT_EQ(rs.units, 8);
    // The short unit keeps its place with a null pointer, so the units after it keep their
    // numbers: 8 - 1 = 7.
    EXPECT_EQ(rs.givenUnits, 7);  // the second unit is too short
}
