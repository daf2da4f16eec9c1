#include "media/SnMediaTimes.h"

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
    return true;
}

bool SnMediaTimes::stop(SnNode& node, SnSFTime& startTime, SnSFTime& stopTime, bool active,
                        double t, bool atStartToo)
{
    if (!active) {
        stopTime.setValue(t);
        return true;
    }
    if (pendingStartArrival == node.getTime() && pendingStart == t) {
        startTime.setValue(t);
        nextEventTime = t;
    }
    const double begin = startTime.getValue();
    if (t < begin || (t == begin && !atStartToo))
        return false;
    stopTime.setValue(t);
    nextEventTime = t;
    return true;
}
