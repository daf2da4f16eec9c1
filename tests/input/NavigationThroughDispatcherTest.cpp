// Navigation through the player's dispatcher on the offscreen device: a drag in EXAMINE orbits
// about the centre of rotation, a wheel notch dollies, an arrow key in WALK walks forward by
// speed × time, mode shortcuts switch modes, and events after the world was replaced are safe.

#include <gtest/gtest.h>

#include <cmath>

#include "input/CDefaultEventHandler.h"
#include "render/GCamera.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"

namespace {

class NavigationThroughDispatcher : public ManualClockPlayerTest {
protected:
    // Loads a box world in a navigation mode; smoothing off so that each frame applies its
    // input whole.
    void LoadIn(const char* type)
    {
        const std::string world = std::string("#VRML V2.0 utf8\nNavigationInfo { type \"") + type +
            "\" }\nViewpoint { position 0 0 10 }\nShape { geometry Box {} }\n";
        Load(world.c_str());
        Frame(0.02);
        nav = player->navigation;
        camera = player->viewCamera;
        nav->smoothing = false;
        Frame(0.02);
    }
    void Frame(double dt)
    {
        clock.now += dt;
        player->SetTheTime();
        player->DrawScene(rect, 0);
    }
    CEventDispatcher& d() { return player->dispatcher; }

