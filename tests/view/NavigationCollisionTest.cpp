// Navigation against the world through the offscreen player: walking into a wall stops at the
// avatar's collision distance, a step below the step height is climbed and a higher one stops
// the avatar, stepping off a ledge falls with gravity, FLY is lifted but never lowered, and
// Collision nodes that do not collide (or collide through a proxy) are respected. Also the
// player's straight-move test and the slide response by approach angle.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NavigationScenery.h"
#include "base/GName.h"
#include "nodes/grouping/SnCollision.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"

namespace {

// A wall whose front face is z = 0.
const char* const kWall = "Transform { translation 0 2 -0.1 children Shape { geometry Box "
                          "{ size 10 4 0.2 } } }\n";

class NavigationCollision : public ManualClockPlayerTest {
protected:
    // Loads a world in a navigation mode with the eye at `eye` looking along -z; smoothing off
    // so each frame applies its input whole.
    void LoadWorld(const std::string& body, const char* type = "WALK", const char* eye = "0 1.6 5",
                   const char* header = "#VRML V2.0 utf8\n")
    {
        const std::string world = std::string(header) + "NavigationInfo { type \"" + type +
            "\" }\nViewpoint { position " + eye + " }\n" + body;
        Load(world.c_str());
        Frame();
        nav = player->navigation;
        camera = player->viewCamera;
        ASSERT_NE(nullptr, nav);
        nav->smoothing = false;
        slot = nav->AddInput();
        Frame();
    }
    // One tick and one frame, as the application runs them: the tick's timer ends the timed
    // turns that hold the avatar above the ground while they run.
    void Frame()
    {
        clock.now += kFrame;
        player->OnIdle();
        player->DrawScene(rect, 0);
    }
    // Walks along -z (forward) at `speed` for `seconds`.
    void Walk(float speed, double seconds)
    {
        nav->setXYZSpeed(0, 0, speed, slot);
        for (long i = std::lround(seconds / kFrame); i > 0; --i)
            Frame();
        nav->setXYZSpeed(0, 0, 0, slot);
        Frame();
    }

