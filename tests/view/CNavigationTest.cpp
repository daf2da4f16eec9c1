// The navigation controller on a player's view camera: modes by name with their messages and the
// navigationMode output, input slots, smoothing, the zoom limits, the fast modifier, the timed
// moves, and the input mapping of keys, wheel and drags per mode.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Ref.h"
#include "player/GPlayer.h"
#include "render/GCamera.h"
#include "support/HostWindowDouble.h"
#include "view/CDefaultNavigation.h"
#include "view/CNavigation.h"

namespace {

class NavigationClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return now; }
    double now = 100;
};

class NavigationTest : public testing::Test {
protected:
    NavigationTest() : player(new GPlayer)
    {
        player->SetHostWindow(&host);
        player->SetGlobalClock(&clock);
        player->SetTheTime();
        nav = player->navigation;
        camera = player->viewCamera;
        input = player->defaultNavigation;
    }
    ~NavigationTest() override
    {
        player->SetGlobalClock(nullptr);
        player->SetHostWindow(nullptr);
    }
    // One frame step at dt seconds after the last.
    void Step(double dt)
    {
        clock.now += dt;
        nav->FlushState(true);
    }

    HostWindowDouble host;
    NavigationClock clock;
    Ref<GPlayer> player;
    CNavigation* nav;
    GCamera* camera;
    CDefaultNavigation* input;
};

TEST_F(NavigationTest, ModesByNameWithTheirMessagesAndOutput)
{
    struct Case {
        const char* name;
        bool known;
        int mode;
        const char* reported;  // getNavigationModeString and the navigationMode output
        bool allowAny;
        const char* message;  // null: none sent
    };
    const Case cases[] = {
        {"EXAMINE", true, NAV_EXAMINE, "examine", true, "Navigation mode is now EXAMINE."},
        {"plane", true, NAV_WALK, "walk_classic", true, "Navigation mode is now WALK."},
        {"fly_restricted", true, NAV_FLY, "fly", false, "Navigation mode is now FLY."},
        {"any", true, NAV_WALK, "walk_classic", true, "Navigation mode is now WALK."},
        {"_restricted", false, NAV_WALK, "walk_classic", true, nullptr},
        {"bogus", false, NAV_WALK, "walk_classic", true, nullptr},
        {"NONE", true, NAV_NONE, "none", false, "Navigation mode is now NONE."},
        {"Walk_Restricted", true, NAV_WALK, "walk_classic", false, "Navigation mode is now WALK."},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        EXPECT_EQ(c.known, nav->setNavigationMode(c.name, true)) << c.name;
        EXPECT_EQ(c.mode, nav->getNavigationMode()) << c.name;
        EXPECT_STREQ(c.reported, nav->getNavigationModeString()) << c.name;
        EXPECT_STREQ(c.reported, player->navigationMode.getValue().getString()) << c.name;
        EXPECT_EQ(c.allowAny, nav->GetAllowAnyNavigation()) << c.name;
        if (c.message) {
            ASSERT_FALSE(host.messages.empty()) << c.name;
            EXPECT_EQ(c.message, host.messages.back()) << c.name;
        } else {
            EXPECT_TRUE(host.messages.empty()) << c.name;
        }
        nav->SetAllowAnyNavigation(true);
    }
    // The cursor word names the mode: examine's bit.
    nav->setNavigationMode("examine", false);
    EXPECT_EQ(0x40005u, nav->ComputeCursorWord(0xFF000005u));
    nav->setTemporaryBeamTo(true);
    EXPECT_EQ(0x240000u, nav->ComputeCursorWord(0));
    nav->setTemporaryBeamTo(false);

    // A bound Camera node freezes the mode.
    nav->setCameraIsBound(true);
    nav->setNavigationMode("fly", true);
    EXPECT_EQ(NAV_EXAMINE, nav->getNavigationMode());
    EXPECT_FALSE(nav->smoothing);
}

