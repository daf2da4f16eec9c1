/*
 * Turns global time into the time published for each tick. Tick advances or holds the clock and
 * passes the result to Publish, which also accepts times from outside. SetFrozen and
 * SetRelativeTime move lastClockTime to now, so the next step measures only from the switch.
 */
#include "render/GWorldClock.h"

#include <cmath>

#include "render/GTime.h"

GWorldClock::GWorldClock()
{
    worldStartTime = lastClockTime = GTime::GetGlobalTime(-1);
}

double GWorldClock::Advance()
{
    return Advance(GTime::GetGlobalTime(-1));
}

double GWorldClock::Advance(double g)
{
    return AdvanceWorldClock(*this, g);
}

void GWorldClock::Reset()
{
    worldStartTime = lastClockTime = GTime::GetGlobalTime(-1);
    loopCount = 0;
    worldTime = timeStart;
}

bool GWorldClock::Tick()
{
    // The flag stays set here, so later ticks also answer false until the clock is released.
    if (clockFrozen && timeSetThisTick)
        return false;
    Publish(clockFrozen ? worldTime : Advance());
    // Publish has just set the flag; left set, it would make the next frozen tick take this time
    // for an outside one.
    timeSetThisTick = false;
    return true;
}

double GWorldClock::Publish(double t)
{
    currentTime = t > 0 ? t : 0.0;  // a NaN too
    if (clockFrozen) {
        lastClockTime = GTime::GetGlobalTime(-1);
        worldTime = currentTime;
    }
    timeSetThisTick = true;
    return currentTime;
}

void GWorldClock::SetFrozen(bool on)
{
    clockFrozen = on;
    lastClockTime = GTime::GetGlobalTime(-1);
}

void GWorldClock::SetRelativeTime(bool on)
{
    realTimeClock = !on;
    lastClockTime = GTime::GetGlobalTime(-1);
}

bool GWorldClock::SetRate(double rate)
{
    if (!std::isfinite(rate))
        return false;
    timeRate = rate;
    return true;
}

bool GWorldClock::SetBounds(double start, double stop)
{
    // NaN is refused first, because the clamps below would turn it into 0.
    if (std::isnan(start) || std::isnan(stop))
        return false;
    start = start > 0 ? start : 0.0;
    stop = stop > 0 ? stop : 0.0;
    if (stop < start)
        return false;
    timeStart = start;
    timeStop = stop;
    return true;
}
