// The Camera node through the offscreen player: the first one is bound with the world and hands
// its speeds, switches, examine centre, up vector and offset to the navigation; the bound node's
// field changes reach the navigation at once, an unbound node's change nothing; its stack binds
// like the other kinds; straighten works bound or not; moveTo is a timed move.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "NavigationScenery.h"
#include "base/GName.h"
#include "base/math/Rotation.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "support/OffscreenPlayer.h"
#include "support/WorldText.h"
#include "view/CNavigation.h"
#include "view/SnCamera.h"

namespace {

class CameraNode : public ManualClockPlayerTest {
protected:
    void SetUp() override
    {
        ManualClockPlayerTest::SetUp();
        // Errors raised while a world loads or a field changes are collected here, so a test can
        // count them and match their text.
        host.reporter = &reporter;
    }
    void LoadWorld(const std::string& body)
    {
        const std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 1.6 5 }\n"
                                  "Transform { translation 0 -0.1 0 children Shape { geometry "
                                  "Box { size 40 0.2 40 } } }\n" +
            body;
        Load(world.c_str());
        // A fatal assertion only leaves the function it is in, so each caller has to check for one
        // itself before it goes on to use nav.
        if (HasFatalFailure())
            return;
        Frame();
        nav = player->navigation;
        ASSERT_NE(nullptr, nav);
    }
    // The clock moves before the timer runs, and the timer before drawing, so the drawn frame
    // shows the state for the new time. Pass a longer step to jump through a timed move.
    void Frame(double seconds = kFrame)
    {
        clock.now += seconds;
        player->OnIdle();  // the timed moves step on the player's timer
        player->DrawScene(rect, 0);
    }
    SnCamera* Camera(const char* name)
    {
        SnNode* node = player->getWorld()->getNode(GName(name));
        // ASSERT_ macros need a void function, so a wrong name or type is recorded here without
        // stopping the test. The IsA check is what justifies the static_cast below.
        EXPECT_TRUE(node && node->IsA(SnCamera::info)) << name;
        return static_cast<SnCamera*>(node);
    }
    static void SetBind(SnCamera* node, bool value)
    {
        // Calls the event handler directly instead of going through a ROUTE; the event object
        // lives only for the duration of the call.
        SnSFBool event(value);
        node->set_bind(&event);
    }
    // Reads input slot 0, where the bound camera's speeds arrive; index it with the NAV_ and
    // CNavigation::SLOT_ constants.
    const float* Speed() const { return nav->GetInput(0).speed; }

    worldtext::CollectingReporter reporter;
    CNavigation* nav = nullptr;
};

TEST_F(CameraNode, TheFirstCameraIsBoundWithTheWorldAndHandsOverItsFields)
{
    LoadWorld("DEF C Camera { xyz 0 0 1 ypr 0.5 0 0 yp 0.25 0.125 0 collide FALSE "
              "gravity FALSE groundDetect FALSE examineCenter 0 1.6 0 }\n"
              "DEF D Camera { }\n");
    if (HasFatalFailure())
        return;
    SnCamera* c = Camera("C");
    EXPECT_TRUE(c->isBound.getValue());
    EXPECT_FALSE(Camera("D")->isBound.getValue());
    EXPECT_EQ(c, player->bindables.boundCamera.getValue());
    EXPECT_TRUE(nav->cameraBound);
    EXPECT_FALSE(nav->smoothing);
    EXPECT_EQ(-1.0f, Speed()[NAV_TZ]) << "z is handed over negated";
    EXPECT_EQ(0.5f, Speed()[NAV_YAW]);
    EXPECT_EQ(0.25f, Speed()[CNavigation::SLOT_ORBIT_X]);
    EXPECT_EQ(0.125f, Speed()[CNavigation::SLOT_ORBIT_Y]);
    EXPECT_FALSE(nav->collisionDetection);
    EXPECT_FALSE(nav->gravity);
    EXPECT_FALSE(nav->upright);
    EXPECT_EQ(-1, c->bindTime.getValue()) << "no bind time for Camera nodes";

    // The speed drives the view: xyz 0 0 1 moves along +z.
    const float z = player->viewCamera->position.z;
    // Two frames of 0.05 s at speed 1 give about 0.1 units of travel, so the 0.01 threshold checks
    // the direction rather than the exact distance.
    Frame();
    Frame();
    EXPECT_GT(player->viewCamera->position.z, z + 0.01f);

    // Bound again once the viewpoint placed the user: the examine centre is the node's and the
    // radius the distance to the camera.
    SetBind(c, false);
    // Placed by hand because the frames above have moved the view; from (0, 1.6, 5) to the examine
    // centre (0, 1.6, 0) is exactly the 5 expected below.
    nav->GetCamera()->position = Point3<float>(0, 1.6f, 5);
    SetBind(c, true);
    EXPECT_EQ(Point3<float>(0, 1.6f, 0), nav->examineCenter);
    EXPECT_NEAR(5, c->examineRadius.getValue(), 1e-4) << "the distance to the examine centre";
}