TEST_F(NavigationTest, ModifiedModesFollowTheSelectedMode)
{
    const int cases[][2] = {
        {NAV_WALK, NAV_WALK_MODIFIED}, {NAV_EXAMINE, NAV_EXAMINE_MODIFIED},
        {NAV_FLY, NAV_SLIDE},          {NAV_PAN, NAV_SLIDE},
        {NAV_ROTATE, NAV_ROTATE},
    };
    for (const auto& c : cases) {
        nav->setNavigationMode(_NavigationMode(c[0]), false);
        nav->setXYZSpeed(1, 0, 0, 0);
        nav->setModifiedNavigationMode(true);
        EXPECT_EQ(c[1], nav->getEffectiveMode());
        // Switching clears slot 0.
        EXPECT_EQ(0, nav->GetInput(0).speed[0]);
        nav->setModifiedNavigationMode(false);
        EXPECT_EQ(c[0], nav->getEffectiveMode());
    }
}

TEST_F(NavigationTest, SlotsAreReusedAndStillAmountsAskForNothing)
{
    const int a = nav->AddInput(), b = nav->AddInput(), c = nav->AddInput();
    nav->ReleaseInput(b);
    EXPECT_EQ(b, nav->AddInput());
    nav->ReleaseInput(c);
    nav->ReleaseInput(a);
    EXPECT_EQ(a, nav->AddInput());

    nav->beamTo(Point3<float>(0, 0, 5), 1.0);
    player->clearRedraw();
    nav->setXYZSpeed(0.000005f, 0, 0, 0);
    EXPECT_FLOAT_EQ(0.000005f, nav->GetInput(0).speed[0]);
    EXPECT_TRUE(nav->positionAnimator.active);
    EXPECT_FALSE(player->getRedraw());
    nav->setXYZSpeed(1, 0, 0, 0);
    EXPECT_FALSE(nav->positionAnimator.active);
    EXPECT_TRUE(player->getRedraw());

    nav->modifyGameSpeed(100);
    EXPECT_FLOAT_EQ(10, nav->gameSpeed);
    nav->modifyGameSpeed(-100);
    EXPECT_FLOAT_EQ(0.05f, nav->gameSpeed);
}

TEST_F(NavigationTest, SmoothingFastAndZoomLimits)
{
    // A forward speed of 1 reaches 0.63 after 0.08 s and 0.86 after 0.16 s.
    nav->setXYZSpeed(0, 0, 1, 0);
    nav->ProcessSpeed(0.08f);
    EXPECT_NEAR(0.632, nav->smoothedSpeed.get(NAV_TZ), 0.001);
    nav->ProcessSpeed(0.08f);
    EXPECT_NEAR(0.865, nav->smoothedSpeed.get(NAV_TZ), 0.001);

    // Without smoothing at once; fast scales translation by 6 and rotation by 1.15.
    nav->mfResetPValues();
    nav->smoothing = false;
    nav->fast = true;
    nav->setYPRSpeed(1, 0, 0, 0);
    nav->ProcessSpeed(0.04f);
    EXPECT_FLOAT_EQ(6, float(nav->smoothedSpeed.get(NAV_TZ)));
    EXPECT_NEAR(1.15, nav->smoothedSpeed.get(NAV_YAW), 1e-6);
    nav->fast = false;
    nav->Zero(0);

    struct Case {
        float delta;
        double factor;
    };
    const Case zooms[] = {{1, 1.25}, {-0.5f, 0.75}, {0.1f, 1.1}};
    for (const Case& c : zooms) {
        const double before = camera->height;
        nav->setZoomDelta(c.delta, 0);
        Step(0.02);
        EXPECT_NEAR(c.factor, camera->height / before, 1e-6) << c.delta;
    }
}

