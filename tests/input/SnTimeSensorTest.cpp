// The time sensor's ticks: start, cycles, looping, stop times, the silence about runs that ended
// before the first tick, start and stop times arriving while it runs, and unusable intervals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EventLog.h"
#include "base/Ref.h"
#include "input/SnTimeSensor.h"
#include "player/GPlayer.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnConnectionBase.h"
#include "support/WarningLog.h"

namespace {

class TimeSensorTest : public testing::Test {
protected:
    TimeSensorTest() : player(new GPlayer), sensor(new SnTimeSensor)
    {
        sensor->setBrowser(player);
        log.watch(sensor, {"isActive", "cycleTime", "fraction", "time", "startTime", "stopTime"});
    }

    // A new sensor in place of the fixture's, its running events watched.
    void fresh(bool loop)
    {
        sensor.Clear();
        sensor = new SnTimeSensor;
        sensor->setBrowser(player);
        log.watch(sensor, {"isActive", "cycleTime", "fraction", "time"});
        sensor->loop.setValue(loop);
    }
    // One tick at world time now; answers the events it sent.
    std::string tick(double now)
    {
        player->setTime(now);
        sensor->OnTimeChange(now);
        return log.take();
    }
    void set(const char* field, const char* value)
    {
        sensor->getField(field)->set(value);
        log.take();
    }
    // An incoming start or stop time, as a route delivers it.
    std::string send(void (SnTimeSensor::*handler)(SnField*), double value)
    {
        SnSFTime event(value);
        (sensor->*handler)(&event);
        return log.take();
    }

    Ref<GPlayer> player;
    Ref<SnTimeSensor> sensor;
    EventLog log;
};

}  // namespace

TEST_F(TimeSensorTest, OneCycleFromStartToEnd)
{
    set("startTime", "1");
    EXPECT_EQ(tick(0.5), "");
    EXPECT_EQ(tick(1.25), "isActive=TRUE cycleTime=1 fraction=0.25 time=1.25");
    EXPECT_EQ(tick(1.25), "");  // the same time again sends nothing
    EXPECT_EQ(tick(1.5), "fraction=0.5 time=1.5");
    EXPECT_EQ(tick(2.1), "fraction=1 cycleTime=2 time=2.1 isActive=FALSE");
    EXPECT_EQ(tick(3), "");
}

TEST_F(TimeSensorTest, AWholeRunBetweenTwoTicksIsReportedInOne)
{
    set("startTime", "10");
    EXPECT_EQ(tick(5), "");
    EXPECT_EQ(tick(12), "isActive=TRUE fraction=1 cycleTime=12 time=12 isActive=FALSE");
}

TEST_F(TimeSensorTest, RunsThatEndedBeforeTheFirstTickStaySilentUnlessLooping)
{
    EXPECT_EQ(tick(5), "");
    set("loop", "TRUE");
    EXPECT_EQ(tick(5.25), "isActive=TRUE cycleTime=5 fraction=0.25 time=5.25");
}

TEST_F(TimeSensorTest, LoopingWrapsSendCycleTime)
{
    set("loop", "TRUE");
    set("cycleInterval", "2");
    EXPECT_EQ(tick(0.5), "isActive=TRUE cycleTime=0 fraction=0.25 time=0.5");
    EXPECT_EQ(tick(1.5), "fraction=0.75 time=1.5");
    EXPECT_EQ(tick(2.5), "cycleTime=2 fraction=0.25 time=2.5");
}

