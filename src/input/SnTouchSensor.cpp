/*
 * Sets up the field tables of the two touch sensor classes and decides whether pointer drags are
 * worth evaluating. Each constructor opens a registration for its own class, takes the shared
 * touch fields from addTouchFields and ends with description and metadata. The second class puts
 * its three extra fields between those two steps.
 */
#include "input/SnTouchSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTouchSensor, SnGeometrySensor)
SN_NODE_IMPLEMENT(SnTouchSensor2, SnTouchSensor)

SnTouchSensor::SnTouchSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addTouchFields(r);
    addDescriptionAndMetadata(r);
}

void SnTouchSensor::addTouchFields(SnFieldRegistration& r)
{
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("hitNormal", hitNormal, SnFieldKindEventOut);
    r.field("hitPoint", hitPoint, SnFieldKindEventOut);
    r.field("hitTexCoord", hitTexCoord, SnFieldKindEventOut);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("isOver", isOver, SnFieldKindEventOut);
    r.field("touchTime", touchTime, SnFieldKindEventOut);
}

bool SnTouchSensor::NeedMouseDrag()
{
    const SnField* watched[] = {&hitNormal, &hitPoint, &hitTexCoord, &isActive};
    // A connection to isOver or touchTime alone answers false, as neither is among the watched
    // fields.
    for (const SnField* f : watched)
        if (f->getConnections())
            return true;
    return false;
}

SnTouchSensor2::SnTouchSensor2()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addTouchFields(r);
    r.field("doubleClickTime", doubleClickTime, SnFieldKindEventOut);
    r.field("want2ndTouchTime", want2ndTouchTime, SnFieldKindExposedField);
    r.field("touchTimeRMB", touchTimeRMB, SnFieldKindEventOut);
    addDescriptionAndMetadata(r);
}