    CNavigation* nav = nullptr;
    GCamera* camera = nullptr;
};

constexpr uint32_t kLeft = IEventHandler::kMouseFlagLeft;
constexpr int kLeftButton = IEventHandler::kButtonLeft;

TEST_F(NavigationThroughDispatcher, ADragInExamineOrbitsAboutTheCentre)
{
    LoadIn("EXAMINE");
    ASSERT_EQ(NAV_EXAMINE, nav->getEffectiveMode());
    const Point3<float> centre = nav->examineCenter;
    const float radius = (camera->position - centre).Length();
    const Point3<float> start = camera->position;

    EXPECT_EQ(0, d().OnButtonDown(kLeft, kLeftButton, {32, 32, 0}, false));
    EXPECT_EQ(0, d().OnMouseMove(kLeft, {38, 32, 0}));  // within the 10-pixel threshold
    EXPECT_FALSE(nav->active);
    EXPECT_EQ(1, d().OnMouseMove(kLeft, {44, 32, 0}));  // starts the drag, moves nothing yet
    EXPECT_TRUE(nav->active);
    EXPECT_EQ(1, d().OnMouseMove(kLeft, {54, 32, 0}));  // 10 pixels to the right
    Frame(0.02);

    // Orbited: same distance from the centre, turned by 0.05 × 10 × orbit speed radians.
    EXPECT_NEAR(radius, (camera->position - centre).Length(), 1e-3);
    const double angle =
        std::acos((start - centre).Normalized().Dot((camera->position - centre).Normalized()));
    EXPECT_NEAR(0.05 * 10 * nav->orbitSpeed, angle, 1e-3);
    EXPECT_LT(camera->position.x, 0);  // dragging right turns the world right: the eye goes left

    EXPECT_EQ(1, d().OnButtonUp(0, kLeftButton, {54, 32, 0}));
    EXPECT_FALSE(nav->active);
}

TEST_F(NavigationThroughDispatcher, AViewpointsCentreOfRotationIsTheFixedCentre)
{
    Load("#X3D V3.0 utf8\nPROFILE Immersive\nNavigationInfo { type \"EXAMINE\" }\n"
         "Viewpoint { position 0 0 10 centerOfRotation 2 0 0 }\nShape { geometry Box {} }\n");
    Frame(0.02);
    nav = player->navigation;
    camera = player->viewCamera;
    nav->smoothing = false;
    ASSERT_TRUE(nav->examineCenterFixed);
    const Point3<float> centre(2, 0, 0);
    EXPECT_NEAR(0, (nav->examineCenter - centre).Length(), 1e-6);
    const float radius = (camera->position - centre).Length();
    d().OnButtonDown(kLeft, kLeftButton, {32, 32, 0}, false);
    d().OnMouseMove(kLeft, {32, 44, 0});
    d().OnMouseMove(kLeft, {32, 60, 0});
    Frame(0.02);
    d().OnButtonUp(0, kLeftButton, {32, 60, 0});
    EXPECT_GT((camera->position - Point3<float>(0, 0, 10)).Length(), 0.1f);
    EXPECT_NEAR(radius, (camera->position - centre).Length(), 1e-3);
}

TEST_F(NavigationThroughDispatcher, AWheelNotchInExamineDollies)
{
    LoadIn("EXAMINE");
    const Point3<float> centre = nav->examineCenter;
    const float radius = (camera->position - centre).Length();
    EXPECT_EQ(1, d().OnMouseWheel(0, 120, {32, 32, 0}));
    Frame(0.02);
    // The radius changes by 0.011 × translation speed of itself per notch.
    EXPECT_NEAR(radius * 0.011 * nav->translationSpeed,
                std::fabs((camera->position - centre).Length() - radius), 1e-3);
}

TEST_F(NavigationThroughDispatcher, AnArrowKeyInWalkMovesForwardBySpeedTimesTime)
{
    LoadIn("WALK");
    ASSERT_EQ(NAV_WALK, nav->getEffectiveMode());
    const Point3<float> start = camera->position;
    EXPECT_EQ(1, d().OnKeyDown(0, CDefaultEventHandler::VK_UP));
    Frame(0.05);
    // Up arrow: pitch amount -0.3, forward speed 1.75 × 2.5 × 0.3 × translation speed.
    const double speed = 1.75 * 2.5 * 0.3 * nav->translationSpeed;
    EXPECT_NEAR(speed * 0.05, start.z - camera->position.z, 1e-3);
    EXPECT_NEAR(start.x, camera->position.x, 1e-4);
    EXPECT_EQ(0, d().OnKeyUp(0, CDefaultEventHandler::VK_UP));
    const Point3<float> stopped = camera->position;
    Frame(0.05);
    EXPECT_NEAR(0, (stopped - camera->position).Length(), 1e-5);
}

TEST_F(NavigationThroughDispatcher, KeyAmountsAndShortcuts)
{
    LoadIn("WALK");
    auto* handler = dynamic_cast<CDefaultEventHandler*>(d().GetHandlers().back().handler);
    ASSERT_NE(nullptr, handler);
    // Right arrow twice: 0.3 then 1.0; left afterwards: -0.3.
    d().OnKeyDown(0, CDefaultEventHandler::VK_RIGHT);
    EXPECT_FLOAT_EQ(0.3f, handler->amounts[0]);
    d().OnKeyDown(0, CDefaultEventHandler::VK_RIGHT);
    EXPECT_FLOAT_EQ(1.0f, handler->amounts[0]);
    d().OnKeyDown(0, CDefaultEventHandler::VK_LEFT);
    EXPECT_FLOAT_EQ(-0.3f, handler->amounts[0]);
    d().OnKeyUp(0, CDefaultEventHandler::VK_LEFT);

    const uint32_t controlShift = IEventHandler::kMouseFlagControl | IEventHandler::kMouseFlagShift;
    struct Case {
        int key;
        uint32_t flags;
        int answer;
        int mode;
    };
    const Case cases[] = {
        {'E', controlShift, 1, NAV_EXAMINE},
        {'F', controlShift, 1, NAV_FLY},
        {'E', IEventHandler::kMouseFlagControl, 0, NAV_FLY},  // control alone: nothing
        {'Q', controlShift, 1, NAV_GAME},
        {'W', controlShift, 1, NAV_WALK},
        {CDefaultEventHandler::VK_F2, 0, 1, NAV_FLY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, d().OnKeyDown(c.flags, c.key)) << c.key;
        EXPECT_EQ(c.mode, nav->getNavigationMode()) << c.key;
    }
    nav->setNavigationMode(NAV_LOOKAT, false);
    d().OnKeyDown(0, CDefaultEventHandler::VK_F2);
    EXPECT_EQ(NAV_WALK, nav->getNavigationMode());

    // With a Camera node bound, keys change nothing.
    nav->setCameraIsBound(true);
    EXPECT_EQ(0, d().OnKeyDown(0, CDefaultEventHandler::VK_UP));
    EXPECT_EQ(0, d().OnMouseWheel(0, 120, {1, 1, 0}));
    nav->setCameraIsBound(false);
}

TEST_F(NavigationThroughDispatcher, EventsAfterTheWorldWasReplacedAreSafe)
{
    LoadIn("EXAMINE");
    d().OnButtonDown(kLeft, kLeftButton, {10, 10, 0}, false);
    d().OnMouseMove(kLeft, {40, 10, 0});
    LoadIn("WALK");
    EXPECT_GE(d().OnMouseMove(kLeft, {50, 10, 0}), 0);
    EXPECT_GE(d().OnButtonUp(0, kLeftButton, {50, 10, 0}), 0);
    Frame(0.02);
    EXPECT_FALSE(nav->active);
}

}  // namespace
