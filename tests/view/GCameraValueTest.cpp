// Camera values: orientation of a camera, capture and write-back, blending, and the camera
// operations named by text.

#include <gtest/gtest.h>

#include <cmath>

#include "base/math/Rotation.h"
#include "render/GCamera.h"
#include "support/NodeRef.h"
#include "view/GCameraValue.h"
#include "view/SnViewVolume.h"

namespace {

// Compares component by component, so the tolerance bounds each axis and not the distance between
// the points. The index in the message tells which axis failed.
void expectNear(const Point3<float>& a, const Point3<float>& b, double tolerance = 1e-4)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Unit view vector. Normalizing drops the distance to the target, so a test that cares about it
// has to check it separately.
Point3<float> direction(const GCamera& c)
{
    return (c.target - c.position).Normalized();
}

}  // namespace

TEST(GCameraValue, OrientationOfACamera)
{
    Vector3t<float> axis;
    // Starts away from 0 so that the first check fails if the call leaves the angle unwritten.
    float angle = 1;
    const Point3<float> origin(0, 0, 0), up(0, 1, 0);
    ConvertCameraToOrientation(origin, Point3<float>(0, 0, -1), up, axis, angle);
    EXPECT_NEAR(angle, 0, 1e-6);
    ConvertCameraToOrientation(origin, Point3<float>(0, 0, 1), up, axis, angle);
    EXPECT_NEAR(angle, M_PI, 1e-5);
    expectNear(axis, Point3<float>(0, 1, 0));

    // A quarter turn about +Y looks along -X.
    ConvertCameraToOrientation(origin, Point3<float>(-1, 0, 0), up, axis, angle);
    EXPECT_NEAR(angle, M_PI / 2, 1e-5);
    expectNear(axis, Point3<float>(0, 1, 0));
}

TEST(GCameraValue, CaptureAndWriteBackKeepTheView)
{
    GCamera camera;
    camera.position = Point3<float>(1, 2, 3);
    camera.target = Point3<float>(-2, 0, -1);
    camera.up = Point3<float>(0.2f, 1, 0);
    // The up vector set above is not perpendicular to the view (-3, -2, -4): their dot product is
    // -2.6. The reference up is therefore read only after this call, as the round trip is compared
    // with the vector it leaves.
    camera.CheckUpVector();
    const Point3<float> up = camera.up, view = direction(camera);
    const double fov = camera.GetFovY();
    const float distance = camera.GetTargetDistance();

    GCameraValue value;
    value.Set(camera, nullptr);
    SetCamera(&camera, value, nullptr);
    expectNear(camera.position, Point3<float>(1, 2, 3));
    expectNear(direction(camera), view);
    expectNear(camera.up, up);
    EXPECT_NEAR(camera.GetFovY(), fov, 1e-5);
    EXPECT_NEAR(camera.GetTargetDistance(), distance, 1e-4);
}

TEST(GCameraValue, ViewpointUnderAMatrix)
{
    auto viewpoint = MakeNode<SnViewpoint>();
    viewpoint->position.setValue(Point3<float>(0, 0, 10));
    GCameraInterpolator interpolator;
    GCameraValue value;
    // The rotation applies first, then the shift: (0, 0, 10) turns to (10, 0, 0) and moves to (15,
    // 0, 0). The view direction takes the rotation alone and becomes (-1, 0, 0).
    const Matrix shift = TranslationMatrix(Point3<float>(5, 0, 0)) *
        RotationAxisMatrix(Point3<float>(0, 1, 0), M_PI / 2);
    ASSERT_EQ(value.Set(interpolator, viewpoint.get(), &shift), 1);
    GCamera camera;
    SetCamera(&camera, value, nullptr);
    expectNear(camera.position, shift * Point3<float>(0, 0, 10));
    expectNear(direction(camera), RotateOnly(shift, Point3<float>(0, 0, -1)));

    auto volume = MakeNode<SnViewVolume>();
    volume->perspective.setValue(false);
    volume->size.setValue(Point2d<float>(4, 3));
    ASSERT_EQ(value.Set(interpolator, volume.get(), nullptr), 1);
    EXPECT_EQ(value.perspective, 0);
    EXPECT_EQ(value.width, 4);
    // Without a node the result is 0, where the two nodes above gave 1.
    EXPECT_EQ(value.Set(interpolator, nullptr, nullptr), 0);
}

TEST(GCameraValue, BlendEndsAndHalfway)
{
    GCameraValue a, b, blend;
    a.position = Point3<float>(0, 0, 0);
    b.position = Point3<float>(2, 4, 6);
    b.orientation.SetAxisRotation(0, 1, 0, 1.0);
    b.linear = true;
    a.perspective = 1;
    a.width = a.height = 2;
    b.perspective = 0;
    b.width = b.height = 6;

    blend.Interpolate(a, b, 0);
    expectNear(blend.position, a.position);
    // Only b sets the flag here, yet it shows at fraction 0, where the position is still entirely
    // that of a.
    EXPECT_TRUE(blend.linear);
    blend.Interpolate(a, b, 1);
    expectNear(blend.position, b.position);
    EXPECT_NEAR(blend.orientation.GetRotation(), 1.0, 1e-5);
    // Half way, width is (2 + 6) / 2 = 4 and the turn is 0.5 of 1.0 radian. Perspective blends as
    // a number too, so it can lie between 0 and 1.
    blend.Interpolate(a, b, 0.5f);
    EXPECT_FLOAT_EQ(blend.width, 4);
    EXPECT_FLOAT_EQ(blend.perspective, 0.5f);
    EXPECT_NEAR(blend.orientation.GetRotation(), 0.5, 1e-5);
}

TEST(GCameraValue, NamedOperations)
{
    GCamera camera;
    camera.position = Point3<float>(0, 0, 5);
    const Point3<float> target = camera.target;
    // The third component rolls about the view axis by 0.5 radians, taking up from +Y to about
    // (-0.479, 0.878, 0).
    EXPECT_EQ(ApplyCameraOp(&camera, "pan", Point3<float>(0, 0, 0.5f)), 0);
    expectNear(camera.target, target);  // only rolled
    expectNear(camera.up, Point3<float>(-std::sin(0.5f), std::cos(0.5f), 0));

    const GCamera before = camera;
    // Operation names are case-sensitive: an unknown one returns -1 and leaves the width alone.
    EXPECT_EQ(ApplyCameraOp(&camera, "Zoom", Point3<float>(2, 0, 0)), -1);
    EXPECT_EQ(camera.width, before.width);
    EXPECT_EQ(ApplyCameraOp(&camera, "zoom", Point3<float>(2, 0, 0)), 0);
    EXPECT_EQ(camera.width, 2 * before.width);
    EXPECT_EQ(ApplyCameraOp(&camera, "setZRange", Point3<float>(0.5f, 50, 0)), 0);
    EXPECT_EQ(camera.zFar, 50);
    // One unit along the view brings z from 5 to 4; the roll and the doubled width do not affect
    // the step.
    EXPECT_EQ(ApplyCameraOp(&camera, "dolly", Point3<float>(0, 0, 1)), 0);
    expectNear(camera.position, Point3<float>(0, 0, 4));
}
