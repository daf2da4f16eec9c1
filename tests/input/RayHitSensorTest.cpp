// The RayHitSensor node and the collision record through an offscreen player: a sensor casts its
// ray at its own children once per change of ray or enabled and sends the nearest hit; its
// children are neither drawn nor picked. computeCollision answers whether a geometry node,
// placed by a matrix, touches the shapes under another node or the world.

#include <gtest/gtest.h>

#include <string>

#include "EventLog.h"
#include "input/SnCollisionInfo.h"
#include "input/SnRayHitInfo.h"
#include "input/SnRayHitSensor.h"
#include "player/SnScene.h"
#include "support/NodeTableCheck.h"
#include "support/OffscreenPlayer.h"

namespace {

using RayHitTables = nodetable::FactoriesTest;

TEST_F(RayHitTables, TheSensorIsMadeByNameAndTheRecordsHaveNoName)
{
    using namespace nodetable;
    check(SnDB::OrvaneNodeFactory,
          {"RayHitSensor",
           &SnRayHitSensor::info,
           {{"enabled", "SFBool", E, 0, "TRUE"},
            {"ray", "MFVec3f", E, 0, "[]"},
            {"children", "MFNode", E, 0, "[]"},
            {"hitNormal", "SFVec3f", O, 0, "0 0 0"},
            {"hitPoint", "SFVec3f", O, 0, "0 0 0"},
            {"hitColor", "SFColor", E, 0, "0 0 0"},
            {"hitTexCoord", "SFVec2f", O, 0, "0 0"},
            {"hitMultiTexCoord", "MFVec3f", E, 0, "[]"},
            {"isActive", "SFBool", O, 0, "FALSE"},
            {"touchTime", "SFTime", O, 0, "0"},
            {"metadata", "SFNode", E, 0, "NULL"}}});
    check(SnDB::OrvaneNodeFactory,
          {nullptr,
           &SnCollisionInfo::info,
           {{"hitPath", "MFNode", E, 0, "[]"},
            {"hitNormal", "SFVec3f", E, 0, "0 0 0"},
            {"hitPoint", "SFVec3f", E, 0, "0 0 0"},
            {"hitTexCoord", "SFVec2f", E, 0, "0 0"},
            {"hitNormalLocal", "SFVec3f", E, 0, "0 0 0"},
            {"hitPointLocal", "SFVec3f", E, 0, "0 0 0"},
            {"hitMatrix", "SFMatrix", E, 0, "1 0 0 0\t0 1 0 0\t0 0 1 0\t0 0 0 1\t"},
            {"hitInfo", "MFInt32", E, 0, "[]"},
            {"metadata", "SFNode", E, 0, "NULL"}}});
    checkFactoryNames({{"RayHitSensor", false, true}, {"CollisionInfo", false, false}});
}

class RayHitSensorTest : public OffscreenPlayerTest {
protected:
    // A sensor whose child is a unit box (front face z = 1) in front of the default view.
    void LoadSensor()
    {
        Show("#VRML V2.0 utf8\n"
             "DEF S RayHitSensor { children [ NULL Shape { geometry Box { } } ] }\n");
        sensor = dynamic_cast<SnRayHitSensor*>(player->getWorld()->getNode(GName("S")));
        ASSERT_TRUE(sensor);
        log.watch(sensor, {"hitNormal", "hitPoint", "isActive"});
    }
    void Ray(std::initializer_list<Point3<float>> points)
    {
        {
            // Filled quietly, then one change: one cast.
            SnSilentAssignment quiet(sensor->ray);
            sensor->ray.makeRoom(int(points.size()), true);
            int i = 0;
            for (const Point3<float>& p : points)
                sensor->ray.set1(i++, p);
        }
        sensor->ray.OnChanged();
    }
    SnRayHitSensor* sensor = nullptr;
    EventLog log;
};

TEST_F(RayHitSensorTest, EachChangeOfTheRayCastsOnceAtTheChildren)
{
    LoadSensor();
    // One point is no ray; a third point is ignored.
    Ray({{0.5f, 0, 5}});
    EXPECT_EQ(log.take(), "");
    Ray({{0.5f, 0, 5}, {0.5f, 0, -5}, {9, 9, 9}});
    EXPECT_EQ(log.take(), "hitNormal=0 0 1 hitPoint=0.5 0 1 isActive=TRUE");
    EXPECT_EQ(sensor->touchTime.getValue(), player->getTime());
    EXPECT_EQ(sensor->hitMultiTexCoord.getNum(), 1);
    // A miss sends nothing and the sensor stays active.
    Ray({{3, 0, 5}, {3, 0, -5}});
    EXPECT_EQ(log.take(), "");
    EXPECT_TRUE(sensor->isActive.getValue());
    // The ray ends short of the box: a miss too.
    Ray({{0, 0, 5}, {0, 0, 2}});
    EXPECT_EQ(log.take(), "");
}

// The coordinates of every texture set go out once per hit, whole, between the single texture
// coordinate and the point.
TEST_F(RayHitSensorTest, EachHitSendsItsTextureSetsOnce)
{
    LoadSensor();
    log.take();
    log.watch(sensor, {"hitTexCoord", "hitMultiTexCoord"});
    Ray({{0.5f, 0, 5}, {0.5f, 0, -5}});
    EXPECT_EQ(log.take(),
              "hitNormal=0 0 1 hitTexCoord=0.75 0.5 hitMultiTexCoord=0.75 0.5 0 hitPoint=0.5 0 1 "
              "isActive=TRUE");
}

TEST_F(RayHitSensorTest, EnabledCastsAgainOrSwitchesTheSensorOff)
{
    LoadSensor();
    Ray({{0, 0.25f, 5}, {0, 0.25f, -5}});
    log.take();
    sensor->enabled.setValue(true);  // the same value casts again
    EXPECT_EQ(log.take(), "hitNormal=0 0 1 hitPoint=0 0.25 1");
    sensor->enabled.setValue(false);
    EXPECT_EQ(log.take(), "isActive=FALSE");
    sensor->enabled.setValue(false);
    EXPECT_EQ(log.take(), "");
}

TEST_F(RayHitSensorTest, TheChildrenAreNeitherDrawnNorPicked)
{
    LoadSensor();
    Ray({{0, 0, 5}, {0, 0, -5}});
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (Rgba {0, 0, 0, 255}));
    EXPECT_FALSE(player->mouseSelect(0, 0));
    EXPECT_FALSE(player->computeRayHit(nullptr, 0, 0, 5, 0, 0, -5, 0));
}

