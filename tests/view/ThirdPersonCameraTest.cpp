// The third-person camera and object following through the offscreen player: the camera sits
// behind the eye at the offset's distance and follows the eye, a wall between eye and camera
// pulls it in, smoothing trails a sudden turn, examine mode is rigid, the viewpoint fields are
// sent once per change; in follow mode a click on an object makes the eye ride along with it
// until a viewpoint is bound.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NavigationScenery.h"
#include "base/GName.h"
#include "base/math/Rotation.h"
#include "input/CEventDispatcher.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"
#include "view/SnViewpointNode.h"

namespace {

// Plays small worlds frame by frame against a clock set by hand and compares two cameras of the
// player, the global one at the eye and the third-person one. LoadWorld comes first, because it
// fills nav and slot, which the other helpers and the tests use. A test then changes an offset, a
// speed or an orientation through nav, steps one or more frames, and reads the camera positions,
// which follow only when a frame is played. The second fixture adds clicks and a movable object on
// top of the same steps.
class ThirdPersonCamera : public ManualClockPlayerTest {
protected:
    // The eye at 0 1.6 5 looking along -z in FLY (no ground following), smoothing of the input
    // off; the third-person camera without smoothing and without collision unless a test
    // switches them on.
    void LoadWorld(const std::string& body, const char* type = "FLY")
    {
        const std::string world = std::string("#VRML V2.0 utf8\nNavigationInfo { type \"") + type +
            "\" }\nDEF View Viewpoint { position 0 1.6 5 }\n" + body;
        Load(world.c_str());
        // A fatal assertion inside Load leaves only Load, so the failure has to be asked for here.
        // The tests repeat the question after LoadWorld for the same reason: its own assertion on
        // nav returns only to them.
        if (HasFatalFailure())
            return;
        Frame();
        nav = player->navigation;
        ASSERT_NE(nullptr, nav);
        nav->smoothing = false;
        // With a time constant of 0 the camera reaches its place within one frame, which lets
        // tests compare positions to 1e-3 right after a single Frame.
        nav->thirdPersonSmoothingTau = 0;
        nav->thirdPersonCollision = false;
        slot = nav->AddInput();
        Frame();
    }
    // The clock moves before SetTheTime so that the player sees the new time when it draws. A test
    // can pass its own step, for example 0.13 seconds to match a smoothing time constant.
    void Frame(double seconds = kFrame)
    {
        clock.now += seconds;
        player->SetTheTime();
        player->DrawScene(rect, 0);
    }
    void SetOffset(float back, float a, float b)
    {
        const Point3<float> offset(back, a, b);
        nav->setPositionOffset(&offset);
    }
    const GCamera& eye() const { return *player->globalCamera; }
    const GCamera& third() const { return *player->thirdPersonCamera; }
    SnNode* def(const char* name) { return player->getWorld()->getNode(GName(name)); }

