#include "input/SnLoadSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLoadSensor, SnSensor)

SnLoadSensor::SnLoadSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("timeOut", timeOut, SnFieldKindExposedField);
    r.field("watchList", watchList, SnFieldKindExposedField);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    r.field("loadTime", loadTime, SnFieldKindEventOut);
    r.field("progress", progress, SnFieldKindEventOut);
}
