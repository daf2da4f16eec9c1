#include "input/SnVisibilitySensor.h"

#include "input/SnSensorRegion.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnVisibilitySensor, SnSensor)

SnVisibilitySensor::SnVisibilitySensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    r.field("isActive", isActive, SnFieldKindEventOut);
    addMetadataField(r);
    r.field("visibilityLimit", visibilityLimit, SnFieldKindExposedField);
}

int SnVisibilitySensor::OnFieldChanged(SnField* field)
{
    if (field == &center || field == &size)
        setRedraw();
    return SnSensor::OnFieldChanged(field);
}

void SnVisibilitySensor::SetUnused(double time)
{
    SnSensorRegionLeave(isActive, exitTime, time);
}

bool SnVisibilitySensor::getBBoxEx(BBox3<float>& box)
{
    return SnSensorRegionBox(center, size, box);
}