    CNavigation* nav = nullptr;
    GCamera* camera = nullptr;
    int slot = 0;
};

TEST_F(NavigationCollision, WalkingIntoAWallStopsAtTheCollisionDistance)
{
    LoadWorld(std::string(kFloor) + kWall);
    Walk(2, 4);  // 8 units: far enough to pass the wall
    EXPECT_NEAR(0.25, camera->position.z, 0.03);
    EXPECT_NEAR(0, camera->position.x, 1e-3);  // head-on: no slide
    EXPECT_NEAR(1.6, camera->position.y, 1e-3);
}

TEST_F(NavigationCollision, StepsBelowTheStepHeightAreClimbedHigherOnesStop)
{
    const struct {
        float height;
        float eyeY, eyeZ;  // where the walk ends
    } cases[] = {
        {0.5f, 2.1f, -2.0f},   // climbed: the eye is 1.6 above the step
        {1.0f, 1.6f, -0.75f},  // stops 0.25 in front of the step at z = -1
    };
    for (const auto& c : cases) {
        LoadWorld(std::string(kFloor) + "Transform { translation 0 " +
                  std::to_string(c.height / 2) + " -3 children Shape { geometry Box { size 4 " +
                  std::to_string(c.height) + " 4 } } }\n");
        Walk(1, 7);  // from z = 5 to z = -2
        EXPECT_NEAR(c.eyeY, camera->position.y, 0.02) << c.height;
        EXPECT_NEAR(c.eyeZ, camera->position.z, 0.05) << c.height;
    }
}

TEST_F(NavigationCollision, SteppingOffALedgeFallsWithGravityAndLands)
{
    // A platform with its top at y = 3 ending at z = 2.
    LoadWorld(std::string(kFloor) +
                  "Transform { translation 0 1.5 5 children Shape { geometry Box { size 4 3 6 "
                  "} } }\n",
              "WALK", "0 4.6 5");
    nav->setXYZSpeed(0, 0, 2, slot);
    int frames = 0;
    while (camera->position.y > 4.6f - 1e-4f && frames++ < 100)
        Frame();
    nav->setXYZSpeed(0, 0, 0, slot);
    ASSERT_LT(frames, 100);
    // The first frame off the edge descends frameTime² × 49.05.
    EXPECT_NEAR(4.6 - kFrame * kFrame * 49.05, camera->position.y, 1e-3);
    EXPECT_FALSE(player->groundContact.getValue());
    EXPECT_TRUE(nav->falling);
    float last = camera->position.y;
    Frame();
    EXPECT_NEAR(2 * kFrame * kFrame * 49.05, last - camera->position.y, 1e-3);  // faster
    for (int i = 0; i < 40 && nav->falling; ++i)
        Frame();
    EXPECT_FALSE(nav->falling);
    EXPECT_TRUE(player->groundContact.getValue());
    EXPECT_NEAR(1.6, camera->position.y, 1e-3);
}

TEST_F(NavigationCollision, FlyIsLiftedAboveTheGroundButNeverLowered)
{
    LoadWorld(kFloor, "FLY", "0 1 5");
    Walk(1, 0.2);
    EXPECT_NEAR(1.6, camera->position.y, 1e-3);  // lifted to the avatar height
    LoadWorld(kFloor, "FLY", "0 4 5");
    Walk(1, 0.5);
    EXPECT_NEAR(4, camera->position.y, 1e-3);  // no gravity
    EXPECT_LT(camera->position.z, 4.7);
}

TEST_F(NavigationCollision, CollisionNodesThatDoNotCollideAreWalkedThroughAProxyIsNot)
{
    const std::string proxy = "Collision { proxy " + std::string(kWall) + " }\n";
    const struct {
        std::string body;
        const char* header;
        bool passes;
    } cases[] = {
        {"Collision { collide FALSE children " + std::string(kWall) + " }\n", "#VRML V2.0 utf8\n",
         true},
        {"Collision { enabled FALSE children " + std::string(kWall) + " }\n",
         "#X3D V3.0 utf8\nPROFILE Immersive\n", true},
        {"CollisionX3D { enabled FALSE children " + std::string(kWall) + " }\n",
         "#VRML V2.0 utf8\n", true},
        {"CollisionX3D { children " + std::string(kWall) + " }\n", "#VRML V2.0 utf8\n", false},
        {"Collision { children " + std::string(kWall) + " }\n", "#VRML V2.0 utf8\n", false},
        {proxy, "#VRML V2.0 utf8\n", false},  // an unseen wall
    };
    for (const auto& c : cases) {
        LoadWorld(std::string(kFloor) + c.body, "WALK", "0 1.6 5", c.header);
        Walk(2, 4);
        if (c.passes)
            EXPECT_LT(camera->position.z, -2) << c.body;
        else
            EXPECT_NEAR(0.25, camera->position.z, 0.03) << c.body;
    }
}

TEST_F(NavigationCollision, CollisionNodesSendCollideTimeAndTheX3dOneIsActive)
{
    LoadWorld(std::string(kFloor) + "DEF C CollisionX3D { children " + kWall +
              " }\nDEF T TimeSensor { }\nROUTE C.collideTime TO T.set_startTime\n"
              "ROUTE C.isActive TO T.set_enabled\n");
    auto* collision = dynamic_cast<SnCollisionX3D*>(player->getWorld()->getNode(GName("C")));
    ASSERT_NE(nullptr, collision);
    EXPECT_FALSE(collision->isActive.getValue());
    Walk(2, 4);
    EXPECT_GT(collision->collideTime.getValue(), 0);
    EXPECT_TRUE(collision->isActive.getValue());

    // The VRML97 node sends collideTime alone.
    LoadWorld(std::string(kFloor) + "DEF C Collision { children " + kWall +
              " }\nDEF T TimeSensor { }\nROUTE C.collideTime TO T.set_startTime\n");
    auto* vrml = dynamic_cast<SnCollision*>(player->getWorld()->getNode(GName("C")));
    ASSERT_NE(nullptr, vrml);
    Walk(2, 4);
    EXPECT_GT(vrml->collideTime.getValue(), 0);
}

TEST_F(NavigationCollision, TheStraightMoveTestStopsAtTheCollisionDistance)
{
    LoadWorld(std::string(kFloor) + kWall, "NONE");
    Point3<float> stop, normal;
    // Ends 0.1 in front of the wall: stops 0.25 in front of it, the normal facing the viewer.
    ASSERT_TRUE(player->CollisionDetect({0, 1.6f, 5}, {0, 1.6f, 0.1f}, stop, normal));
    EXPECT_NEAR(0.25, stop.z, 1e-4);
    EXPECT_NEAR(1, normal.z, 1e-5);
    // Starts 0.1 in front: the stop point lies 0.15 behind the start.
    ASSERT_TRUE(player->CollisionDetect({0, 1.6f, 0.1f}, {0, 1.6f, -1}, stop, normal));
    EXPECT_NEAR(0.25, stop.z, 1e-4);
    // Away from the wall and a move of length 0 collide with nothing.
    EXPECT_FALSE(player->CollisionDetect({0, 1.6f, 1}, {0, 1.6f, 3}, stop, normal));
    EXPECT_FALSE(player->CollisionDetect({0, 1.6f, 1}, {0, 1.6f, 1}, stop, normal));
    // A collision distance of 0 switches the test off.
    player->collisionDistance = 0;
    EXPECT_FALSE(player->CollisionDetect({0, 1.6f, 5}, {0, 1.6f, -1}, stop, normal));
    player->collisionDistance = 0.25f;
    // Setting the viewpoint by value with the collision flag stops in front of the wall.
    player->setViewpointByValue({0, 1.6f, -3}, Rotation(), 2 | 8);
    EXPECT_NEAR(0.25, player->viewCamera->position.z, 1e-4);
}

TEST_F(NavigationCollision, TheSlideResponseFollowsTheApproachAngle)
{
    LoadWorld(kFloor, "NONE");
    const Point3<float> wallNormal(0, 0, 1);
    const struct {
        double degrees;  // between the penetration and the wall's inward normal
        float gain;      // part of the along-wall component kept
    } cases[] = {{0, 0}, {20, 0}, {60, 0.5f}, {90, 1}};
    for (const auto& c : cases) {
        const double a = c.degrees * M_PI / 180;
        const Point3<float> p(float(std::sin(a)), 0, float(-std::cos(a)));
        // With the old position at camera + p no push back is added.
        Point3<float> response;
        nav->CalculateColisionResponse(p, wallNormal, camera->position + p, response);
        EXPECT_NEAR(c.gain * std::sin(a), response.x, 1e-4) << c.degrees;
        EXPECT_NEAR(0, response.z, 1e-4) << c.degrees;
    }
}

}  // namespace
