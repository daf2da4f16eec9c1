// The view volume of the camera-carrying traversals, layer ordering and render paths.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render/GCamera.h"
#include "render/GLayerElement.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"

namespace {

void ExpectPoint(const Point3<float>& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
    EXPECT_NEAR(p.z, z, 1e-4);
}

// Compares the raw coefficients, so a plane has to match in length and sign as well as position:
// normals are of unit length and point out of the volume.
void ExpectPlane(const Plane3<float>& p, float a, float b, float c, float d)
{
    EXPECT_NEAR(p.a, a, 1e-4);
    EXPECT_NEAR(p.b, b, 1e-4);
    EXPECT_NEAR(p.c, c, 1e-4);
    EXPECT_NEAR(p.d, d, 1e-4);
}

// Sets up a camera at the origin looking along -Z, with a 2 by 2 view at target distance 1. Half
// the view is then as wide as it is far, which puts the perspective side planes at 45 degrees.
// Each test attaches the camera itself, after making its own changes to it.
class ViewVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera.position = Point3<float>(0, 0, 0);
        camera.target = Point3<float>(0, 0, -1);
        camera.up = Point3<float>(0, 1, 0);
        camera.effectiveWidth = camera.effectiveHeight = 2;
        camera.zFar = 10;
        camera.zNear = 1;
        t.InitializeAttributes();
    }
    GCamera camera;
    GGeometryTraversal t;
};

TEST_F(ViewVolumeTest, PerspectiveCornersAndPlanes)
{
    t.SetPhysicalCamera(&camera, GDB_BACK);
    ASSERT_EQ(t.corners.getLength(), 4);
    // The half size 1 at distance 1 grows to 10 at the far distance 10. Only the far rectangle is
    // stored, going round from the corner at positive x and y; the sides run from there to the
    // eye.
    ExpectPoint(t.corners[0], 10, 10, -10);
    ExpectPoint(t.corners[1], 10, -10, -10);
    ExpectPoint(t.corners[2], -10, -10, -10);
    ExpectPoint(t.corners[3], -10, 10, -10);
    ASSERT_EQ(t.planes.getLength(), 6);
    // The right side passes through the eye, so d is 0. For the point (20, 0, -5) used below it
    // gives 0.7071 * (20 - 5) = 10.6, which is positive and so outside.
    ExpectPlane(t.planes[0], 0.70710678f, 0, 0.70710678f, 0);
    // The far plane is positive where -z - 10 > 0, beyond z = -10; the near plane is positive
    // where z + 1 > 0, closer than z = -1.
    ExpectPlane(t.planes[4], 0, 0, -1, -10);
    ExpectPlane(t.planes[5], 0, 0, 1, 1);
    EXPECT_FALSE(t.IsOutside(Point3<float>(0, 0, -5)));
    EXPECT_TRUE(t.IsOutside(Point3<float>(20, 0, -5)));
    EXPECT_GT(t.planes[0].Evaluate(Point3<float>(20, 0, -5)), 0);
    EXPECT_TRUE(t.IsOutside(Point3<float>(0, 0, -11)));    // beyond far
    EXPECT_TRUE(t.IsOutside(Point3<float>(0, 0, -0.5f)));  // before near
    ExpectPoint(t.eye, 0, 0, 0);
}

TEST_F(ViewVolumeTest, OrthographicBoxAndDepthPlanesOff)
{
    camera.perspective = false;
    t.SetPhysicalCamera(&camera, GDB_BACK);
    // Parallel sides do not meet in the eye, so both ends are stored: four corners at the far
    // distance, then four at the depth of the eye, not of the near plane.
    ASSERT_EQ(t.corners.getLength(), 8);
    ExpectPoint(t.corners[0], 1, 1, -10);
    ExpectPoint(t.corners[4], 1, 1, 0);
    ASSERT_EQ(t.planes.getLength(), 6);
    // Side planes are parallel to the view axis, through E + Rw and the others.
    ExpectPlane(t.planes[0], 1, 0, 0, -1);
    ExpectPlane(t.planes[1], 0, -1, 0, -1);
    EXPECT_FALSE(t.IsOutside(Point3<float>(0.5f, 0.5f, -5)));
    EXPECT_TRUE(t.IsOutside(Point3<float>(1.5f, 0, -5)));

    // This flag drops the near and far planes and leaves the four sides, so depth no longer
    // excludes a point, even one behind the eye.
    camera.orthographic = true;
    t.SetPhysicalCamera(&camera, GDB_BACK);
    ASSERT_EQ(t.planes.getLength(), 4);
    EXPECT_FALSE(t.IsOutside(Point3<float>(0, 0, -500)));
    EXPECT_FALSE(t.IsOutside(Point3<float>(0, 0, 500)));
}

