// Sensors read from VRML97 text with routes between them and viewing nodes: the values from the
// file, and events that travel along the routes (through the time sensor's start-time handler
// and the "_changed" names of outputs).

#include <gtest/gtest.h>

#include "input/SnPlaneSensor.h"
#include "input/SnProximitySensor.h"
#include "input/SnTimeSensor.h"
#include "input/SnTouchSensor.h"
#include "render/GTraversal.h"
#include "scenegraph/SnProtoInstance.h"
#include "support/WorldText.h"
#include "view/SnFog.h"
#include "view/SnViewpoint.h"

using worldtext::World;

TEST(SensorRead, ValuesAndRoutesBetweenSensorsAndNodes)
{
    World w;
    ASSERT_EQ(w.readText(R"(#VRML V2.0 utf8
DEF View Viewpoint { position 0 0 20 }
DEF Haze Fog { visibilityRange 100 }
DEF Touch TouchSensor { enabled FALSE }
DEF Clock TimeSensor { cycleInterval 4 loop FALSE }
DEF Drag PlaneSensor { minPosition -1 -2 maxPosition 1 2 offset 0 0.5 0 autoOffset FALSE }
DEF Near ProximitySensor { center 0 1 0 size 10 10 10 }
ROUTE Touch.touchTime TO Clock.set_startTime
ROUTE Clock.fraction_changed TO Haze.set_visibilityRange
ROUTE Clock.isActive TO Touch.set_enabled
ROUTE Drag.translation_changed TO Near.set_center
ROUTE Near.isActive TO View.set_bind
ROUTE Near.position_changed TO Drag.set_offset
)"),
              0)
        << w.reporter.all();
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();

    auto* touch = dynamic_cast<SnTouchSensor*>(w.def("Touch"));
    auto* clock = dynamic_cast<SnTimeSensor*>(w.def("Clock"));
    auto* drag = dynamic_cast<SnPlaneSensor*>(w.def("Drag"));
    auto* nearby = dynamic_cast<SnProximitySensor*>(w.def("Near"));
    auto* haze = dynamic_cast<SnFog*>(w.def("Haze"));
    auto* view = dynamic_cast<SnViewpoint*>(w.def("View"));
    ASSERT_TRUE(touch && clock && drag && nearby && haze && view);

    EXPECT_EQ(view->position.getValue(), Point3<float>(0, 0, 20));
    EXPECT_FALSE(touch->enabled.getValue());
    EXPECT_DOUBLE_EQ(clock->cycleInterval.getValue(), 4);
    EXPECT_EQ(drag->minPosition.getValue(), Point2d<float>(-1, -2));
    EXPECT_EQ(drag->maxPosition.getValue(), Point2d<float>(1, 2));
    EXPECT_EQ(drag->offset.getValue(), Point3<float>(0, 0.5f, 0));
    EXPECT_FALSE(drag->autoOffset.getValue());
    EXPECT_EQ(nearby->size.getValue(), Point3<float>(10, 10, 10));

    // A click starts the clock (it is inactive, so the start time is taken at once); a tick a
    // quarter into the cycle sends the fraction on to the fog and activates the touch sensor.
    touch->touchTime.setValue(3);
    EXPECT_DOUBLE_EQ(clock->startTime.getValue(), 3);
    clock->OnTimeChange(4);
    EXPECT_TRUE(clock->isActive.getValue());
    EXPECT_FLOAT_EQ(haze->visibilityRange.getValue(), 0.25f);
    EXPECT_TRUE(touch->enabled.getValue());

    drag->translation.setValue(Point3<float>(1, 2, 0));
    EXPECT_EQ(nearby->center.getValue(), Point3<float>(1, 2, 0));
    nearby->position.setValue(Point3<float>(4, 5, 6));
    EXPECT_EQ(drag->offset.getValue(), Point3<float>(4, 5, 6));
}

TEST(SensorRead, EveryProtoInstanceHasItsOwnSensors)
{
    World w;
    ASSERT_EQ(w.readText(R"(#VRML V2.0 utf8
PROTO Clock [ ] { TimeSensor { loop TRUE } }
DEF A Clock { }
DEF B Clock { }
)"),
              0)
        << w.reporter.all();
    auto* a = dynamic_cast<SnProtoInstance*>(w.def("A"));
    auto* b = dynamic_cast<SnProtoInstance*>(w.def("B"));
    ASSERT_TRUE(a && b);
    GTraversal t;
    t.Do(a);
    t.Do(b);
    ASSERT_EQ(a->getNodes().getNum(), 1);
    ASSERT_EQ(b->getNodes().getNum(), 1);
    auto* sensorA = dynamic_cast<SnTimeSensor*>(a->getNodes().get1(0));
    auto* sensorB = dynamic_cast<SnTimeSensor*>(b->getNodes().get1(0));
    ASSERT_TRUE(sensorA && sensorB);
    EXPECT_NE(sensorA, sensorB);
    EXPECT_TRUE(sensorA->loop.getValue());
    EXPECT_TRUE(sensorB->loop.getValue());
}
