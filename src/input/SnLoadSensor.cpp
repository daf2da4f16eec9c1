/*
 * Checks at each drawing whether resources have finished loading since the last check, and reports
 * it through isLoaded. The count belongs to the resource manager and is shared, so reading it also
 * uses it up.
 */
#include "input/SnLoadSensor.h"

#include "render/IBrowserContext.h"
#include "resources/GResourceManager.h"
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

int SnLoadSensor::Do(GglRenderTraversal&)
{
    IBrowserContext* player = getBrowser();
    GResourceManager* manager = player ? player->GetResourceManager() : nullptr;
    if (!manager)
        return 1;
    const int32_t loads = manager->completedLoadCount;
    // Reset before the event goes out; a count of 3 therefore gives one TRUE, and the next drawing
    // starts again from 0.
    manager->completedLoadCount = 0;
    if (loads > 0)
        isLoaded.setValue(true);
    return 1;
}

int SnLoadSensor::Do(GTraversal&)
{
    return 1;
}