TEST_F(ViewVolumeTest, VisibilityLimitMovesTheFarPlane)
{
    t.SetPhysicalCamera(&camera, GDB_BACK);
    t.level++;
    GMatrixStack* e = GMatrixStack::Push(t, TranslationMatrix(Point3<float>(1, 0, 0)));
    // The caches are filled first, so that the check below can show them being cleared.
    e->GetLocalPlanes(t);
    e->GetLocalCorners(t);
    t.SetVisibilityLimit(50);
    EXPECT_FLOAT_EQ(t.GetVisibilityLimit(), 50);
    ExpectPlane(t.planes[4], 0, 0, -1, -50);
    // Local planes and corners derive from the view volume. If they stayed valid, this element
    // would still cull at the old far distance of 10. The inverse is left out of the mask, as it
    // depends only on the matrix.
    EXPECT_EQ(e->cacheFlags & (GMatrixStack::CORNERS_VALID | GMatrixStack::PLANES_VALID), 0u);
    EXPECT_FALSE(t.IsOutside(Point3<float>(0, 0, -40)));
    t.Unwind();
}

TEST_F(ViewVolumeTest, EyeOnTargetLeavesNoNaN)
{
    // The view direction now has zero length, which both projections have to survive without
    // dividing by it.
    camera.target = camera.position;
    for (bool perspective : {true, false}) {
        camera.perspective = perspective;
        t.SetPhysicalCamera(&camera, GDB_BACK);
        for (int i = 0; i < t.corners.getLength(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(std::isfinite(t.corners[i][k]));
        for (int i = 0; i < t.planes.getLength(); ++i)
            EXPECT_TRUE(std::isfinite(t.planes[i].a) && std::isfinite(t.planes[i].d));
    }
}

TEST(GLayerElementTest, OrderedByKeyThenQueueOrder)
{
    GLayerElement a(nullptr, 1.0f, 0, GRectInt());
    GLayerElement b(nullptr, 0.0f, 1, GRectInt());
    GLayerElement c(nullptr, 0.0f, 2, GRectInt());
    GLayerElement d(nullptr, std::nanf(""), 3, GRectInt());
    // Smaller keys come first, and the equal keys of b and c fall back to the queue number. The
    // list starts with c before b, and qsort does not promise to keep the order of equal items, so
    // the comparison must settle the tie itself.
    GLayerElement* list[] = {&a, &c, &b};
    std::qsort(list, 3, sizeof(list[0]), &GLayerElement::CompareGLayerElement);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &c);
    EXPECT_EQ(list[2], &a);
    // The comparison receives pointers to array slots, as qsort passes them, hence a pointer to
    // each pointer.
    GLayerElement* pa = &a;
    GLayerElement* pd = &d;
    EXPECT_EQ(GLayerElement::CompareGLayerElement(&pa, &pd), -1);  // NaN: by queue order
    GglRenderTraversal t;
    EXPECT_EQ(a.Do(t), -1);  // no node
}

TEST(GglRenderTraversalTest, RenderPathChangeForgetsTheAppearance)
{
    GglRenderTraversal t;
    t.appearanceApplied = true;
    // A new traversal has an empty path, so setting an empty one is no change: the answer is 0 and
    // the applied appearance stays valid.
    EXPECT_EQ(t.SetRenderPath(GStringT<char>()), 0);
    EXPECT_TRUE(t.appearanceApplied);
    GStringT<char> left;
    left = "left";
    EXPECT_EQ(t.SetRenderPath(left), 1);
    EXPECT_FALSE(t.appearanceApplied);
    // Set again by hand so that the repeated path can be seen to leave it alone.
    t.appearanceApplied = true;
    EXPECT_EQ(t.SetRenderPath(left), 0);
    EXPECT_TRUE(t.appearanceApplied);
}

TEST(GGeometryTraversalTest, LayerElementsAreDeletedFromAnIndex)
{
    GGeometryTraversal t;
    // The elements come from new because the traversal takes ownership and deletes them.
    for (int i = 0; i < 3; ++i)
        t.layerElements.Append(new GLayerElement(nullptr, 0, i, GRectInt()));
    // Deletes the elements at index 1 and 2 and keeps index 0. A start beyond the end, as in the
    // next call, deletes nothing.
    t.DeleteLayerElements(1);
    EXPECT_EQ(t.layerElements.getLength(), 1);
    t.DeleteLayerElements(5);
    EXPECT_EQ(t.layerElements.getLength(), 1);
}  // the destructor deletes the rest

}  // namespace
