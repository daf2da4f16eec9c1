// Picking under the pointer with the offscreen player: a click on a
// TouchSensor's box through the sensor handler, the hand-over of a small drag
// to navigation, and a PlaneSensor dragged in its plane with clamps and
// autoOffset.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/GShell.h"
#include "input/EventLog.h"
#include "input/GMultiSensorHandler.h"
#include "input/SnCylinderSensor.h"
#include "input/SnPlaneSensor.h"
#include "input/SnSphereSensor.h"
#include "input/SnStringSensor.h"
#include "input/SnTimeSensor.h"
#include "input/SnTouchSensor.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"

namespace {

class GPlayerPick : public OffscreenPlayerTest {
protected:
    SnNode* def(const char* name) { return player->getWorld()->getNode(GName(name)); }
    GMultiSensorHandler& handler() { return *player->GetSensorHandler(); }
    // The window pixel of a normalised screen point, y down.
    static Point3<float> pixelOf(const Point3<float>& screen)
    {
        return Point3<float>((screen.x + 1) / 2 * kSize, (1 - screen.y) / 2 * kSize, 0);
    }
    int press(const Point3<float>& screen, int button = IEventHandler::kButtonLeft)
    {
        const uint32_t flags = button == IEventHandler::kButtonRight
            ? IEventHandler::kMouseFlagRight
            : IEventHandler::kMouseFlagLeft;
        return handler().OnButtonDown(flags, button, pixelOf(screen), screen, false);
    }
    int move(const Point3<float>& screen)
    {
        return handler().OnMouseMove(IEventHandler::kMouseFlagLeft, pixelOf(screen), screen);
    }
    int release(const Point3<float>& screen, int button = IEventHandler::kButtonLeft)
    {
        return handler().OnButtonUp(0, button, pixelOf(screen), screen);
    }

    EventLog log;
};

const char* kTouchWorld = R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
DEF Box Transform { translation 0 0 0 children [
  DEF Touch TouchSensor { }
  Shape { appearance Appearance { material Material { } } geometry Box { } }
] }
DEF Clock TimeSensor { cycleInterval 2 }
DEF Mover PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 2 0 0 ] }
ROUTE Touch.touchTime TO Clock.set_startTime
ROUTE Clock.fraction_changed TO Mover.set_fraction
ROUTE Mover.value_changed TO Box.set_translation
)";

}  // namespace

TEST_F(GPlayerPick, AClickOnATouchSensorSendsActivityAndTouchTimeAndStartsAClock)
{
    Show(kTouchWorld);
    if (HasFatalFailure())
        return;
    auto* touch = static_cast<SnTouchSensor*>(def("Touch"));
    auto* clock = static_cast<SnTimeSensor*>(def("Clock"));
    ASSERT_TRUE(touch && clock);
    log.watch(touch, {"isActive", "isOver", "touchTime"});
    log.watch(clock, {"isActive"});
    player->setTime(5);

    EXPECT_EQ(move({0.9f, 0.9f, 0}), 0);  // beside the box
    EXPECT_EQ(log.take(), "");
    move({0, 0, 0});
    EXPECT_EQ(log.take(), "isOver=TRUE");
    EXPECT_NEAR(touch->hitPoint.getValue().z, 1, 1e-4);  // the box's front face
    EXPECT_EQ(player->picking.pickResult & 0x3, 0x3);

    press({0, 0, 0});
    EXPECT_EQ(handler().Count(), 1);
    EXPECT_EQ(log.take(), "isActive=TRUE");
    release({0, 0, 0});
    EXPECT_EQ(log.take(), "isActive=FALSE touchTime=5");
    EXPECT_EQ(handler().Count(), 0);
    EXPECT_DOUBLE_EQ(clock->startTime.getValue(), 5);

    // The clock runs from the click on the player's tick and moves the box half way.
    player->SetTheTime(6);
    player->TriggerTimeSensors();
    EXPECT_EQ(log.take(), "isActive=TRUE");
    auto* box = def("Box");
    ASSERT_TRUE(box);
    GString translation;
    box->getField("translation")->get(translation);
    EXPECT_STREQ(translation.getString(), "1 0 0");

    // Leaving the box clears isOver.
    move({0.9f, 0.9f, 0});
    EXPECT_EQ(log.take(), "isOver=FALSE");
}

