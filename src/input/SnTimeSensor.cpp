#include "input/SnTimeSensor.h"

#include <algorithm>
#include <cmath>

#include "base/GReporter.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTimeSensor, SnSensor)

SnTimeSensor::SnTimeSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("cycleInterval", cycleInterval, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("loop", loop, SnFieldKindExposedField);
    r.field("startTime", startTime, SnFieldKindExposedField,
            SN_FIELD_HANDLER(SnTimeSensor::set_startTime));
    r.field("stopTime", stopTime, SnFieldKindExposedField,
            SN_FIELD_HANDLER(SnTimeSensor::set_stopTime));
    r.field("cycleTime", cycleTime, SnFieldKindEventOut);
    r.field("fraction", fraction, SnFieldKindEventOut);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("time", time, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

namespace {

// The value of an incoming time event; false for an event of another type.
bool timeOf(SnField* value, double& t)
{
    if (!value || !value->IsA(SnSFTime::info))
        return false;
    t = static_cast<SnSFTime*>(value)->getValue();
    return true;
}

}  // namespace

int SnTimeSensor::OnTimeChange(double now)
{
    const bool wasActive = isActive.getValue();
    const double S = startTime.getValue();
    const double T = stopTime.getValue();
    const double I = cycleInterval.getValue();

    // Without a usable cycle (an interval of 0 or less would give no defined fraction) the
    // sensor never runs; the world hears of it once.
    if (!(I > 0) && enabled.getValue() && now >= S && !intervalWarned) {
        intervalWarned = true;
        IBrowserContext* player = getBrowser();
        if (GReporter* reporter = player ? player->GetReporter() : GReporter::current)
            reporter->Warning("TimeSensor%s%s: cycleInterval %g is not above 0; it does not run",
                              getName().isEmpty() ? "" : " ", getName().getString(), I);
    }
    // Disabled, not started yet, or without a usable cycle: the sensor does not run.
    if (!enabled.getValue() || now < S || !(I > 0)) {
        if (wasActive)
            isActive.setValue(false);
        lastTickTime = now;
        return wasActive;
    }

    // A stop time after the start time ends the run at this tick once reached.
    if (T > S) {
        const double end = loop.getValue() ? T : std::min(T, S + I);
        if (now >= end - 1e-7) {
            if (!wasActive) {
                // Silent about a run that ended before the sensor ever ticked, or that the
                // previous tick already saw; a run lying wholly between two ticks is reported.
                if (lastTickTime > S || lastTickTime <= 0) {
                    lastTickTime = now;
                    return false;
                }
                isActive.setValue(true);
            }
            if (lastTickTime != now) {
                const double r = std::fmod(end - S, I);
                fraction.setValue(r < 1e-9 && end > S ? 1.0f : float(r / I));
                if (r <= 1e-4)
                    cycleTime.setValue(end);
                time.setValue(now);
            }
            if (isActive.getValue())
                isActive.setValue(false);
            if (pendingStart >= now)
                startTime.setValue(pendingStart);
            lastTickTime = now;
            return wasActive;
        }
    }

    const double n = std::floor((now - S) / I);
    const double r = std::fmod(now - S, I);
    const double cycleStart = n * I + S;
    if (loop.getValue()) {
        if (!wasActive)
            isActive.setValue(true);
        if (r <= 1e-4 || !wasActive || lastRemainder > r)
            cycleTime.setValue(cycleStart);
        lastRemainder = r;
        // A sensor that has just become active sends its fraction even at a tick it already saw.
        if (r < 1e-9 && now > S)
            fraction.setValue(1.0f);
        else if (lastTickTime != now || !wasActive)
            fraction.setValue(float(r / I));
        time.setValue(now);
    } else if (now - S >= I) {
        // The one cycle is over.
        const bool silent = !wasActive && (lastTickTime > S || lastTickTime <= 0);
        if (!silent) {
            if (!isActive.getValue())
                isActive.setValue(true);
            if (now > lastTickTime) {
                fraction.setValue(1.0f);
                cycleTime.setValue(cycleStart);
                time.setValue(now);
            }
            if (isActive.getValue())
                isActive.setValue(false);
            if (pendingStart >= cycleStart)
                startTime.setValue(pendingStart);
        }
        lastRemainder = r;
    } else {
        // The one cycle is running.
        if (!wasActive)
            isActive.setValue(true);
        // A start within a tick the sensor already ran in (inactive) still begins its cycle.
        if (lastTickTime != now || !wasActive) {
            if (r <= 1e-4 || !wasActive)
                cycleTime.setValue(cycleStart);
            fraction.setValue(wasActive && r < 1e-9 && now > S ? 1.0f : float(r / I));
            time.setValue(now);
        }
        lastRemainder = r;
    }
    lastTickTime = now;
    return wasActive || isActive.getValue();
}

void SnTimeSensor::set_startTime(SnField* value)
{
    double t;
    if (!timeOf(value, t))
        return;
    const double now = getTime();
    if (isActive.getValue() && now != stopTime.getValue()) {
        pendingStart = t;
        pendingStartArrival = now;
        return;
    }
    startTime.setValue(t);
    if (IBrowserContext* player = getBrowser())
        player->Schedule(this);
}

void SnTimeSensor::set_stopTime(SnField* value)
{
    double t;
    if (!timeOf(value, t))
        return;
    if (!isActive.getValue()) {
        stopTime.setValue(t);
        return;
    }
    // A start and a stop with the same value in one event cascade restart the sensor then.
    IBrowserContext* player = getBrowser();
    if (pendingStartArrival == getTime() && pendingStart == t) {
        startTime.setValue(t);
        if (player)
            player->Schedule(this);
    }
    if (startTime.getValue() > t)
        return;
    stopTime.setValue(t);
    if (player)
        player->Schedule(this);
}

int SnTimeSensor::Do(GglRenderTraversal&)
{
    if (!(getFlags() & registered))
        if (IBrowserContext* player = getBrowser())
            player->Register(this);
    return 1;
}

int SnTimeSensor::Do(GTraversal&)
{
    return 1;
}

double SnTimeSensor::getEffectiveStopTime()
{
    const double S = startTime.getValue();
    const double T = stopTime.getValue();
    const double I = cycleInterval.getValue();
    if (T > S)
        return loop.getValue() ? T : std::min(T, S + I);
    return loop.getValue() ? -1 : S + I;
}

double SnTimeSensor::getEffectiveDuration()
{
    const double stop = getEffectiveStopTime();
    return stop >= 0 ? stop - startTime.getValue() : cycleInterval.getValue();
}
