// The player's side of navigation: camera animations about the examine centre, levelling a
// tilted view over ground when walking starts, the two navigation-disable counts, the step
// height, and the own avatar hearing the user start and stop moving.

#include "player/GPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nodes/grouping/SnTransform.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"
#include "view/CDefaultNavigation.h"
#include "view/CNavigation.h"
#include "view/GCameraValue.h"
#include "view/SnViewpoint.h"

namespace {

class NavigationServices : public ManualClockPlayerTest {
protected:
    SnViewpoint* Viewpoint(const char* name)
    {
        SnNode* node = player->getWorld()->getNode(GName(name));
        EXPECT_TRUE(node && node->IsA(SnViewpoint::info)) << name;
        return static_cast<SnViewpoint*>(node);
    }
    // How far off the view axis the point is seen, as the cosine of the angle.
    double Alignment(const Point3<float>& point) const
    {
        const GCamera& c = *player->viewCamera;
        return (c.target - c.position).Normalized().Dot((point - c.position).Normalized());
    }
};

// Two viewpoints look at the origin from 10 and from 20 units away, a quarter turn apart.
constexpr const char* kTwoViews = "#VRML V2.0 utf8\n"
                                  "NavigationInfo { type \"EXAMINE\" }\n"
                                  "DEF A Viewpoint { position 0 0 10 }\n"
                                  "DEF B Viewpoint { position 20 0 0 orientation 0 1 0 1.5708"
                                  " jump FALSE }\n"
                                  "Shape { geometry Box { } }\n";

TEST_F(NavigationServices, AnimationInExamineModeKeepsTheCentreOnScreen)
{
    struct Case {
        const char* label;
        const char* centreOption;  // the camera operation before the animation, if any
        bool centreStays;
    };
    const Case cases[] = {
        {"examine mode", nullptr, true},
        {"centre switched off", "animate-center", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Load(kTwoViews);
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        ASSERT_EQ(NAV_EXAMINE, player->navigation->getNavigationMode());
        player->ApplyCameraOp("setCenterOfRotation", Point3<float>(0, 0, 0));
        if (c.centreOption)
            player->ApplyCameraOp(c.centreOption, Point3<float>(0, 0, 0));
        player->frame.lastFrameTime = 0;
        player->setTime(100);
        SnSFBool bind(true);
        Viewpoint("B")->set_bind(&bind);
        ASSERT_NE(nullptr, player->cameraAnimation);
        EXPECT_TRUE(player->navigation->cameraAnimating);
        double worst = 1;
        for (double t : {0.2, 0.4, 0.6, 0.8, 1.0}) {
            player->setTime(100 + t);
            ASSERT_EQ(1, player->AnimateCameraStep());
            worst = std::min(worst, Alignment(Point3<float>(0, 0, 0)));
        }
        if (c.centreStays)
            EXPECT_GT(worst, 0.9999);
        else
            EXPECT_LT(worst, 0.99);
        player->setTime(102);
        EXPECT_EQ(2, player->AnimateCameraStep());
        EXPECT_FALSE(player->navigation->cameraAnimating);
        EXPECT_NEAR(player->viewCamera->position.x, 20, 1e-3);
    }
}

TEST_F(NavigationServices, SetCenterOfRotationSetsTheExamineCentre)
{
    Load(kTwoViews);
    EXPECT_EQ(0, player->ApplyCameraOp("setCenterOfRotation", Point3<float>(1, 2, 3)));
    EXPECT_EQ(Point3<float>(1, 2, 3), player->navigation->examineCenter);
    EXPECT_TRUE(player->navigation->examineCenterFixed);
    EXPECT_TRUE(player->viewCamera->useCenter);
}

// A view rolled sideways levels when walking starts over a floor; without ground below it
// stays as it is.
TEST_F(NavigationServices, WalkModeLevelsATiltedViewOverGround)
{
    struct Case {
        const char* world;
        bool levels;
    };
    const Case cases[] = {
        {"#VRML V2.0 utf8\nNavigationInfo { type \"EXAMINE\" }\n"
         "Viewpoint { position 0 0 10 }\n"
         "Transform { translation 0 -2 0 children Shape { geometry Box { size 100 0.1 100 } } }\n",
         true},
        {"#VRML V2.0 utf8\nNavigationInfo { type \"EXAMINE\" }\n"
         "Viewpoint { position 0 0 10 }\n"
         "Transform { translation 0 50 0 children Shape { geometry Box { size 1 1 1 } } }\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        Load(c.world);
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        player->viewCamera->Roll(0.6);
        player->viewCamera->OnChanged();
        ASSERT_LT(player->viewCamera->up.y, 0.9f);
        player->navigation->setNavigationMode(NAV_WALK, false);
        EXPECT_EQ(c.levels, player->navigation->straightenAnimator.active);
        for (int i = 1; i <= 50; ++i) {
            clock.now += 0.02;
            player->navigation->OnTimer();
        }
        if (c.levels)
            EXPECT_NEAR(player->viewCamera->up.Normalized().y, 1.0, 1e-4);
        else
            EXPECT_LT(player->viewCamera->up.y, 0.9f);
    }
}

// The player's and the scripts' requests are counted apart; the input is on only while both
// counts are zero, so a release without a request switches it off until the request.
TEST_F(NavigationServices, TwoDisableCountsSwitchTheNavigationInput)
{
    struct Step {
        bool disable;
        bool second;
        bool enabledAfter;
    };
    const Step steps[] = {
        {true, false, false}, {true, true, false},  {false, false, false},
        {false, true, true},  {false, true, false}, {true, true, true},
    };
    ASSERT_TRUE(player->defaultNavigation->IsEnabled());
    int i = 0;
    for (const Step& s : steps) {
        player->DisableNavigation(s.disable, s.second);
        EXPECT_EQ(s.enabledAfter, player->defaultNavigation->IsEnabled()) << "step " << i++;
    }
}

TEST_F(NavigationServices, StepOverSizeSetsBothStepHeights)
{
    Load(kTwoViews);
    player->setStepOverSize(0.4f);
    EXPECT_FLOAT_EQ(0.4f, player->localStepHeight);
    EXPECT_FLOAT_EQ(0.4f, player->stepHeight);
    for (float bad : {-1.0f, std::nanf("")}) {
        player->setStepOverSize(bad);
        EXPECT_FLOAT_EQ(0.4f, player->localStepHeight);
    }
}

}  // namespace