TEST_F(GPlayerPick, ARightClickOrASmallDragHandedToNavigationSendsNoTouchTime)
{
    Show(kTouchWorld);
    if (HasFatalFailure())
        return;
    auto* touch = static_cast<SnTouchSensor*>(def("Touch"));
    ASSERT_TRUE(touch);
    // Only touchTime is watched (routed), so the sensor needs no drag motion.
    log.watch(touch, {"touchTime"});
    ASSERT_FALSE(touch->NeedMouseDrag());
    player->setTime(3);

    press({0, 0, 0}, IEventHandler::kButtonRight);
    EXPECT_TRUE(touch->isActive.getValue());
    release({0, 0, 0}, IEventHandler::kButtonRight);
    EXPECT_FALSE(touch->isActive.getValue());
    EXPECT_EQ(log.take(), "");

    // A move of 3 pixels or less keeps the sensor; more goes to navigation, and the release
    // then ends no sensor.
    press({0, 0, 0});
    EXPECT_TRUE(touch->isActive.getValue());
    EXPECT_EQ(move({4.0f / kSize, 0, 0}), 0);      // two pixels
    const Point3<float> far(16.0f / kSize, 0, 0);  // eight pixels
    EXPECT_EQ(move(far), 0);
    release(far);
    EXPECT_EQ(log.take(), "");
    EXPECT_TRUE(touch->isActive.getValue());

    // Navigation taking over ends the sensors as cancelled: isActive FALSE, no touchTime.
    press({0, 0, 0});
    handler().EndSensors(true);
    EXPECT_FALSE(touch->isActive.getValue());
    EXPECT_EQ(log.take(), "");

    // A plain click still clicks.
    press({0, 0, 0});
    release({0, 0, 0});
    EXPECT_EQ(log.take(), "touchTime=3");
}

TEST_F(GPlayerPick, APlaneSensorDragFollowsThePointerWithinItsClamps)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
DEF Frame Transform { children [
  DEF Drag PlaneSensor { minPosition -10 0 maxPosition 10 10 }
  DEF Moved Transform { children Shape { geometry Box { } } }
] }
ROUTE Drag.translation_changed TO Moved.set_translation
)");
    if (HasFatalFailure())
        return;
    auto* drag = static_cast<SnPlaneSensor*>(def("Drag"));
    ASSERT_TRUE(drag);
    log.watch(drag, {"isActive", "translation", "offset"});

    press({0, 0, 0});
    EXPECT_EQ(log.take(), "isActive=TRUE");
    // The box's front face lies 9 from the eye; half the screen is tan(π/8) of
    // that.
    const float half = 9 * 0.41421356f;
    EXPECT_EQ(move({0.5f, 0, 0}), 1);
    EXPECT_NEAR(drag->translation.getValue().x, half / 2, 1e-2);
    EXPECT_NEAR(drag->trackPoint.getValue().z, 1, 1e-4);
    // y may not go below 0: a drag downwards holds it there.
    move({0.5f, -0.5f, 0});
    EXPECT_NEAR(drag->translation.getValue().y, 0, 1e-6);
    move({0.5f, 0.5f, 0});
    EXPECT_NEAR(drag->translation.getValue().y, half / 2, 1e-2);
    log.take();
    release({0.5f, 0.5f, 0});
    EXPECT_EQ(log.take().rfind("isActive=FALSE offset=", 0), 0u);

    // autoOffset: the second drag, on the box where it now stands, goes on from there.
    press({0.5f, 0.5f, 0});
    EXPECT_EQ(handler().Count(), 1);
    move({0.75f, 0.5f, 0});
    EXPECT_NEAR(drag->translation.getValue().x, half / 2 + half / 4, 2e-2);
    EXPECT_NEAR(drag->translation.getValue().y, half / 2, 2e-2);
    release({0.75f, 0.5f, 0});
    auto* moved = def("Moved");
    ASSERT_TRUE(moved);
}

