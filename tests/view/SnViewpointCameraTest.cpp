// Viewpoints fill a camera: placement from orientation, position and centre of rotation, the
// view size from the field of view, and near and far distances from the limits or the box.

#include <gtest/gtest.h>

#include <cmath>

#include "render/GCamera.h"
#include "support/NodeRef.h"
#include "view/SnViewVolume.h"
#include "view/SnViewpoint.h"

namespace {

// A camera 10 units from its target with a 4:3 view.
GCamera cameraAtDistance10()
{
    GCamera camera;
    camera.position = Point3<float>(0, 0, 10);
    camera.target = Point3<float>(0, 0, 0);
    camera.width = 4;
    camera.height = 3;
    return camera;
}

void expectSamePoint(const Point3<float>& a, const Point3<float>& b)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-5) << "component " << i;
}

}  // namespace

TEST(SnViewpointCamera, DefaultsKeepTheTargetDistanceAndTheViewProportions)
{
    auto vp = MakeNode<SnViewpoint>();
    GCamera camera = cameraAtDistance10();
    const int changes = camera.changeCount;
    EXPECT_TRUE(vp->getCamera(camera, nullptr));
    expectSamePoint(camera.position, Point3<float>(0, 0, 10));
    expectSamePoint(camera.target, Point3<float>(0, 0, 0));
    expectSamePoint(camera.up, Point3<float>(0, 1, 0));
    EXPECT_NEAR(camera.height, 2 * std::tan(M_PI / 8) * 10, 1e-4);
    EXPECT_NEAR(camera.width, camera.height * 4 / 3, 1e-4);
    EXPECT_FALSE(camera.useCenter);
    EXPECT_EQ(camera.changeCount, changes + 1);
}

TEST(SnViewpointCamera, OrientationMatrixAndCentreOfRotation)
{
    auto vp = MakeNode<SnViewpoint>();
    vp->orientation.setValue(Rotation(0, 1, 0, float(M_PI / 2)));  // look along -x
    vp->position.setValue(Point3<float>(1, 2, 3));
    vp->centerOfRotation.setValue(Point3<float>(0, 0, 0));  // given, though the default
    GCamera camera = cameraAtDistance10();
    vp->getCamera(camera, nullptr);
    expectSamePoint(camera.position, Point3<float>(1, 2, 3));
    expectSamePoint(camera.target, Point3<float>(-9, 2, 3));
    EXPECT_TRUE(camera.useCenter);

    // A frame scaled by 2 and moved by (10, 0, 0): points are carried, directions only turned
    // and kept unit long, so the target distance stays.
    Matrix frame = ScaleMatrix(2, 2, 2);
    frame *= Matrix::TranslationMatrix(Point3<float>(10, 0, 0));
    camera = cameraAtDistance10();
    vp->getCamera(camera, &frame);
    expectSamePoint(camera.position, Point3<float>(12, 4, 6));
    expectSamePoint(camera.center, Point3<float>(10, 0, 0));
    expectSamePoint(camera.target, Point3<float>(2, 4, 6));
    expectSamePoint(camera.up, Point3<float>(0, 1, 0));
}

TEST(SnViewpointCamera, NearAndFarFromTheLimitsOrTheBox)
{
    auto vp = MakeNode<SnViewpoint>();
    // Empty box, no limits, outside: three times the substitute extent 2.
    GCamera camera = cameraAtDistance10();
    vp->getCamera(camera, BBox3<float>(), 0, 0, nullptr);
    EXPECT_DOUBLE_EQ(camera.zFar, 6);
    // The near factor follows the depth bits of the last player started in this process.
    EXPECT_NEAR(camera.zNear, GCamera::znearFactor * 6, 1e-9);
    EXPECT_TRUE(camera.autoZRange);
    EXPECT_TRUE(camera.perspective);

    // A unit box seen from 10 units: far reaches past the box centre; the centre becomes the
    // centre of rotation without counting as given.
    const BBox3<float> box(Point3<float>(-1, -1, -1), Point3<float>(1, 3, 1));
    camera = cameraAtDistance10();
    vp->getCamera(camera, box, 0, 0, nullptr);
    const double distance = std::sqrt(100.0 + 1.0);
    EXPECT_NEAR(camera.zFar, 4 + distance, 1e-4);
    EXPECT_NEAR(camera.zNear, GCamera::znearFactor * camera.zFar, 1e-6);
    expectSamePoint(camera.center, Point3<float>(0, 1, 0));
    EXPECT_FALSE(camera.useCenter);
    expectSamePoint(camera.worldCenter, Point3<float>(0, 1, 0));
    expectSamePoint(camera.worldUp, Point3<float>(0, 1, 0));

    // Inside the box: 1.5 times the extent, unless the distance rule asks for more.
    vp->position.setValue(Point3<float>(0, 1, 0));
    camera = cameraAtDistance10();
    vp->getCamera(camera, box, 0, 0, nullptr);
    EXPECT_NEAR(camera.zFar, 6, 1e-5);

    // Given limits win and switch the automatic range off.
    camera = cameraAtDistance10();
    vp->getCamera(camera, box, 0.5f, 50, nullptr);
    EXPECT_DOUBLE_EQ(camera.zFar, 50);
    EXPECT_DOUBLE_EQ(camera.zNear, 0.5);
    EXPECT_FALSE(camera.autoZRange);
}

