/*
 * Applies start and stop events to a node's time fields, holding back a start that comes while the
 * node is active until a matching stop arrives.
 */
#include "media/SnMediaTimes.h"

#include "render/IBrowserContext.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNumber.h"

bool SnMediaTimes::start(SnNode& node, SnSFTime& startTime, bool active, double t)
{
    if (active) {
        pendingStart = t;
        pendingStartArrival = node.getTime();
        return false;
    }
    startTime.setValue(t);
    nextEventTime = t;
    schedule(node);
    return true;
}

void SnMediaTimes::schedule(SnNode& node)
{
    // One extra call on the next tick, so the node sees the new time at once.
    if (IBrowserContext* browser = node.getBrowser())
        browser->Schedule(&node);
}

bool SnMediaTimes::stop(SnNode& node, SnSFTime& startTime, SnSFTime& stopTime, bool active,
                        double t, bool atStartToo)
{
    if (!active) {
        stopTime.setValue(t);
        return true;
    }
    // If 30 arrives as start and then as stop at world time 12, startTime becomes 30 first. The
    // test below then takes the stop only with atStartToo.
    if (pendingStartArrival == node.getTime() && pendingStart == t) {
        startTime.setValue(t);
        nextEventTime = t;
        schedule(node);
    }
    const double begin = startTime.getValue();
    if (t < begin || (t == begin && !atStartToo))
        return false;
    stopTime.setValue(t);
    nextEventTime = t;
    schedule(node);
    return true;
}