    CNavigation* nav = nullptr;
    int slot = 0;
};

// Gives an unsigned angle between 0 and pi. Rounding can push the dot product of two unit vectors
// slightly past 1, where acos would return NaN, hence the clamp.
float angleBetween(const Point3<float>& a, const Point3<float>& b)
{
    return std::acos(std::clamp(a.Normalized().Dot(b.Normalized()), -1.0f, 1.0f));
}

TEST_F(ThirdPersonCamera, AnOffsetPutsTheCameraBehindTheEyeAndZeroSwitchesItOff)
{
    LoadWorld(kFloor);
    if (HasFatalFailure())
        return;
    SetOffset(3, 0.2f, 0);
    EXPECT_TRUE(player->thirdPersonView);
    // The distance arrives with its sign turned, 3 becoming -3 along z, and the first angle lands
    // in x of the orbit field. Both are set at once, before a frame is played.
    EXPECT_EQ(Point3<float>(0, 0, -3), player->followDolly.getValue());
    EXPECT_EQ(Point3<float>(0.2f, 0, 0), player->followOrbit.getValue());
    Frame();

    // Points from the eye to the camera, while position minus target below points straight
    // backwards. Swinging about the eye changes the angle between the two but leaves the length at
    // 3.
    const Point3<float> back = third().position - eye().position;
    EXPECT_NEAR(3, back.Length(), 1e-3);
    // Swung by 0.2 rad about the eye away from straight behind it.
    EXPECT_NEAR(0.2, angleBetween(back, eye().position - eye().target), 1e-3);

    // A zero offset clears only the switch; the follow fields hold the last distance and angle.
    SetOffset(0, 0, 0);
    EXPECT_FALSE(player->thirdPersonView);
    EXPECT_EQ(Point3<float>(0, 0, -3), player->followDolly.getValue()) << "kept";
    EXPECT_EQ(Point3<float>(0.2f, 0, 0), player->followOrbit.getValue()) << "kept";
}

TEST_F(ThirdPersonCamera, TheCameraStaysBehindTheMovingEyeAndTheFrameIsDrawnThroughIt)
{
    LoadWorld(kFloor);
    if (HasFatalFailure())
        return;
    SetOffset(3, 0, 0);
    Frame();
    EXPECT_NEAR(5 + 3, third().position.z, 1e-3);
    nav->setXYZSpeed(0, 0, 2, slot);  // forward along -z
    for (int i = 0; i < 10; i++)
        Frame();
    nav->setXYZSpeed(0, 0, 0, slot);
    Frame();
    // Without this check the comparisons below would also pass for an eye that never left z = 5.
    ASSERT_LT(eye().position.z, 4.5f) << "the eye moved";
    EXPECT_NEAR(eye().position.z + 3, third().position.z, 1e-3);
    EXPECT_NEAR(eye().position.x, third().position.x, 1e-3);
    // The frame's matrices are the third-person camera's.
    // (3 along the view turned down by the follow fields' pan of 0.1 rad).
    const Point3<float> eyeInView = player->frame.viewMatrix * eye().position;
    // 3 * cos(0.1) is about 2.985, so with a tolerance of 0.01 a plain 3 would fail and the pan
    // really is tested.
    EXPECT_NEAR(3 * std::cos(0.1), std::fabs(eyeInView.z), 1e-2)
        << "the eye is 3 in front of the drawing camera";
}

TEST_F(ThirdPersonCamera, AWallBetweenTheEyeAndTheCameraPullsItIn)
{
    // A wall behind the eye whose near face is at z = 6.4.
    LoadWorld(std::string(kFloor) +
              "Transform { translation 0 2 6.5 children Shape { geometry Box { size 10 4 0.2 } "
              "} }\n");
    if (HasFatalFailure())
        return;
    SetOffset(3, 0, 0);
    Frame();
    EXPECT_NEAR(8, third().position.z, 1e-3) << "without collision it stands behind the wall";
    nav->thirdPersonCollision = true;
    // A move far smaller than the tolerances below, so the eye stays practically at z = 5 while
    // the navigation has a motion to handle.
    nav->setXYZDelta(0, 0, 0.0001f, slot);
    Frame();
    EXPECT_GT(third().position.z, 5.25f);
    EXPECT_LT(third().position.z, 6.41f) << "pulled in front of the wall";
    EXPECT_NEAR(6.4, third().position.z, 0.05);
}

TEST_F(ThirdPersonCamera, SmoothingTrailsASuddenTurnExamineModeFollowsRigidly)
{
    LoadWorld(kFloor);
    if (HasFatalFailure())
        return;
    SetOffset(3, 0, 0);
    nav->thirdPersonSmoothingTau = 0.13f;
    Frame();
    Frame();
    // Copied by value, because third() refers to the player's live camera, which the next frames
    // change.
    const Point3<float> before = third().position;
    const Rotation quarter(0, 1, 0, float(M_PI / 2));
    nav->setOrientation(&quarter);  // the eye now looks along -x: the camera belongs at +x
    Frame(0.13);
    const Point3<float> placed = eye().position + Point3<float>(3, 0, 0);
    const Point3<float> way = placed - before;
    // Projects the distance covered onto the whole way: 0 at the old place, 1 at the new one. The
    // way runs from about (0, 1.6, 8) to (3, 1.6, 5), so its squared length is 18 and the division
    // is well defined.
    const float fraction = (third().position - before).Dot(way) / way.Dot(way);
    EXPECT_NEAR(1 - std::exp(-1.0), fraction, 0.01) << "63 % of the way after one time constant";
    for (int i = 0; i < 40; i++)
        Frame();
    EXPECT_NEAR(0, (third().position - placed).Length(), 1e-2) << "and there in the end";

    nav->setNavigationMode(NAV_EXAMINE, false);
    const Rotation back(0, 1, 0, 0);
    nav->setOrientation(&back);
    // The time constant is still 0.13, so a smoothed camera would cover only about 7 % of the way
    // in this short frame.
    Frame(0.01);
    EXPECT_NEAR(0, (third().position - (eye().position + Point3<float>(0, 0, 3))).Length(), 1e-3)
        << "no smoothing while examining";
}

TEST_F(ThirdPersonCamera, TheViewpointFieldsAreSentOncePerChangeAndAgainAfterACameraBinding)
{
    LoadWorld(kFloor);
    if (HasFatalFailure())
        return;
    Frame();
    EXPECT_EQ(eye().position, player->viewpointPositionThirdPerson.getValue());
    SetOffset(3, 0, 0);
    Frame();
    Frame();
    EXPECT_NEAR(8, player->viewpointPositionThirdPerson.getValue().z, 1e-3)
        << "the rendering camera is the third-person one";

    // A marker stays while nothing moves: the fields are not sent every frame.
    const Point3<float> marker(99, 99, 99);
    // No camera here can reach this value, so finding it after the next frame proves that nothing
    // was written over it.
    player->viewpointPositionThirdPerson.editValue() = marker;
    Frame();
    EXPECT_EQ(marker, player->viewpointPositionThirdPerson.getValue());
    nav->setCameraIsBound(true);
    Frame();
    EXPECT_NEAR(8, player->viewpointPositionThirdPerson.getValue().z, 1e-3) << "sent again";
    nav->setCameraIsBound(false);
}

TEST_F(ThirdPersonCamera, TheFieldsHoldWorldCoordinatesUnderAMovedViewpoint)
{
    // The global camera is already in world coordinates: the viewpoint's frame is applied once.
    Load("#VRML V2.0 utf8\nTransform { translation 10 0 0 children Viewpoint { position 0 0 5 "
         "} }\nShape { geometry Box { } }\n");
    if (HasFatalFailure())
        return;
    // This world came through Load directly, so nav is still null and SetOffset can't be used
    // here. Applying the translation twice would show up as x = 20.
    Frame();
    Frame();
    EXPECT_NEAR(10, eye().position.x, 1e-3);
    EXPECT_NEAR(10, player->viewpointPositionThirdPerson.getValue().x, 1e-3);
    EXPECT_NEAR(5, player->viewpointPositionThirdPerson.getValue().z, 1e-3);
}

TEST_F(ThirdPersonCamera, ADirectPhysicalOffsetPlacesTheCameraInsteadOfTheFollowFields)
{
    LoadWorld(kFloor);
    if (HasFatalFailure())
        return;
    player->directPhysicalCamDolly = true;
    player->physicalCameraOffset = Point3<float>(1, 0, 2);
    player->physicalCameraRotation = Rotation(0, 1, 0, float(M_PI / 2));
    // Still needed to switch the third-person view on, but its distance of 3 no longer counts: the
    // camera ends up at (1, 0, 2) from the eye.
    SetOffset(3, 0, 0);
    Frame();
    EXPECT_NEAR(0, (third().position - (eye().position + Point3<float>(1, 0, 2))).Length(), 1e-3);
    const Point3<float> look = (third().target - third().position).Normalized();
    EXPECT_NEAR(-1, look.x, 1e-3) << "the view direction turned by the rotation";
    player->directPhysicalCamDolly = false;
}

class ObjectFollowing : public ThirdPersonCamera {
protected:
    // Turns screen coordinates from -1 to 1 with y up into pixels with y down. (0, 0) becomes the
    // middle of the image, and (0.95, 0.95) becomes 0.975 and 0.025 of kSize, near the top right
    // corner.
    static Point3<float> pixelOf(const Point3<float>& screen)
    {
        return Point3<float>((screen.x + 1) / 2 * kSize, (1 - screen.y) / 2 * kSize, 0);
    }
    void Click(const Point3<float>& screen)
    {
        CEventDispatcher& d = player->dispatcher;
        d.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft, pixelOf(screen),
                       false);
        d.OnButtonUp(0, IEventHandler::kButtonLeft, pixelOf(screen));
    }
    void MoveObject(float dx)
    {
        auto* t = def("Mover");
        ASSERT_NE(nullptr, t);
        // The cast is unchecked and relies on translation being an SFVec3f field; a missing field
        // stays null and is caught by the assertion.
        auto* field = static_cast<SnSFVec3f*>(t->getField("translation"));
        ASSERT_NE(nullptr, field);
        Point3<float> p = field->getValue();
        p.x += dx;
        field->setValue(p);
    }
};