TEST_F(NavigationTest, TheScriptFilterSeesSpeedsAndDeltasWithoutTheZoom)
{
    nav->smoothing = false;
    nav->setXYZSpeed(0, 0, 1, 0);
    nav->setZoomDelta(0.5f, 0);
    // Off: nothing is published.
    nav->ProcessSpeed(0.04f);
    EXPECT_EQ(player->experimental_navigationFilterS_out.getNum(), 0);

    player->experimental_filterNavigation.setValue(true);
    nav->ProcessSpeed(0.04f);
    const SnMFFloat& speeds = player->experimental_navigationFilterS_out;
    const SnMFFloat& deltas = player->experimental_navigationFilterD_out;
    ASSERT_EQ(speeds.getNum(), 23);
    ASSERT_EQ(deltas.getNum(), 23);
    EXPECT_FLOAT_EQ(speeds[NAV_TZ], 1);
    // Index 11 holds component 12: the zoom is never published.
    EXPECT_FLOAT_EQ(deltas[11], float(nav->frameDelta.get(12)));
    EXPECT_FLOAT_EQ(player->experimental_navigationFrameTime.getValue(), 0.04f);
    EXPECT_EQ(player->experimental_navigationFilterS_in.getNum(), 23);
    // With no script answering, the values come back unchanged, the zoom untouched.
    EXPECT_FLOAT_EQ(float(nav->smoothedSpeed.get(NAV_TZ)), 1);
    EXPECT_FLOAT_EQ(float(nav->frameDelta.get(NAV_ZOOM_AMOUNT)), 0.5f);
}

TEST_F(NavigationTest, TheGameSpeedGoesToTheHostWindow)
{
    nav->modifyGameSpeed(1);
    nav->modifyGameSpeed(-200);
    ASSERT_EQ(host.gameSpeeds.size(), 2u);
    EXPECT_NEAR(host.gameSpeeds[0], 1.08f, 1e-6);
    EXPECT_FLOAT_EQ(host.gameSpeeds[1], 0.05f);
}

TEST_F(NavigationTest, ADeltaMovesOnceAndSpeedsPerSecond)
{
    nav->setNavigationMode(NAV_FLY, false);
    nav->smoothing = false;
    Step(0.02);  // the first step samples the clock
    const Point3<float> start = camera->position;
    nav->setXYZDelta(0, 0, 1, 0);
    Step(0.02);
    EXPECT_NEAR(1, (start - camera->position).Length(), 1e-5);
    Step(0.02);
    EXPECT_NEAR(1, (start - camera->position).Length(), 1e-5);

    // A speed of 2 per second for 0.05 s; a 2 s hitch moves as far as 0.1 s.
    nav->setXYZSpeed(0, 0, 2, 0);
    const Point3<float> before = camera->position;
    Step(0.05);
    EXPECT_NEAR(0.1, (before - camera->position).Length(), 1e-5);
    const Point3<float> beforeHitch = camera->position;
    Step(2);
    EXPECT_NEAR(0.2, (beforeHitch - camera->position).Length(), 1e-5);
    // Forward is along the view direction, toward the target.
    EXPECT_LT(camera->position.z, start.z);
}

TEST_F(NavigationTest, BeamToEasesAndStraighteningLandsOnTheWorldUp)
{
    const Point3<float> goal(3, 0, 2);
    nav->beamTo(goal, 1.0);
    clock.now += 0.5;
    nav->OnTimer();
    EXPECT_NEAR(1.5, camera->position.x, 1e-5);  // half way at half time
    clock.now += 1;
    nav->OnTimer();
    EXPECT_FALSE(nav->positionAnimator.active);
    EXPECT_NEAR(0, (camera->position - goal).Length(), 1e-5);

    camera->Roll(0.5);
    nav->Straighten();
    for (int i = 0; i < 20; ++i) {
        clock.now += 0.05;
        nav->OnTimer();
    }
    EXPECT_FALSE(nav->straightenAnimator.active);
    EXPECT_NEAR(1, camera->up.Normalized().y, 1e-4);
}

