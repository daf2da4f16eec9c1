// The ray-selection traversal: the primitives' exact ray tests, and picks through small scenes
// (the nearest hit, its path and the sensors of the innermost group that holds any).

#include <gtest/gtest.h>

#include <string>

#include "base/Ref.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/RayIntersect.h"
#include "input/SnTouchSensor.h"
#include "render/GCamera.h"
#include "support/ScenePick.h"
#include "support/WorldText.h"

TEST(RayIntersect, BoxSlabsSpheresAndCylinders)
{
    const Point3<float> lo(0, 0, 0), hi(1, 1, 1), along(0, 0, 1);
    float tNear = 0, tFar = 0;
    // A ray parallel to the face x = 0 counts as inside within 1e-10 of it.
    EXPECT_EQ(IntersectRayBox({-1e-11f, 0.5f, -1}, along, lo, hi, tNear, tFar, 0, 10), 1);
    EXPECT_FLOAT_EQ(tNear, 1);
    EXPECT_FLOAT_EQ(tFar, 2);
    EXPECT_EQ(IntersectRayBox({-1e-9f, 0.5f, -1}, along, lo, hi, tNear, tFar, 0, 10), 0);
    EXPECT_EQ(IntersectRayBox({0.5f, 0.5f, -1}, along, lo, hi, tNear, tFar, 0, 0.5), 0);

    float t = 0;
    EXPECT_EQ(IntersectRaySphere({0, 0, -5}, along, {0, 0, 0}, 1, t), 1);
    EXPECT_FLOAT_EQ(t, 4);
    EXPECT_EQ(IntersectRaySphere({0, 0, 0.5f}, along, {0, 0, 0}, 1, t), 1);  // from inside
    EXPECT_FLOAT_EQ(t, 0.5f);                                                // the exit point
    EXPECT_EQ(IntersectRaySphere({0, 0, 5}, along, {0, 0, 0}, 1, t), 0);     // behind the start
    EXPECT_EQ(IntersectRaySphere({2, 0, -5}, along, {0, 0, 0}, 1, t), 0);

    float tIn = 0, tOut = 0;
    const Point3<float> yAxis(0, 1, 0);
    EXPECT_TRUE(IntersectRayCylinder({0.5f, 0, 0}, yAxis, {0, 0, 0}, yAxis, 1, tIn, tOut));
    EXPECT_FLOAT_EQ(tIn, -3.4028235e38f);
    EXPECT_FLOAT_EQ(tOut, 3.4028235e38f);
    EXPECT_FALSE(IntersectRayCylinder({2, 0, 0}, yAxis, {0, 0, 0}, yAxis, 1, tIn, tOut));
    EXPECT_TRUE(IntersectRayCylinder({0, 0, -5}, along, {0, 0, 0}, yAxis, 1, tIn, tOut));
    EXPECT_FLOAT_EQ(tIn, 4);
    EXPECT_FLOAT_EQ(tOut, 6);
}

namespace {

const char* kScene = R"(#VRML V2.0 utf8
DEF Outer Group { children [
  DEF OuterTouch TouchSensor { }
  DEF Far Transform { translation 0 0 -4 children Shape { geometry Box { } } }
  DEF Inner Transform { translation 0 0 2 scale 2 2 2 children [
    DEF InnerTouch TouchSensor { }
    DEF InnerDrag PlaneSensor { }
    DEF Off TouchSensor { enabled FALSE }
    Shape { geometry Sphere { radius 0.5 } }
  ] }
  DEF Side Transform { translation 5 0 0 children Shape { geometry Box { } } }
] }
)";

}  // namespace

TEST(RaySelect, TheNearestHitWithItsPathAndInnermostSensors)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(kScene), 0) << w.reporter.all();

    // Down the z axis: the scaled sphere (front at z = 3) comes before the far box.
    ScenePick pick(w.scene, {0, 0, 10}, {0, 0, -10});
    GHitInfo* hit = pick.t.GetHit();
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->distance, 7, 1e-3);
    EXPECT_NEAR(hit->worldPoint.z, 3, 1e-3);
    EXPECT_NEAR(hit->localPoint.z, 0.5, 1e-3);
    EXPECT_EQ(pick.sensors(), "InnerDrag InnerTouch");  // the outer sensor is hidden
    ASSERT_GE(hit->path.getLength(), 3);
    bool throughInner = false;
    for (int i = 0; i < hit->path.getLength(); i++)
        throughInner |= hit->path[i]->node.get() == w.def("Inner");
    EXPECT_TRUE(throughInner);

    // The sensor's frame is the inner transform's: scale 2 about z = 2.
    MatrixAndInverse frame;
    ASSERT_EQ(hit->GetSensorMatrix(w.def("InnerTouch"), frame), 1);
    const Point3<float> local = frame.inverse * hit->worldPoint;
    EXPECT_NEAR(local.z, 0.5, 1e-3);
    Ref<SnTouchSensor> stray(new SnTouchSensor);  // held by no node on the path
    EXPECT_EQ(hit->GetSensorMatrix(stray.get(), frame), 0);

    // Beside the sphere only the outer group's sensor applies.
    ScenePick side(w.scene, {5, 0, 10}, {5, 0, -10});
    ASSERT_NE(side.t.GetHit(), nullptr);
    EXPECT_NEAR(side.t.GetHit()->worldPoint.z, 1, 1e-3);
    EXPECT_EQ(side.sensors(), "OuterTouch");

    // A plain ray query lists no sensors.
    ScenePick plain(w.scene, {0, 0, 10}, {0, 0, -10}, GRaySelectTraversal::PICK_RAY);
    ASSERT_NE(plain.t.GetHit(), nullptr);
    EXPECT_EQ(plain.sensors(), "");

    // Nothing there.
    ScenePick miss(w.scene, {20, 0, 10}, {20, 0, -10});
    EXPECT_EQ(miss.t.GetHit(), nullptr);
}