namespace {

// The angle about +y that turns +z towards p (x, z).
float AngleAboutY(const Point3<float>& p)
{
    return std::atan2(p.x, p.z);
}

}  // namespace

TEST_F(GPlayerPick, ASphereSensorTurnsByTheArcBetweenSpherePointsThenByTheSheet)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
Transform { children [
  DEF Spin SphereSensor { }
  Shape { geometry Sphere { } }
] }
)");
    if (HasFatalFailure())
        return;
    auto* spin = static_cast<SnSphereSensor*>(def("Spin"));
    ASSERT_TRUE(spin);
    log.watch(spin, {"isActive", "trackPoint", "rotation", "offset"});

    press({0, 0, 0});
    EXPECT_EQ(log.take(), "isActive=TRUE");
    // Near the centre on screen: the ray meets the sphere, and the rotation is the arc from
    // the pressed point (0 0 1) to the new one, about +y for a move to the right.
    EXPECT_EQ(move({0.05f, 0, 0}), 1);
    const std::string events = log.take();
    EXPECT_EQ(events.rfind("trackPoint=", 0), 0u);
    const Point3<float> h = spin->trackPoint.getValue();
    EXPECT_NEAR(h.Length(), 1, 1e-4);
    Rotation r = spin->rotation.getValue();
    EXPECT_NEAR(r.y, 1, 1e-4);
    EXPECT_NEAR(r.angle, AngleAboutY(h), 1e-4);
    EXPECT_GT(r.angle, 0);

    // Far out, beyond r/sqrt(2) on the view plane: the sheet turns further the same way, and
    // rotation is sent on every move.
    move({0.2f, 0, 0});
    EXPECT_NE(log.take().find("rotation="), std::string::npos);
    const float before = spin->rotation.getValue().y * spin->rotation.getValue().angle;
    move({0.25f, 0, 0});
    r = spin->rotation.getValue();
    EXPECT_NEAR(std::fabs(r.y), 1, 1e-3);
    EXPECT_GT(r.y * r.angle, before + 0.01f);

    log.take();
    release({0.25f, 0, 0});
    EXPECT_EQ(log.take().rfind("isActive=FALSE offset=", 0), 0u);
    EXPECT_TRUE(spin->offset.getValue() == spin->rotation.getValue());
}

TEST_F(GPlayerPick, ACylinderSensorTurnsAboutItsAxisClampedWhileItsOffsetKeepsTheWholeAngle)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
Transform { children [
  DEF Turn CylinderSensor { minAngle 0 maxAngle 0.01 }
  Shape { geometry Cylinder { } }
] }
)");
    if (HasFatalFailure())
        return;
    auto* turn = static_cast<SnCylinderSensor*>(def("Turn"));
    ASSERT_TRUE(turn);
    log.watch(turn, {"isActive", "rotation", "offset"});

    press({0, 0, 0});
    EXPECT_EQ(log.take(), "isActive=TRUE");
    move({0.05f, 0, 0});
    const Point3<float> h = turn->trackPoint.getValue();
    const float whole = AngleAboutY(h);
    EXPECT_GT(whole, 0.01f);
    EXPECT_NEAR(std::sqrt(h.x * h.x + h.z * h.z), 1, 1e-4);  // on the cylinder
    const Rotation r = turn->rotation.getValue();
    EXPECT_NEAR(r.y, 1, 1e-6);
    EXPECT_NEAR(r.angle, 0.01f, 1e-6);  // clamped into [minAngle, maxAngle]
    log.take();
    release({0.05f, 0, 0});
    EXPECT_EQ(log.take().rfind("isActive=FALSE offset=", 0), 0u);
    EXPECT_NEAR(turn->offset.getValue(), whole, 1e-4);  // not clamped
}