class CollisionInfoTest : public OffscreenPlayerTest {
protected:
    // Two unit boxes: A at the origin (a node of its own, outside the world) and B in the world
    // at x = 3.
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        Show("#VRML V2.0 utf8\n"
             "DEF B Transform { translation 3 0 0 children Shape { geometry Box { } } }\n"
             "DEF G Group { children Shape { geometry DEF A Box { } } }\n");
        a = player->getWorld()->getNode(GName("A"));
        b = player->getWorld()->getNode(GName("B"));
        ASSERT_TRUE(a && b);
    }
    SnNode* a = nullptr;
    SnNode* b = nullptr;
};

TEST_F(CollisionInfoTest, AShapePlacedByAMatrixTouchesOrMissesTheOtherNode)
{
    const struct {
        const char* name;
        float x;  // where A is placed
        bool touches;
    } cases[] = {
        {"apart", 0, false},
        {"overlapping", 2, true},
        {"far beyond", 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix placeA = TranslationMatrix(Point3<float>(c.x, 0, 0));
        Ref<SnCollisionInfo> info = player->computeCollision(a, &placeA, b, nullptr, 0);
        ASSERT_EQ(c.touches, bool(info));
        if (!info)
            continue;
        EXPECT_EQ(Point3<float>(), info->hitPoint.getValue());
        EXPECT_NEAR(1, info->hitNormalLocal.getValue().Length(), 1e-5);
        EXPECT_EQ(info->hitNormal.getValue(), info->hitNormalLocal.getValue());
        // The touching triangle's centre lies on B's box, in world coordinates.
        const Point3<float> centre = info->hitPointLocal.getValue();
        EXPECT_GE(centre.x, 2 - 1e-4);
        EXPECT_LE(centre.x, 4 + 1e-4);
        ASSERT_EQ(4, info->hitInfo.getNum());
        EXPECT_GE(info->hitInfo[0], 0);
        EXPECT_EQ(-1, info->hitInfo[1]);
        EXPECT_EQ(-1, info->hitInfo[3]);
        EXPECT_GT(info->hitPath.getNum(), 0);
        EXPECT_EQ(Point2d<float>(), info->hitTexCoord.getValue());
    }
}

TEST_F(CollisionInfoTest, TheSecondMatrixPlacesTheSecondNodeAndTheWorldIncludesTheFirst)
{
    // Moved onto A by the second matrix.
    const Matrix placeB = TranslationMatrix(Point3<float>(-2.5f, 0, 0));
    EXPECT_TRUE(player->computeCollision(a, nullptr, b, &placeB, 0));
    EXPECT_FALSE(player->computeCollision(a, nullptr, b, nullptr, 0));
    // Against the whole world A meets its own shape.
    EXPECT_TRUE(player->computeCollision(a, nullptr, nullptr, nullptr, 0));
}

// Both records send their four hit numbers once per hit, whole: a route never hears them half
// filled.
TEST_F(CollisionInfoTest, EachRecordSendsItsHitNumbersOnceAndWhole)
{
    Ref<SnRayHitInfo> ray(new SnRayHitInfo);
    Ref<SnCollisionInfo> collision(new SnCollisionInfo);
    EventLog rayLog, collisionLog, pathLog;
    rayLog.watch(ray.get(), {"hitInfo"});
    collisionLog.watch(collision.get(), {"hitInfo"});
    pathLog.watch(ray.get(), {"hitPath"});
    pathLog.watch(collision.get(), {"hitPath"});
    ASSERT_EQ(1,
              ray->OnTrigger(player, Point3<float>(0.5f, 0.2f, 5), Point3<float>(0.5f, 0.2f, -5),
                             nullptr));
    const Matrix placeA = TranslationMatrix(Point3<float>(2, 0, 0));
    ASSERT_EQ(1, collision->OnTrigger(player, a, &placeA, b, nullptr, 0));

    GString numbers;
    ray->hitInfo.get(numbers);
    EXPECT_EQ(rayLog.take(), std::string("hitInfo=") + numbers.getString());
    EXPECT_EQ(ray->hitInfo.getNum(), 4);
    EXPECT_GE(ray->hitInfo[3], 0);
    collision->hitInfo.get(numbers);
    EXPECT_EQ(collisionLog.take(), std::string("hitInfo=") + numbers.getString());
    EXPECT_EQ(collision->hitInfo[3], -1);
    // Each path is sent once, whole, not once per element.
    const std::string paths = pathLog.take();
    size_t sends = 0;
    for (size_t at = paths.find("hitPath="); at != std::string::npos;
         at = paths.find("hitPath=", at + 1))
        ++sends;
    EXPECT_EQ(sends, 2u) << paths;
    EXPECT_GE(ray->hitPath.getNum(), 2);
}

TEST_F(CollisionInfoTest, AFirstNodeThatIsNoGeometryGivesNoRecord)
{
    const Matrix placeA = TranslationMatrix(Point3<float>(3, 0, 0));
    EXPECT_FALSE(
        player->computeCollision(player->getWorld()->getNode(GName("G")), &placeA, b, nullptr, 0));
    EXPECT_FALSE(player->computeCollision(nullptr, &placeA, b, nullptr, 0));
}

}  // namespace

