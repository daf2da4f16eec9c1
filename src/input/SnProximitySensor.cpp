#include "input/SnProximitySensor.h"

#include "input/SnSensorRegion.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnProximitySensor, SnSensor)
SN_NODE_IMPLEMENT(SnProximitySensor2D, SnSensor)

SnProximitySensor::SnProximitySensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("position", position, SnFieldKindEventOut);
    r.field("orientation", orientation, SnFieldKindEventOut);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    r.field("centerOfRotation", centerOfRotation, SnFieldKindEventOut, SnFieldEntry::x3dOnly);
    addMetadataField(r);
}

int SnProximitySensor::OnFieldChanged(SnField* field)
{
    if (field == &center || field == &size || field == &enabled) {
        setRedraw();
        infiniteBox = -1;
        lastPosition = Point3<float>(-1e35f, 0, 0);
    }
    return SnSensor::OnFieldChanged(field);
}

void SnProximitySensor::SetUnused(double time)
{
    SnSensorRegionLeave(isActive, exitTime, time);
}

bool SnProximitySensor::getBBoxEx(BBox3<float>& box)
{
    return SnSensorRegionBox(center, size, box);
}

SnProximitySensor2D::SnProximitySensor2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("position", position, SnFieldKindEventOut);
    r.field("orientation", orientation, SnFieldKindEventOut);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    addMetadataField(r);
}