TEST_F(GPlayerPick, ATouchSensor2ReportsDoubleClicksAndRightButtonPresses)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
Group { children [
  DEF Touch TouchSensor2 { }
  Shape { geometry Box { } }
] }
)");
    if (HasFatalFailure())
        return;
    auto* touch = static_cast<SnTouchSensor2*>(def("Touch"));
    ASSERT_TRUE(touch);
    log.watch(touch, {"isActive", "doubleClickTime", "touchTimeRMB", "touchTime"});
    player->setTime(4);

    move({0, 0, 0});
    // The press that completes a double click: doubleClickTime, and its release sends no
    // touchTime while want2ndTouchTime is FALSE.
    handler().OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft,
                           pixelOf({0, 0, 0}), {0, 0, 0}, true);
    EXPECT_EQ(log.take(), "doubleClickTime=4 isActive=TRUE");
    release({0, 0, 0});
    EXPECT_EQ(log.take(), "isActive=FALSE");

    touch->want2ndTouchTime.setValue(true);
    handler().OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft,
                           pixelOf({0, 0, 0}), {0, 0, 0}, true);
    release({0, 0, 0});
    EXPECT_EQ(log.take(), "doubleClickTime=4 isActive=TRUE isActive=FALSE touchTime=4");

    press({0, 0, 0}, IEventHandler::kButtonRight);
    release({0, 0, 0}, IEventHandler::kButtonRight);
    EXPECT_EQ(log.take(), "touchTimeRMB=4 isActive=TRUE isActive=FALSE");
}

TEST_F(GPlayerPick, ThroughTheDispatcherSceneInputNodesHearAPressBeforeThePointingSensors)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
DEF Mouse MouseSensor { }
DEF Dev DeviceSensor { eventType "mousedown" }
Group { children [
  DEF Touch TouchSensor { }
  Shape { geometry Box { } }
] }
)");
    if (HasFatalFailure())
        return;
    log.watch(def("Mouse"), {"lButton"});
    log.watch(def("Dev"), {"event"});
    log.watch(def("Touch"), {"isOver", "isActive", "touchTime"});
    player->setTime(2);
    CEventDispatcher& d = player->dispatcher;
    const Point3<float> centre = pixelOf({0, 0, 0});

    d.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft, centre, false);
    EXPECT_EQ(log.take(), "lButton=TRUE event=Event{ } isOver=TRUE isActive=TRUE");
    d.OnButtonUp(0, IEventHandler::kButtonLeft, centre);
    EXPECT_EQ(log.take(), "lButton=FALSE isActive=FALSE touchTime=2");
}

// Sensors a Script makes and adds after the world was read get input: the first frame that meets
// them files them with the player, once.
TEST_F(GPlayerPick, SensorsAScriptAddsAtRunTimeHearInput)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 }
DEF Holder Group { }
DEF Maker Script {
  field SFNode holder USE Holder
  url "vrmlscript:
    function initialize() {
      holder.addChildren = Browser.createVrmlFromString(
        'StringSensor { } MouseSensor { } Group { children [ TouchSensor { } Shape { geometry Box { } } ] }');
    }"
}
)",
         3);
    if (HasFatalFailure())
        return;
    auto* children = dynamic_cast<SnMFNode*>(def("Holder")->getField("children"));
    ASSERT_TRUE(children);
    ASSERT_EQ(children->getNum(), 3);
    SnNode* text = children->get1(0);
    SnNode* mouse = children->get1(1);
    SnNode* touch = dynamic_cast<SnMFNode*>(children->get1(2)->getField("children"))->get1(0);
    ASSERT_TRUE(dynamic_cast<SnStringSensor*>(text));
    ASSERT_TRUE(dynamic_cast<SnTouchSensor*>(touch));
    log.watch(text, {"enteredText"});
    log.watch(mouse, {"lButton"});
    log.watch(touch, {"isActive", "touchTime"});
    player->setTime(3);

    CEventDispatcher& d = player->dispatcher;
    for (char c : {'h', 'i'})
        d.OnChar(0, int8_t(c));
    EXPECT_EQ(log.take(), "enteredText=h enteredText=hi");
    const Point3<float> centre = pixelOf({0, 0, 0});
    d.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft, centre, false);
    d.OnButtonUp(0, IEventHandler::kButtonLeft, centre);
    EXPECT_EQ(log.take(), "lButton=TRUE isActive=TRUE lButton=FALSE isActive=FALSE touchTime=3");

    // Filed once: more frames do not file them again.
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    d.OnChar(0, int8_t('!'));
    EXPECT_EQ(log.take(), "enteredText=hi!");
}

