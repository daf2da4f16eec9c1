#pragma once
// SnTimeSensor: the clock of animations. Once per tick it turns the world time, its start and
// stop times, cycle interval and loop flag into the events isActive, cycleTime, fraction and
// time. Start and stop times arriving while it runs follow the rules of set_startTime and
// set_stopTime.

#include "input/SnSensor.h"
#include "scenegraph/SnSFNumber.h"

class SnTimeSensor : public SnSensor {
    SN_NODE_DECLARE(SnTimeSensor);

public:
    SnTimeSensor();

    // One tick at world time now. Answers whether the sensor was active on entry or is now.
    // Events go out in this order: isActive TRUE, cycleTime before fraction while running
    // (fraction before cycleTime when stopping), time, isActive FALSE, a pending startTime.
    int OnTimeChange(double now) override;

    using SnSensor::Do;
    // Files the sensor with the player when the scene information has not (a sensor added after
    // the world was installed); answers 1.
    int Do(GglRenderTraversal& t) override;
    // Other walks leave a time sensor alone: 1.
    int Do(GTraversal& t) override;

    // Incoming start and stop times (SnSFTime values). A start time arriving while the sensor
    // runs waits until it stops; a stop time before the start time is ignored while running.
    void set_startTime(SnField* value);
    void set_stopTime(SnField* value);

    // The time the current run ends, -1 for a looping sensor without end.
    virtual double getEffectiveStopTime();
    // The length of the current run: effective stop minus start, or the cycle interval.
    virtual double getEffectiveDuration();

    SnSFTime cycleInterval {1};
    SnSFBool loop;
    SnSFTimeAbs startTime;
    SnSFTimeAbs stopTime;
    SnSFTime cycleTime;
    SnSFFloat fraction;
    SnSFTime time;

private:
    double lastTickTime = -1.1233333;  // 0 or below: no tick yet
    double lastRemainder = 0;          // position within the cycle at the previous tick
    double pendingStart = 0;           // a start time received while active
    double pendingStartArrival = 0;    // the world time it arrived
    bool intervalWarned = false;       // an unusable cycleInterval was reported
};
