// The camera: its defaults, projection and aspect fitting, fitting to boxes, rays, depth ranges,
// degenerate set-ups, and the motions navigation applies to it.

#include <gtest/gtest.h>

#include <cmath>

#include "render/GCamera.h"

namespace {

constexpr double kPi = M_PI;

void expectNear(const Point3<float>& a, const Point3<float>& b, double tolerance = 1e-4)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// True only if no element is NaN or infinite, so one bad element in the matrix is enough to fail a
// check.
bool finite(const Matrix& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// A camera at (0, 0, 5) looking at the origin, up +Y.
GCamera cameraAt5()
{
    // The fields are written directly and OnChanged is not called, so tests that need the derived
    // matrices after further edits call it themselves.
    GCamera camera;
    camera.position = Point3<float>(0, 0, 5);
    camera.target = Point3<float>(0, 0, 0);
    camera.up = Point3<float>(0, 1, 0);
    return camera;
}

// Angle in radians between the view direction and the horizontal: 0 when looking level, pi/2 when
// looking straight up. It holds only while worldUp has unit length.
float elevation(const GCamera& c)
{
    return std::asin((c.target - c.position).Normalized().Dot(c.worldUp));
}

}  // namespace

TEST(GCamera, NewCameraLooksAtTheOriginFromTwoUnits)
{
    GCamera camera;
    expectNear(camera.position, Point3<float>(0, 0, 2));
    expectNear(camera.target, Point3<float>(0, 0, 0));
    // Half the view height is 1 at a target distance of 2, so the angle is 2 * atan(1/2), about
    // 0.927 radians or 53 degrees.
    EXPECT_NEAR(camera.GetFovY(), 2 * std::atan2(1.0, 2.0), 1e-9);
    EXPECT_DOUBLE_EQ(camera.zFar, 8);
    EXPECT_NEAR(camera.zNear, 8 * GCamera::znearFactor, 1e-9);
    EXPECT_TRUE(camera.perspective);
    // Setting the defaults does not count as a change.
    EXPECT_EQ(camera.changeCount, 0);
    Point3<float> ndc;
    // The target lies on the view axis and so projects to the middle of the window, at a depth
    // strictly between the near and far ends.
    camera.Project(Point3<float>(0, 0, 0), ndc);
    EXPECT_NEAR(ndc.x, 0, 1e-6);
    EXPECT_NEAR(ndc.y, 0, 1e-6);
    EXPECT_GT(ndc.z, 0);
    EXPECT_LT(ndc.z, 1);
}

TEST(GCamera, AspectModesAtAspectTwo)
{
    struct Case {
        GAspectMode mode;
        double width, height;
    };
    // The view starts as 2 by 2. FITX keeps the width and halves the height, FITY keeps the height
    // and doubles the width, and STRETCH ignores the aspect. FIT agrees with FITY at this aspect,
    // and the value 9, which names no mode, is treated like FIT.
    for (const Case& c : {Case {FIT, 4, 2}, Case {FITX, 2, 1}, Case {FITY, 4, 2},
                          Case {STRETCH, 2, 2}, Case {GAspectMode(9), 4, 2}}) {
        GCamera camera;
        camera.aspect = 2;
        camera.aspectMode = c.mode;
        camera.UpdateViewProjectionMatrix();
        EXPECT_DOUBLE_EQ(camera.effectiveWidth, c.width) << "mode " << c.mode;
        EXPECT_DOUBLE_EQ(camera.effectiveHeight, c.height) << "mode " << c.mode;
    }
}

TEST(GCamera, FittingToABoxByViewMode)
{
    const Point3<float> lo(-1, -1, -1), hi(1, 1, 1);
    // Half the field of view is pi/8 = 0.3927; its arctangent is 0.3742, and 1.2 / 0.3742 gives
    // the distance.
    const float d = float(1.2 / std::atan(kPi / 8));  // about 3.2069
    struct Case {
        ViewMode view;
        Point3<float> eye, up;
    };
    // TOP and BOTTOM look along the Y axis, so their up vector has to lie on Z: an up parallel to
    // the view direction leaves no sideways axis. ISO puts d on each axis, so its eye is d times
    // the square root of 3 from the centre, about 5.55.
    for (const Case& c : {Case {FRONT, {0, 0, d}, {0, 1, 0}}, Case {BACK, {0, 0, -d}, {0, 1, 0}},
                          Case {LEFT, {-d, 0, 0}, {0, 1, 0}}, Case {RIGHT, {d, 0, 0}, {0, 1, 0}},
                          Case {TOP, {0, d, 0}, {0, 0, -1}}, Case {BOTTOM, {0, -d, 0}, {0, 0, 1}},
                          Case {ISO, {d, d, d}, {0, 1, 0}}}) {
        GCamera camera;
        camera.SetByVolume(lo, hi, kPi / 4, 1.2, c.view, FIT);
        expectNear(camera.position, c.eye);
        expectNear(camera.up, c.up);
        EXPECT_NEAR(camera.zFar, 12, 1e-5);
        EXPECT_TRUE(camera.useCenter);
        EXPECT_TRUE(camera.autoZRange);
    }
    EXPECT_NEAR(d, 3.2069, 1e-4);

    // CURRENT keeps the eye on its line through the box centre.
    GCamera camera;
    // The eye starts 5 units from the box centre in direction (0.6, 0, 0.8). Only the distance
    // changes, from 5 to d.
    camera.position = Point3<float>(3, 0, 4);
    camera.SetByVolume(lo, hi, kPi / 4, 1.2, CURRENT, FIT);
    expectNear(camera.position, Point3<float>(0.6f * d, 0, 0.8f * d));
}

TEST(GCamera, RayThroughTheCentreSpansTheDepthRange)
{
    GCamera camera = cameraAt5();
    camera.zNear = 0.5;
    camera.zFar = 20;
    // The depth fields are plain members, so this call has to follow before the ray is computed
    // from them.
    camera.OnChanged();
    Point3<float> start, end;
    // Window position (0.5, 0.5) is the centre, and depths 0 and 1 are the near and far planes.
    // From the eye at z = 5 they lie at 5 - 0.5 = 4.5 and 5 - 20 = -15. The far end gets a wider
    // tolerance because float depth is coarser there.
    camera.ComputeWorldRay(0.5f, 0.5f, start, end, 0, 1);
    expectNear(start, Point3<float>(0, 0, 4.5f), 1e-3);
    expectNear(end, Point3<float>(0, 0, -15), 1e-2);
}

TEST(GCamera, DepthRangeFocalDistanceAndNearFactor)
{
    const BBox3<float> box(Point3<float>(-2, -2, -2), Point3<float>(2, 2, 2));
    GCamera inside;
    inside.position = Point3<float>(0, 0, 1);
    const double zNear = inside.zNear;
    // With the eye inside the box only the far distance is fitted; the near distance keeps its
    // earlier value.
    EXPECT_EQ(inside.SetZRange(box), 0);
    EXPECT_DOUBLE_EQ(inside.zFar, 6);
    EXPECT_DOUBLE_EQ(inside.zNear, zNear);
    GCamera outside = cameraAt5();
    EXPECT_EQ(outside.SetZRange(box), 0);
    EXPECT_DOUBLE_EQ(outside.zFar, 12);
    // A box without any extent gives no depth range and is refused with -1.
    EXPECT_EQ(outside.SetZRange(BBox3<float>(Point3<float>(0, 0, 0), Point3<float>(0, 0, 0))), -1);

    GCamera camera = cameraAt5();
    const double fov = camera.GetFovY();
    // The target moves from 5 to 20 units away while the field of view stays as it was.
    camera.SetFocalDistance(20);
    EXPECT_NEAR(camera.GetTargetDistance(), 20, 1e-4);
    EXPECT_NEAR(camera.GetFovY(), fov, 1e-6);

    // The factor is static and so shared by all cameras. It is put back at the end because other
    // tests, such as the one for a new camera, read it.
    const float saved = GCamera::znearFactor;
    EXPECT_FLOAT_EQ(GCamera::SetZNearFactor(16), 0.001f);
    EXPECT_FLOAT_EQ(GCamera::SetZNearFactor(24), 0.0001f);
    EXPECT_FLOAT_EQ(GCamera::SetZNearFactor(32), 0.00001f);
    GCamera::znearFactor = saved;
}

TEST(GCamera, ViewInfoCameraRoundTripTurnsHalfAboutTheViewAxis)
{
    GCamera camera = cameraAt5();
    GViewInfo info;
    info.Update(camera);
    Point3<float> cam, back;
    info.World2Cam(Point3<float>(1, 2, 0), cam);
    info.Cam2World(cam, back);
    // The two conversions are not inverses of each other: x and y come back negated and z is kept,
    // which is a half turn about this camera's Z view axis. Code that chains them has to allow for
    // that.
    expectNear(back, Point3<float>(-1, -2, 0));
}

TEST(GCamera, CollapsedSetUpsStayFinite)
{
    GCamera sameEyeAndTarget;
    // With eye and target in one place the view direction has zero length, and normalizing it
    // unguarded would spread NaN through the matrix.
    sameEyeAndTarget.SetByPoints(Point3<float>(1, 1, 1), Point3<float>(1, 1, 1),
                                 Point3<float>(0, 1, 0), kPi / 4, FIT);
    EXPECT_TRUE(std::isfinite(sameEyeAndTarget.width));
    EXPECT_TRUE(finite(sameEyeAndTarget.World2p()));

    GCamera noUp = cameraAt5();
    noUp.up = Point3<float>(0, 0, 0);
    // The matrix is checked before CheckUpVector repairs the up vector, so the zero vector really
    // reaches the matrix computation.
    noUp.OnChanged();
    EXPECT_TRUE(finite(noUp.World2p()));
    noUp.CheckUpVector();
    expectNear(noUp.up, Point3<float>(0, 1, 0));

    GCamera flat;
    // A view without width or height would make a projection that divides by them infinite.
    flat.width = flat.height = 0;
    flat.OnChanged();
    EXPECT_TRUE(finite(flat.World2p()));
}

TEST(GCameraMotions, OrbitsPansAndDollies)
{
    GCamera orbitX = cameraAt5();
    // A quarter turn carries the eye from +Z to +X, still 5 units from the target.
    orbitX.OrbitX(kPi / 2, 1);
    expectNear(orbitX.position, Point3<float>(5, 0, 0));
    expectNear(orbitX.target, Point3<float>(0, 0, 0));

    GCamera orbitY = cameraAt5();
    // An eighth of a turn takes the eye below the target, to 5 * cos(45 degrees) = 3.5355 on both
    // axes. The up vector turns along, so it stays perpendicular to the view direction.
    orbitY.OrbitY(kPi / 4, 1);
    expectNear(orbitY.position, Point3<float>(0, -3.5355f, 3.5355f));
    expectNear(orbitY.up, Point3<float>(0, 0.7071f, 0.7071f));

    GCamera pan = cameraAt5(), panY = cameraAt5();
    // With no sideways angle the general pan must match the purely vertical one.
    pan.Pan(0, 0.3, 1);
    panY.PanY(0.3, 1);
    expectNear(pan.target, panY.target);
    expectNear(pan.up, panY.up);

    // Toward a point 3 units away by 10: the eye stops on the point.
    GCamera dolly = cameraAt5();
    const Point3<float> p(0, 0, 2);
    dolly.DollyR(-10, p);
    expectNear(dolly.position, p);

    // Looking straight down, the horizontal forward direction is nothing.
    GCamera down;
    down.position = Point3<float>(0, 5, 0);
    down.target = Point3<float>(0, 0, 0);
    down.up = Point3<float>(0, 0, -1);
    down.DollyZ(1, 1);
    expectNear(down.position, Point3<float>(0, 5, 0));
}

TEST(GCameraMotions, PanMaxSaturatesAtTheLimit)
{
    GCamera camera = cameraAt5();
    float last = elevation(camera);
    // The 200 steps add up to 20 radians, more than three full turns if nothing held them. The
    // elevation must never fall, which would show the view tipping over the pole, and never pass
    // the limit beyond rounding.
    for (int i = 0; i < 200; ++i) {
        camera.PanMax(0, 0.1, 1);
        const float now = elevation(camera);
        EXPECT_GE(now, last - 1e-6f);
        EXPECT_LE(now, GCamera::panMax + 1e-5f);
        last = now;
    }
    EXPECT_NEAR(last, GCamera::panMax, 1e-3);

    // With the camera's own up, a pitch beyond the limit is refused whole.
    GCamera own = cameraAt5();
    own.PanMax(0, 1.0, 0);
    expectNear(own.target, Point3<float>(0, 0, 0));
}

TEST(GCameraMotions, NoOpsZoomAndTargetDistance)
{
    GCamera camera = cameraAt5();
    const int changes = camera.changeCount;
    // Factor 1 changes nothing and factor 0 is ignored, so the view cannot collapse to zero size.
    // The unchanged count shows that neither these calls nor an orbit by zero angles reports a
    // change.
    camera.Zoom(1);
    camera.Zoom(0);
    camera.OrbitCenter(0, 0, 0, Point3<float>(1, 1, 1), 1, false);
    EXPECT_EQ(camera.changeCount, changes);
    EXPECT_DOUBLE_EQ(camera.width, 2);
    // The factor multiplies the view size, so 2 widens the view from 2 to 4 units and things look
    // smaller.
    camera.Zoom(2);
    EXPECT_DOUBLE_EQ(camera.width, 4);
    EXPECT_DOUBLE_EQ(camera.height, 4);

    GCamera empty = cameraAt5();
    // An empty box offers no distance to use; the target then lands 2 units in front of the eye,
    // at 5 - 2 = 3.
    empty.SetTargetDistance(BBox3<float>());
    expectNear(empty.target, Point3<float>(0, 0, 3));
    GCamera inside = cameraAt5();
    // The eye sits exactly on the centre of this box, so the distance to the centre would be zero.
    // The target is put 0.4 units ahead instead, which keeps a usable view direction.
    inside.SetTargetDistance(BBox3<float>(Point3<float>(-1, -1, 4), Point3<float>(1, 1, 6)));
    expectNear(inside.target, Point3<float>(0, 0, 4.6f));
}