TEST_F(NavigationTest, DragsWheelAndKeysPerMode)
{
    const float r = nav->rotationSpeed, s = nav->translationSpeed;
    nav->setNavigationMode(NAV_WALK, false);
    // Inside the dead zone nothing; (15, 0) turns at -r/400.
    EXPECT_EQ(0, input->doDefaultNavigation(10, -10, true));
    EXPECT_EQ(0, nav->GetInput(0).speed[NAV_YAW]);
    EXPECT_EQ(1, input->doDefaultNavigation(15, 0, true));
    EXPECT_FLOAT_EQ(-r / 400, nav->GetInput(0).speed[NAV_YAW]);
    // A long drag in fly mode is capped at 1000: a = 2.5.
    nav->setNavigationMode(NAV_FLY, false);
    input->doDefaultNavigation(300, 0, false);
    EXPECT_FLOAT_EQ(-2.5f * r, nav->GetInput(0).speed[NAV_YAW]);

    // One wheel notch forward in walk mode: a pitch delta of -0.07.
    nav->setNavigationMode(NAV_WALK, false);
    nav->Zero(0);
    input->doDefaultWheelNavigation(NAV_WALK, 120);
    EXPECT_FLOAT_EQ(-0.07f, nav->GetInput(0).delta.get(NAV_PITCH));

    // Keys on the default navigation's own slot: up arrow (pitch -0.3) walks forward.
    const int slot = input->GetInputSlot();
    input->doDefaultKeyboardNavigation(0, -0.3f, 0, 0, 0);
    EXPECT_FLOAT_EQ(-1.75f * 2.5f * -0.3f * -s, -nav->GetInput(slot).speed[NAV_TZ]);
    input->SetEnabled(false);
    input->doDefaultKeyboardNavigation(1, 0, 0, 0, 0);
    EXPECT_EQ(0, nav->GetInput(slot).speed[NAV_YAW]);
    input->SetEnabled(true);

    // Game-mode pointer offsets.
    nav->Zero(0);
    input->HandleMouseNav_Movement(375, 375, 0, 0);
    EXPECT_FLOAT_EQ(-1, nav->GetInput(0).delta.get(NAV_YAW));
    EXPECT_FLOAT_EQ(-0.5f, nav->GetInput(0).delta.get(NAV_PITCH));
}

}  // namespace

namespace {

// The coordinate display is one bounded line, however long the numbers.
TEST_F(NavigationTest, TheCoordinateDisplayStaysWithinItsLine)
{
    camera->position = Point3<float>(-1.2345678e30f, 9.87654e-30f, -3.3333333e33f);
    camera->width = camera->height = 1.7976931348623157e308;
    camera->zNear = -2.2250738585072014e-308;
    camera->zFar = 1.7976931348623157e308;
    host.messages.clear();
    nav->displayCoordinates = true;
    Step(0.02);
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_LE(host.messages[0].size(), 255u);
    EXPECT_EQ(0u, host.messages[0].rfind("x:-1.23457e+30 y:9.87654e-30 z:-3.33333e+33", 0));
}

}  // namespace

namespace {

// In examine's modified mode the world follows the pointer: the grabbed point at the target
// goes to the pointer's screen point, so a pointer half the screen right of the centre moves the
// camera the other way by a quarter of the view. Once there, the same point moves nothing.
TEST_F(NavigationTest, PointerTranslationFollowsThePointer)
{
    nav->setNavigationMode(NAV_EXAMINE, false);
    nav->setModifiedNavigationMode(true);
    ASSERT_EQ(NAV_EXAMINE_MODIFIED, nav->getEffectiveMode());
    nav->smoothing = false;
    const float width = float(camera->width), height = float(camera->height);
    nav->setTranslationReferencepoint(camera->target);
    input->doDefaultNavigation(0.5f, -0.25f, false);
    EXPECT_NEAR(-0.25f * width, float(nav->GetInput(0).delta.get(NAV_TX)), 1e-5);
    EXPECT_NEAR(0.125f * height, float(nav->GetInput(0).delta.get(NAV_TY)), 1e-5);
    Step(0.02);
    input->doDefaultNavigation(0.5f, -0.25f, false);
    EXPECT_NEAR(0, float(nav->GetInput(0).delta.get(NAV_TX)), 1e-5);
    EXPECT_NEAR(0, float(nav->GetInput(0).delta.get(NAV_TY)), 1e-5);
}

}  // namespace