// The box centre is at the eye's height and straight ahead of it, so a click in the middle of the
// image hits it.
const char* const kMovingBox =
    "DEF Mover Transform { translation 0 1.6 0 children Shape { geometry Box { } } }\n";

TEST_F(ObjectFollowing, AClickedObjectCarriesTheEyeUntilAViewpointIsBound)
{
    LoadWorld(std::string(kFloor) + kMovingBox);
    if (HasFatalFailure())
        return;
    nav->setNavigationMode(NAV_FOLLOW, false);
    Click(Point3<float>(0, 0, 0));
    EXPECT_TRUE(nav->following);
    EXPECT_GT(nav->followPath.getLength(), 0) << "the box was hit";
    EXPECT_EQ(nullptr, player->boundViewpoint.getValue()) << "the viewpoint is left";
    Frame();
    const Point3<float> start = player->viewCamera->position;
    for (int i = 1; i <= 3; i++) {
        MoveObject(1);
        Frame();
        EXPECT_NEAR(start.x + i, player->viewCamera->position.x, 1e-3) << i;
        EXPECT_NEAR(start.z, player->viewCamera->position.z, 1e-3) << i;
    }

    auto* view = dynamic_cast<SnViewpointNode*>(def("View"));
    ASSERT_NE(nullptr, view);
    player->BindViewpoint(view);
    EXPECT_FALSE(nav->following);
    EXPECT_EQ(0, nav->followPath.getLength()) << "the path's references are let go";
    Frame();
    // A new baseline taken after the binding, since the bound viewpoint puts the camera somewhere
    // else than the ride did.
    const Point3<float> bound = player->viewCamera->position;
    MoveObject(1);
    Frame();
    EXPECT_NEAR(bound.x, player->viewCamera->position.x, 1e-3) << "no longer followed";
}

TEST_F(ObjectFollowing, AClickOnNothingFollowsNothing)
{
    LoadWorld(kMovingBox);
    if (HasFatalFailure())
        return;
    nav->setNavigationMode(NAV_FOLLOW, false);
    nav->following = false;
    // The box's front face is 4 units from the eye and reaches 1 unit up. At that distance this
    // point lies about 0.95 * 0.414 * 4 = 1.57 units up, so the ray misses, and this world has no
    // floor to hit instead.
    Click(Point3<float>(0.95f, 0.95f, 0));
    EXPECT_FALSE(nav->following);
    EXPECT_NE(nullptr, player->boundViewpoint.getValue()) << "the viewpoint stays bound";
}

}  // namespace
