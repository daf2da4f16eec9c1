#pragma once
// GWorldClock: the world's own clock. By default it follows the global clock (GTime); it can be
// frozen, and in relative time it runs at a rate of its own between two bounds, wrapping to the
// other bound when it passes one. The player advances it once per tick and publishes the time of
// the tick (what `time_changed` carries), which is never negative.

#include <cfloat>
#include <cstdint>

// One advance of a world clock to the global time g, answering the clock's value. Any holder of
// the clock's members (the player keeps them as options of its own) advances through this.
template <class Clock> double AdvanceWorldClock(Clock& c, double g)
{
    if (c.clockFrozen) {
        c.lastClockTime = g;
        return c.worldTime;
    }
    if (c.realTimeClock) {
        c.worldTime = c.lastClockTime = g;
        return g;
    }
    const double d = (g - c.lastClockTime) * c.timeRate;
    c.worldTime += d;
    // A wrap lands exactly on the other bound; the rest of the step is dropped.
    if (d > 0 && c.worldTime > c.timeStop) {
        ++c.loopCount;
        c.worldTime = c.timeStart;
    } else if (d <= 0 && c.worldTime < c.timeStart) {
        ++c.loopCount;
        c.worldTime = c.timeStop;
    }
    c.lastClockTime = g;
    return c.worldTime;
}

class GWorldClock {
public:
    // Starts at world time 0, following the global clock from now.
    GWorldClock();

    // Advances the clock to the global time g (now when not given) and answers its value.
    double Advance();
    double Advance(double g);
    // The clock starts again at timeStart: worldStartTime and lastClockTime become now.
    void Reset();

    // Brings the tick's time up to date: the advanced clock, or the frozen value. Answers false
    // when nothing is to be published (frozen, with a time set from outside in force).
    bool Tick();
    // Publishes t as the time of the tick. While frozen the clock also keeps t, so that it
    // continues from there when released. Answers the published time.
    double Publish(double t);

    // "pause": holds or releases the clock; the step while held is never counted.
    void SetFrozen(bool on);
    // "relativeTime": off follows the global clock; on runs at the rate between the bounds.
    void SetRelativeTime(bool on);
    // A rate that is not a finite number is refused (false).
    bool SetRate(double rate);
    // Bounds below 0 are raised to 0; a stop below the start is refused (false).
    bool SetBounds(double start, double stop);

    double worldTime = 0;    // the running value
    double currentTime = 0;  // the time of the current tick
    double timeRate = 1.0;   // world seconds per global second (relative time only)
    double timeStart = 0;    // lower bound (relative time only)
    double timeStop = DBL_MAX;
    int64_t loopCount = 0;  // wraps since the last reset
    bool clockFrozen = false;
    bool realTimeClock = true;
    bool timeSetThisTick = false;
    double worldStartTime;  // global time of the last reset
    double lastClockTime;   // global time of the last advance
};