TEST_F(CameraNode, WithoutAnExamineCentreTheNavigationPicksOneAndTheRadiusReportsIt)
{
    LoadWorld("DEF C Camera { }\n");
    if (HasFatalFailure())
        return;
    SetBind(Camera("C"), true);  // again, now that the viewpoint placed the user
    // Computed from the centre the navigation chose, so the test does not fix which point that is,
    // only that it is not the eye itself and that the node reports the matching distance.
    const float expected = (nav->examineCenter - nav->GetCamera()->position).Length();
    EXPECT_GT(expected, 0.0f);
    EXPECT_NEAR(expected, Camera("C")->examineRadius.getValue(), 1e-5);
}

TEST_F(CameraNode, ABoundCameraChangesTheNavigationAnUnboundOneDoesNot)
{
    LoadWorld("DEF C Camera { }\nDEF D Camera { }\n");
    if (HasFatalFailure())
        return;
    SnCamera *c = Camera("C"), *d = Camera("D");

    // Loading and drawing may leave a redraw pending; clearing it first makes the check below
    // depend on the changes to the unbound node alone.
    player->clearRedraw();
    d->xyz.setValue(Point3<float>(0, 0, 3));
    d->upVector.setValue(Point3<float>(0, 0, 1));
    EXPECT_EQ(0.0f, Speed()[NAV_TZ]);
    EXPECT_EQ(Point3<float>(0, -1, 0), player->downDirection);
    EXPECT_FALSE(player->getRedraw()) << "an unbound node asks for no redraw";

    c->xyz.setValue(Point3<float>(1, 0, 2));
    EXPECT_EQ(1.0f, Speed()[NAV_TX]);
    EXPECT_EQ(-2.0f, Speed()[NAV_TZ]);
    EXPECT_TRUE(player->getRedraw());
    // The down direction is the negated up vector: (0, 0, 1) gives (0, 0, -1), just as (0, -1, 0)
    // above goes with an up vector along +y.
    c->upVector.setValue(Point3<float>(0, 0, 1));
    EXPECT_EQ(Point3<float>(0, 0, -1), player->downDirection) << "gravity pulls along -z";
    EXPECT_EQ(Point3<float>(0, 0, -1), player->localDownDirection);
    c->groundDetect.setValue(false);
    EXPECT_FALSE(nav->upright);
    EXPECT_FALSE(nav->falling);
    c->collide.setValue(false);
    EXPECT_FALSE(nav->collisionDetection);

    c->position.setValue(Point3<float>(2, 3, 4));
    EXPECT_EQ(Point3<float>(2, 3, 4), nav->GetCamera()->position);
    // A quarter turn about +y takes the default look direction -z to -x. The vector is normalized
    // before the check because the target need not be one unit from the eye.
    c->orientation.setValue(Rotation(0, 1, 0, float(M_PI / 2)));
    const Point3<float> look = nav->GetCamera()->target - nav->GetCamera()->position;
    EXPECT_NEAR(-1, look.Normalized().x, 1e-5) << "turned to look along -x";

    const Point3<float> third(3, 0, 0);
    // A nonzero offset switches to the third person view, and setting it back to zero leaves that
    // view again.
    c->offset.setValue(third);
    EXPECT_TRUE(player->thirdPersonView);
    c->offset.setValue(Point3<float>());
    EXPECT_FALSE(player->thirdPersonView);
}