TEST(SnViewpointCamera, ViewVolumeGivesItsWholeVolume)
{
    auto vv = MakeNode<SnViewVolume>();
    vv->focalDistance.setValue(0);
    vv->size.setValue(Point2d<float>(4, 3));
    vv->aspectMode.set("FITY");
    vv->eyeDistance.setValue(0.1f);
    vv->center.setValue(Point2d<float>(0.25f, -0.5f));
    GCamera camera = cameraAtDistance10();
    vv->getCamera(camera, nullptr);
    expectSamePoint(camera.target, Point3<float>(0, 0, 6));  // size x ahead: 4 units
    EXPECT_EQ(camera.aspectMode, FITY);
    EXPECT_NEAR(camera.height, 2 * std::tan(M_PI / 8) * 4, 1e-4);
    EXPECT_NEAR(camera.width, camera.height * 4 / 3, 1e-4);
    EXPECT_DOUBLE_EQ(camera.zNear, 0.1f);
    EXPECT_DOUBLE_EQ(camera.zFar, 100);
    EXPECT_DOUBLE_EQ(camera.eyeDistance, 0.1f);
    EXPECT_FLOAT_EQ(camera.projectionCenter[1], -0.5f);
    EXPECT_FALSE(camera.useProjectionMatrix);

    // Orthographic: the size is the view, whatever the field of view; a name in the wrong case
    // keeps the camera's aspect mode.
    vv->perspective.setValue(false);
    vv->size.setValue(Point2d<float>(2, 2));
    vv->fieldOfView.setValue(0.1f);
    vv->aspectMode.set("fit");
    camera.aspectMode = STRETCH;
    vv->getCamera(camera, nullptr);
    EXPECT_DOUBLE_EQ(camera.width, 2);
    EXPECT_DOUBLE_EQ(camera.height, 2);
    EXPECT_FALSE(camera.perspective);
    EXPECT_EQ(camera.aspectMode, STRETCH);

    vv->projectionMatrixEnabled.setValue(true);
    Matrix projection = ScaleMatrix(1, 2, 3);
    vv->projectionMatrix.setValue(projection);
    vv->getCamera(camera, nullptr);
    EXPECT_TRUE(camera.useProjectionMatrix);
    EXPECT_FALSE(camera.projectionMatrixMirrored);
    EXPECT_FLOAT_EQ(camera.customProjection.m[1][1], 2);
}

TEST(SnViewpointCamera, ViewVolumeFarDistanceZeroLetsTheBoxDecide)
{
    auto vv = MakeNode<SnViewVolume>();
    const BBox3<float> box(Point3<float>(-1, -1, -1), Point3<float>(1, 1, 1));
    GCamera camera = cameraAtDistance10();
    vv->getCamera(camera, box, 0, 0, nullptr);
    EXPECT_DOUBLE_EQ(camera.zFar, 100);  // the default is used unchanged
    EXPECT_NEAR(camera.zNear, 0.1, 1e-7);

    vv->farDistance.setValue(0);
    vv->nearDistance.setValue(0);
    camera = cameraAtDistance10();
    vv->getCamera(camera, box, 0, 0, nullptr);
    EXPECT_NEAR(camera.zFar, 12, 1e-5);  // extent 2 plus the distance 10
    EXPECT_NEAR(camera.zNear, GCamera::znearFactor * 12, 1e-7);

    // An empty box measures by the view's width and its centre stays finite.
    camera = cameraAtDistance10();
    vv->getCamera(camera, BBox3<float>(), 0, 0, nullptr);
    EXPECT_TRUE(std::isfinite(camera.zFar));
    EXPECT_GT(camera.zFar, 0);

    camera = cameraAtDistance10();
    vv->getCamera(camera, box, 0, 30, nullptr);
    EXPECT_DOUBLE_EQ(camera.zFar, 30);
    EXPECT_FALSE(camera.autoZRange);
}