// A hover over a shell cut into pieces (a 200 x 200 grid, 40,000 vertices) reads the normals
// under the pointer: once taken back from the source, the piece keeps them through the frames
// that follow, so that later hovers compute none and give the same normal, bit for bit.
TEST_F(GPlayerPick, HoversOverACutShellBetweenFramesComputeNoNormals)
{
    const int n = 200;
    std::string world =
        "#VRML V2.0 utf8\nViewpoint { position 0 0 12 }\n"
        "Transform { translation 3 -2 -5 rotation 0 0 1 0.4 scale 2 2 2 children [\n"
        " DEF Touch TouchSensor { }\n"
        " Shape { appearance Appearance { material Material { } }\n"
        "  geometry IndexedFaceSet { creaseAngle 3 solid FALSE coord Coordinate { "
        "point [\n";
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            world += std::to_string(-3 + 6.0 * c / (n - 1)) + " " +
                std::to_string(-3 + 6.0 * r / (n - 1)) + " " +
                std::to_string(0.1 * std::sin(0.37 * (r + 2 * c))) + ",\n";
    world += "] }\n  coordIndex [\n";
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            world += std::to_string(a) + " " + std::to_string(a + 1) + " " +
                std::to_string(a + n + 1) + " " + std::to_string(a + n) + " -1\n";
        }
    world += "] } }\n] }\nShape { geometry Box { size 0.1 0.1 0.1 } }\n"
             "DEF Sink Transform { }\nROUTE Touch.hitNormal_changed TO Sink.set_translation\n";
    Show(world.c_str(), 2);
    if (HasFatalFailure())
        return;
    auto* touch = static_cast<SnTouchSensor*>(def("Touch"));
    ASSERT_TRUE(touch && def("Sink"));
    log.watch(touch, {"isOver"});
    // The hit normal, as the route hands it on.
    auto hitNormal = [&] {
        GString text;
        def("Sink")->getField("translation")->get(text);
        Point3<float> p;
        EXPECT_EQ(3, std::sscanf(text.getString(), "%f %f %f", &p.x, &p.y, &p.z));
        return p;
    };

    // The grid's box is under both points (in the shell's frame about (-1.4, 1.5) and (1.3, -1.6),
    // one in each piece).
    const Point3<float> points[] = {{0.35f, 0.1f, 0}, {0.7f, -0.55f, 0}};
    std::vector<Point3<float>> normals;
    for (Point3<float> const& at : points) {
        move(at);
        normals.push_back(hitNormal());
        DrawAsWindow();
    }
    EXPECT_EQ(log.take(), "isOver=TRUE");
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + ", point " + std::to_string(k));
            const int64_t computed = GShell::VertexNormalComputations();
            move(points[k]);
            EXPECT_EQ(0, GShell::VertexNormalComputations() - computed);
            const Point3<float> normal = hitNormal();
            EXPECT_EQ(0, std::memcmp(&normal, &normals[k], sizeof normal));
            EXPECT_LT(std::fabs(normal.Length() - 1), 1e-4f);
            DrawAsWindow();
        }
}
