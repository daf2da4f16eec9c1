// The small behaviours of the other sensors: trigger events, whether a touch sensor wants the
// drag motion, and how the proximity and visibility sensors report leaving and measure their box.

#include <gtest/gtest.h>

#include "EventLog.h"
#include "input/SnPlaneSensor.h"
#include "input/SnProximitySensor.h"
#include "input/SnTouchSensor.h"
#include "input/SnTriggerSensor.h"
#include "input/SnVisibilitySensor.h"
#include "player/GPlayer.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "support/NodeRef.h"
#include "support/WorldText.h"

namespace {

}  // namespace

// Drives sensors directly, without drawing a frame: each test builds its nodes, sets fields or
// calls a method, then checks return values, cached members or the text gathered by an EventLog.
// The log's take() hands over the events since the previous call and empties it, so each
// expectation covers only the steps just before it. Nodes that need the time or a redraw get a
// player through setBrowser first.
TEST(SensorEvents, TriggerSensorSendsActivityAndForTrueATimeStamp)
{
    auto player = MakeNode<GPlayer>();
    auto trigger = MakeNode<SnTriggerSensor>();
    trigger->setBrowser(player.get());
    player->setTime(42);
    EventLog log;
    log.watch(trigger.get(), {"isActive", "triggerTime"});
    trigger->enabled.setValue(false);  // not consulted

    SnSFBool on(true), off(false);
    trigger->set_trigger(&on);
    // Repeating TRUE is not filtered out as unchanged: both events are sent again.
    trigger->set_trigger(&on);
    EXPECT_EQ(log.take(), "isActive=TRUE triggerTime=42 isActive=TRUE triggerTime=42");
    trigger->set_trigger(&off);
    EXPECT_EQ(log.take(), "isActive=FALSE");
    // Unlike set_trigger, this input passes TRUE on without a triggerTime.
    trigger->set_isActive(&on);
    EXPECT_EQ(log.take(), "isActive=TRUE");
}

TEST(SensorEvents, TouchSensorWantsTheDragOnlyForRoutedHitOrActivity)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(R"(#VRML V2.0 utf8
DEF ClickOnly TouchSensor { }
DEF Hits TouchSensor { }
DEF Active TouchSensor2 { }
DEF Drag PlaneSensor { }
DEF Target PlaneSensor { }
ROUTE ClickOnly.touchTime TO Target.set_enabled
ROUTE Hits.hitPoint_changed TO Target.set_offset
ROUTE Active.isActive TO Target.set_autoOffset
)"),
              0)
        << w.reporter.all();
    // The answer depends on which outputs are routed: touchTime alone does not need the motion,
    // while hitPoint or isActive does. Drag has no route leaving it and still answers true, so the
    // plane sensor does not depend on routes.
    const struct {
        const char* name;
        bool wants;
    } cases[] = {{"ClickOnly", false}, {"Hits", true}, {"Active", true}, {"Drag", true}};
    for (const auto& c : cases) {
        auto* sensor = dynamic_cast<SnGeometrySensor*>(w.def(c.name));
        ASSERT_NE(sensor, nullptr) << c.name;
        EXPECT_EQ(sensor->NeedMouseDrag(), c.wants) << c.name;
    }
}

TEST(SensorEvents, LeavingSendsExitTimeThenIsActiveOnlyWhenActive)
{
    auto proximity = MakeNode<SnProximitySensor>();
    auto visibility = MakeNode<SnVisibilitySensor>();
    EventLog log;
    log.watch(proximity.get(), {"isActive", "exitTime"});
    log.watch(visibility.get(), {"isActive", "exitTime"});

    // Neither sensor is active yet, so the time 3 must not show up as an exitTime.
    proximity->SetUnused(3);
    visibility->SetUnused(3);
    EXPECT_EQ(log.take(), "");
    proximity->isActive.setValue(true);
    visibility->isActive.setValue(true);
    // Drops the two isActive=TRUE events that the setValue calls have just logged.
    log.take();
    proximity->SetUnused(4.5);
    visibility->SetUnused(5);
    // One log watches both nodes, so the text follows the order of the calls. A route on isActive
    // can rely on exitTime being set already.
    EXPECT_EQ(log.take(), "exitTime=4.5 isActive=FALSE exitTime=5 isActive=FALSE");
}

TEST(SensorEvents, RegionBoxes)
{
    auto proximity = MakeNode<SnProximitySensor>();
    BBox3<float> box;
    EXPECT_TRUE(proximity->getBBoxEx(box));  // size 0 0 0: a point, not empty
    proximity->center.setValue(Point3<float>(1, 2, 3));
    proximity->size.setValue(Point3<float>(2, 4, 6));
    EXPECT_TRUE(proximity->getBBoxEx(box));
    // The box is the center plus and minus half the size: 1 2 3 minus 1 2 3 gives 0 0 0, and plus
    // gives 2 4 6.
    EXPECT_EQ(box.min, Point3<float>(0, 0, 0));
    EXPECT_EQ(box.max, Point3<float>(2, 4, 6));

    auto visibility = MakeNode<SnVisibilitySensor>();
    // One negative component is enough to make the box unusable, even with the other two positive.
    visibility->size.setValue(Point3<float>(-1, 1, 1));
    EXPECT_FALSE(visibility->getBBoxEx(box));
}

TEST(SensorEvents, ProximityChangesForgetTheCachedStateAndAskForARedraw)
{
    auto player = MakeNode<GPlayer>();
    auto proximity = MakeNode<SnProximitySensor>();
    proximity->setBrowser(player.get());
    for (const char* field : {"center", "size", "enabled"}) {
        // Both cached members are seeded again in every pass, since the previous field has already
        // reset them.
        proximity->infiniteBox = 1;
        proximity->lastPosition = Point3<float>(1, 2, 3);
        player->clearRedraw();
        // The text has to parse as the field's own type, and it differs from the default so that
        // the value really changes.
        proximity->getField(field)->set(std::string(field) == "enabled" ? "FALSE" : "1 1 1");
        EXPECT_EQ(proximity->infiniteBox, -1) << field;
        // -1e35 is the reset value of lastPosition, compared exactly.
        EXPECT_EQ(proximity->lastPosition.x, -1e35f) << field;
        EXPECT_TRUE(player->getRedraw()) << field;
    }
    proximity->infiniteBox = 1;
    player->clearRedraw();
    proximity->position.setValue(Point3<float>(5, 5, 5));  // an output: nothing to forget
    EXPECT_EQ(proximity->infiniteBox, 1);
    EXPECT_FALSE(player->getRedraw());

    auto visibility = MakeNode<SnVisibilitySensor>();
    visibility->setBrowser(player.get());
    visibility->size.set("1 1 1");
    EXPECT_TRUE(player->getRedraw());
    player->clearRedraw();
    // Only the size asks for a redraw here; a new visibilityLimit does not.
    visibility->visibilityLimit.set("10");
    EXPECT_FALSE(player->getRedraw());
}

TEST(SensorEvents, GeometrySensorsAnswerTraversalsByEnabledAndDrawNothing)
{
    auto sensor = MakeNode<SnPlaneSensor>();
    GTraversal t;
    EXPECT_EQ(t.Do(sensor.get()), 1);
    // The same node gives 1 while enabled and 0 afterwards, so enabled is read at each traversal.
    sensor->enabled.setValue(false);
    EXPECT_EQ(t.Do(sensor.get()), 0);
    GglRenderTraversal render;
    EXPECT_EQ(render.Do(sensor.get()), 0);
}