TEST_F(CameraNode, AnExamineRadiusOfZeroOrLessBecomesATenthWithAnError)
{
    LoadWorld("DEF C Camera { examineCenter 0 1.6 0 }\n");
    if (HasFatalFailure())
        return;
    SnCamera* c = Camera("C");
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"radius 0", [&] { c->examineRadius.setValue(0); }},
        {"radius -2", [&] { c->examineRadius.setValue(-2); }},
        {"centre on the camera", [&] { c->examineCenter.setValue(nav->GetCamera()->position); }},
    };
    for (const auto& k : cases) {
        // The cases share one node and one reporter, so the list is emptied to count exactly one
        // error per change.
        reporter.errors.clear();
        k.change();
        EXPECT_EQ(0.1f, c->examineRadius.getValue()) << k.what;
        ASSERT_EQ(1u, reporter.errors.size()) << k.what;
        EXPECT_NE(std::string::npos, reporter.errors[0].find("Camera: examineRadius must be >0!"))
            << k.what;
    }

    // A positive radius moves the camera to that distance from the centre.
    c->examineCenter.setValue(Point3<float>(0, 1.6f, 0));
    c->examineRadius.setValue(2);
    EXPECT_NEAR(2, (nav->GetCamera()->position - Point3<float>(0, 1.6f, 0)).Length(), 1e-4);
    // The last case's error is still in the list, so a count of at most one means the valid centre
    // and radius added none.
    EXPECT_TRUE(reporter.errors.size() <= 1u) << reporter.all();
}

TEST_F(CameraNode, BindingStacksLikeTheOtherKinds)
{
    LoadWorld("DEF A Camera { xyz 1 0 0 }\nDEF B Camera { xyz 2 0 0 }\n");
    if (HasFatalFailure())
        return;
    SnCamera *a = Camera("A"), *b = Camera("B");
    SetBind(b, true);
    EXPECT_TRUE(b->isBound.getValue());
    EXPECT_FALSE(a->isBound.getValue());
    EXPECT_EQ(2.0f, Speed()[NAV_TX]);
    // The stack holds only the displaced cameras, not the bound one: A was bound with the world
    // and is pushed when B takes over.
    ASSERT_EQ(1, player->bindables.boundCameraStack.getNum());
    EXPECT_EQ(a, player->bindables.boundCameraStack.get1(0));

    // Unbinding the top camera pops A and hands its fields over again, so the speed returns from 2
    // to 1 and the stack is empty while A is bound.
    SetBind(b, false);
    EXPECT_TRUE(a->isBound.getValue());
    EXPECT_EQ(1.0f, Speed()[NAV_TX]);
    EXPECT_EQ(0, player->bindables.boundCameraStack.getNum());

    SetBind(a, false);
    EXPECT_EQ(nullptr, player->bindables.boundCamera.getValue());
    EXPECT_FALSE(nav->cameraBound);
    EXPECT_TRUE(nav->smoothing);
    EXPECT_EQ(0.0f, Speed()[NAV_TX]) << "the camera's slot is cleared when none is bound";
}

TEST_F(CameraNode, StraightenWorksUnboundAndMoveToIsATimedMove)
{
    // With gravity, ground detection and collision off, the timed move alone decides where the
    // camera goes. D comes second, so it stays unbound.
    LoadWorld("DEF C Camera { gravity FALSE groundDetect FALSE collide FALSE }\n"
              "DEF D Camera { }\n");
    if (HasFatalFailure())
        return;
    SnSFBool no(false), yes(true);
    // A FALSE event must start nothing; it is sent first, while the animator is still idle, so
    // that the check means something.
    Camera("D")->straighten(&no);
    EXPECT_FALSE(nav->straightenAnimator.active);
    Camera("D")->straighten(&yes);
    EXPECT_TRUE(nav->straightenAnimator.active) << "unbound, it still straightens";

    SnCamera* c = Camera("C");
    const Point3<float> start = nav->GetCamera()->position;
    const Point3<float> goal(4, 1.6f, 5);
    c->moveTo.setValue(goal);
    EXPECT_EQ(5, c->duration.getValue());
    // Half of the 5 s duration, so the camera must have left the start without having reached the
    // goal.
    Frame(2.5);
    const Point3<float> halfway = nav->GetCamera()->position;
    EXPECT_GT((halfway - start).Length(), 0.1f) << "moving";
    EXPECT_GT((goal - halfway).Length(), 0.1f) << "not there yet";
    // Four more seconds bring the total to 6.5 s, past the 5 s duration, so the move has ended and
    // the camera must rest at the goal.
    for (int i = 0; i < 4; i++)
        Frame(1);
    EXPECT_NEAR(0, (nav->GetCamera()->position - goal).Length(), 1e-2);
}

}  // namespace