TEST_F(TimeSensorTest, StopTimes)
{
    const struct {
        bool loop;
        const char* stop;
        double end;  // the tick that stops it
        const char* events;
    } cases[] = {
        // Looping until a stop time inside a cycle: the fraction of the cycle at the stop.
        {true, "2.5", 3, "fraction=0.5 time=3 isActive=FALSE"},
        // A whole number of cycles: fraction 1 and the cycle time of the stop.
        {true, "2", 2.25, "fraction=1 cycleTime=2 time=2.25 isActive=FALSE"},
        // Not looping, a stop after the first cycle: the cycle ends it.
        {false, "5", 1.5, "fraction=1 cycleTime=1 time=1.5 isActive=FALSE"},
    };
    for (const auto& c : cases) {
        fresh(c.loop);
        sensor->stopTime.set(c.stop);
        tick(0.5);
        EXPECT_EQ(tick(c.end), c.events) << c.stop;
        EXPECT_FALSE(sensor->isActive.getValue());
    }
}

TEST_F(TimeSensorTest, AStopTimeNotAfterTheStartIsIgnored)
{
    set("loop", "TRUE");
    set("startTime", "2");
    set("stopTime", "1");
    tick(2.5);
    EXPECT_EQ(tick(100.5), "fraction=0.5 time=100.5");
    EXPECT_DOUBLE_EQ(sensor->getEffectiveStopTime(), -1);
    EXPECT_DOUBLE_EQ(sensor->getEffectiveDuration(), 1);
}

TEST_F(TimeSensorTest, DisablingWhileActiveSendsOnlyIsActive)
{
    set("loop", "TRUE");
    tick(0.5);
    set("enabled", "FALSE");
    EXPECT_EQ(tick(0.75), "isActive=FALSE");
    EXPECT_EQ(tick(1), "");
}

TEST_F(TimeSensorTest, AStartTimeWhileActiveWaitsForTheEnd)
{
    tick(0.5);
    EXPECT_EQ(send(&SnTimeSensor::set_startTime, 5), "");
    EXPECT_DOUBLE_EQ(sensor->startTime.getValue(), 0);
    EXPECT_EQ(tick(1.5), "fraction=1 cycleTime=1 time=1.5 isActive=FALSE startTime=5");
    EXPECT_EQ(tick(5.5), "isActive=TRUE cycleTime=5 fraction=0.5 time=5.5");

    // Inactive: taken at once.
    EXPECT_EQ(tick(6.5), "fraction=1 cycleTime=6 time=6.5 isActive=FALSE");
    EXPECT_EQ(send(&SnTimeSensor::set_startTime, 8), "startTime=8");
}

// A start time of now arriving after the sensor already ran (inactive) in this tick, as from a
// script fed by a clock later in the list: the re-run within the tick begins the cycle with its
// cycle time and fraction 0, and the cycle runs on to its end.
TEST_F(TimeSensorTest, AStartWithinATickItAlreadyRanInBeginsTheCycle)
{
    const struct {
        bool loop;
        const char* later;  // the events of the tick at 1.5
        const char* end;    // and at 2.25
    } cases[] = {
        {false, "fraction=0.5 time=1.5", "fraction=1 cycleTime=2 time=2.25 isActive=FALSE"},
        {true, "fraction=0.5 time=1.5", "cycleTime=2 fraction=0.25 time=2.25"},
    };
    for (const auto& c : cases) {
        fresh(c.loop);
        sensor->startTime.setValue(50);
        EXPECT_EQ(tick(0.5), "");
        EXPECT_EQ(tick(1), "") << c.loop;
        send(&SnTimeSensor::set_startTime, 1);
        EXPECT_EQ(tick(1), "isActive=TRUE cycleTime=1 fraction=0 time=1") << c.loop;
        EXPECT_EQ(tick(1.5), c.later) << c.loop;
        EXPECT_EQ(tick(2.25), c.end) << c.loop;
    }
}

TEST_F(TimeSensorTest, StopTimesArrivingWhileActive)
{
    set("loop", "TRUE");
    set("startTime", "1");
    tick(1.5);
    EXPECT_EQ(send(&SnTimeSensor::set_stopTime, 0.5), "");  // before the start: ignored
    EXPECT_EQ(send(&SnTimeSensor::set_stopTime, 3), "stopTime=3");
    EXPECT_DOUBLE_EQ(sensor->getEffectiveStopTime(), 3);
    EXPECT_DOUBLE_EQ(sensor->getEffectiveDuration(), 2);

    // A start and a stop of the same value in one cascade restart the sensor at that time.
    player->setTime(2);
    EXPECT_EQ(send(&SnTimeSensor::set_startTime, 2), "");
    EXPECT_EQ(send(&SnTimeSensor::set_stopTime, 2), "startTime=2 stopTime=2");
}