class RayHitPathTest : public OffscreenPlayerTest { };

// A hit's path runs from the world's node down to the geometry that was hit.
TEST_F(RayHitPathTest, TheHitPathEndsAtTheGeometryNode)
{
    const char* geometries[] = {
        "Box { }",
        "Sphere { }",
        "IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 1 -1 0, 0 1 0 ] } "
        "coordIndex [ 0 1 2 ] }",
    };
    for (const char* geometry : geometries) {
        SCOPED_TRACE(geometry);
        Show((std::string("#VRML V2.0 utf8\nDEF T Transform { children DEF SH Shape { "
                          "geometry DEF G ") +
              geometry + " } }\n")
                 .c_str());
        SnScene* world = player->getWorld();
        Ref<SnRayHitInfo> info = player->computeRayHit(nullptr, 0, 0, 5, 0, 0, -5, 0);
        ASSERT_TRUE(info);
        const int n = info->hitPath.getNum();
        ASSERT_GE(n, 3);
        EXPECT_EQ(world->getNode(GName("G")), info->hitPath.get1(n - 1));
        EXPECT_EQ(world->getNode(GName("SH")), info->hitPath.get1(n - 2));
        EXPECT_EQ(world->getNode(GName("T")), info->hitPath.get1(n - 3));
    }
}

// A record sends what it is filled with, its coordinates of every texture set too: a route from
// it hears them between the single texture coordinate and the point.
TEST_F(RayHitPathTest, TheRecordSendsItsMultiTextureCoordinates)
{
    Show("#VRML V2.0 utf8\nShape { geometry Box { } }\n");
    Ref<SnRayHitInfo> info(new SnRayHitInfo);
    EventLog log;
    log.watch(info.get(), {"hitTexCoord", "hitMultiTexCoord", "hitPoint"});
    ASSERT_EQ(
        1, info->OnTrigger(player, Point3<float>(0.5f, 0, 5), Point3<float>(0.5f, 0, -5), nullptr));
    EXPECT_EQ(log.take(), "hitTexCoord=0.75 0.5 hitMultiTexCoord=0.75 0.5 0 hitPoint=0.5 0 1");
    EXPECT_FALSE(info->hitMultiTexCoord.isDefaultValue());
}