TEST(RaySelect, ExtrusionElevationGridAndPolygonAreHitOnTheirSurface)
{
    // Each geometry faces +z with its surface at z = 0.5 under its Transform.
    const char* geometries[] = {
        "Extrusion { spine [ 0 0 -0.5, 0 0 0.5 ] crossSection [ 1 1, 1 -1, -1 -1, -1 1, 1 1 ] }",
        "ElevationGrid { xDimension 3 zDimension 3 xSpacing 1 zSpacing 1"
        " height [ 0 0 0 0 0 0 0 0 0 ] }",
        "Polygon { coord Coordinate { point [ -1 -1 0.5, 1 -1 0.5, 1 1 0.5, -1 1 0.5 ] }"
        " coordIndex [ 0 1 2 3 ] }",
    };
    const char* frames[] = {"", "rotation 1 0 0 1.5708 translation -1 1 0.5", ""};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(geometries[i]);
        worldtext::World w;
        const std::string world = std::string("#VRML V2.0 utf8\nTransform { ") + frames[i] +
            " children Shape { geometry " + geometries[i] + " } }\n";
        ASSERT_EQ(w.readText(world.c_str()), 0) << w.reporter.all();
        ScenePick pick(w.scene, {0.25f, 0.25f, 10}, {0.25f, 0.25f, -10},
                       GRaySelectTraversal::PICK_RAY);
        ASSERT_NE(pick.t.GetHit(), nullptr);
        EXPECT_NEAR(pick.t.GetHit()->worldPoint.z, 0.5, 1e-3);
        ScenePick miss(w.scene, {3, 3, 10}, {3, 3, -10}, GRaySelectTraversal::PICK_RAY);
        EXPECT_EQ(miss.t.GetHit(), nullptr);
    }
}

TEST(RaySelect, DeclaredBoxesCullAndCollisionNodesRuleGroundDetection)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(R"(#VRML V2.0 utf8
DEF Boxed Group { bboxCenter 0 10 0 bboxSize 1 1 1 children Shape { geometry Box { } } }
DEF Off Collision { collide FALSE children Transform { translation 3 0 0 children Shape { geometry Box { } } } }
DEF Proxied Collision {
  proxy Transform { translation 6 5 0 children Shape { geometry Box { } } }
  children Transform { translation 6 0 0 children Shape { geometry Box { } } }
}
)"),
              0)
        << w.reporter.all();
    const struct {
        float x, y;
        GRaySelectTraversal::Mode mode;
        bool hit;
    } cases[] = {
        {0, 0, GRaySelectTraversal::PICK_SENSORS, false},  // the declared box lies elsewhere
        {0, 0, GRaySelectTraversal::PICK_UNCULLED, true},  // no culling by declared boxes
        {3, 0, GRaySelectTraversal::PICK_SENSORS, true},   // collide FALSE: still pickable
        {3, 0, GRaySelectTraversal::PICK_GROUND, false},   // but no ground
        {6, 0, GRaySelectTraversal::PICK_SENSORS, true},   // the children are picked
        {6, 0, GRaySelectTraversal::PICK_GROUND, false},   // ground is the proxy only
        {6, 5, GRaySelectTraversal::PICK_GROUND, true},
        {6, 5, GRaySelectTraversal::PICK_SENSORS, false},
    };
    for (const auto& c : cases) {
        ScenePick pick(w.scene, {c.x, c.y, 10}, {c.x, c.y, -10}, c.mode);
        EXPECT_EQ(pick.t.GetHit() != nullptr, c.hit) << c.x << " " << c.y << " mode " << c.mode;
    }
}

TEST(RaySelect, EqualDistancesKeepTheFirstUnlessTheLastWins)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(R"(#VRML V2.0 utf8
DEF First Shape { geometry Box { } }
DEF Second Shape { geometry Box { } }
)"),
              0)
        << w.reporter.all();
    for (bool lastWins : {false, true}) {
        GRaySelectTraversal t;
        t.precision = 2;
        t.recordPath = true;
        t.lastHitWins = lastWins;
        t.ray.Set({0, 0, 10}, {0, 0, -10});
        t.eye = t.ray.origin;
        t.InitializeAttributes();
        w.scene->Traverse(t);
        GHitInfo* hit = t.GetHit();
        ASSERT_NE(hit, nullptr);
        const SnNode* shape = nullptr;
        for (int i = 0; i < hit->path.getLength(); i++)
            if (hit->path[i]->node.get() == w.def("First") ||
                hit->path[i]->node.get() == w.def("Second"))
                shape = hit->path[i]->node.get();
        EXPECT_EQ(shape, w.def(lastWins ? "Second" : "First"));
    }
}