TEST_F(TimeSensorTest, AnIntervalOfZeroOrLessSendsNoUndefinedValues)
{
    WarningLog warnings;
    set("loop", "TRUE");
    tick(0.5);
    for (const char* interval : {"0", "-1"}) {
        set("cycleInterval", interval);
        const std::string events = tick(1);
        EXPECT_TRUE(events.empty() || events == "isActive=FALSE") << interval << ": " << events;
        EXPECT_FALSE(sensor->isActive.getValue());
        EXPECT_TRUE(std::isfinite(sensor->fraction.getValue()));
        EXPECT_EQ(tick(2), "");
    }
    // The world hears of it once, however many ticks pass.
    ASSERT_EQ(warnings.warnings.size(), 1u) << warnings.all();
    EXPECT_TRUE(warnings.said("cycleInterval 0 is not above 0")) << warnings.all();
}

TEST(TimeSensorScheduling, AStartTimeSetDuringATickRunsTheSensorInThatTick)
{
    // The first sensor's end starts the second at the same world time; the scene information
    // runs the second again within the tick although it came first in the list.
    Ref<GPlayer> player(new GPlayer);
    Ref<SnTimeSensor> second(new SnTimeSensor), first(new SnTimeSensor);
    for (SnTimeSensor* s : {second.get(), first.get()})
        s->setBrowser(player);
    player->sceneInfo = new SnSceneInfo;  // the player's own from here
    SnSceneInfo& info = *player->sceneInfo;
    info.RegisterTimeSensor(second);
    info.RegisterTimeSensor(first);

    struct Restart : SnConnectionBase {
        SnTimeSensor* target;
        explicit Restart(SnTimeSensor* t) : target(t) { }
        int OnTrigger(SnField* source) override
        {
            auto* active = static_cast<SnSFBool*>(source);
            if (!active->getValue()) {
                SnSFTime now(target->getTime());
                target->set_startTime(&now);
            }
            return 0;
        }
        using SnConnectionBase::OnTrigger;
    };
    first->isActive.addConnection(new Restart(second), false);
    second->startTime.setValue(100);  // far in the future

    EventLog log;
    log.watch(second, {"isActive", "startTime"});
    player->setTime(0.5);
    info.TriggerTimeSensors(0.5);
    EXPECT_EQ(log.take(), "");
    player->setTime(1.5);
    info.TriggerTimeSensors(1.5);
    EXPECT_EQ(log.take(), "startTime=1.5 isActive=TRUE");
    EXPECT_EQ(info.scheduledNodes.getNum(), 0);
}

TEST_F(TimeSensorTest, EffectiveStopAndDuration)
{
    const struct {
        bool loop;
        double start, stop, interval, effectiveStop, duration;
    } cases[] = {
        {false, 2, 0, 3, 5, 3},  // no stop: one cycle
        {true, 2, 0, 3, -1, 3},  // no stop: no end; the duration is a cycle
        {false, 2, 4, 3, 4, 2},  // a stop inside the first cycle
        {false, 2, 9, 3, 5, 3},  // a stop after it
        {true, 2, 9, 3, 9, 7},
    };
    for (const auto& c : cases) {
        sensor->loop.setValue(c.loop);
        sensor->startTime.setValue(c.start);
        sensor->stopTime.setValue(c.stop);
        sensor->cycleInterval.setValue(c.interval);
        EXPECT_DOUBLE_EQ(sensor->getEffectiveStopTime(), c.effectiveStop) << c.stop;
        EXPECT_DOUBLE_EQ(sensor->getEffectiveDuration(), c.duration) << c.stop;
    }
}
