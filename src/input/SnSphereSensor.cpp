/*
 * Binds the sphere sensor's fields to their names and event kinds; the drag itself is not computed
 * here. Description and metadata come from a shared helper, after the sensor's own fields.
 */
#include "input/SnSphereSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSphereSensor, SnGeometrySensor)

SnSphereSensor::SnSphereSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("autoOffset", autoOffset, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("offset", offset, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("rotation", rotation, SnFieldKindEventOut);
    r.field("trackPoint", trackPoint, SnFieldKindEventOut);
    addDescriptionAndMetadata(r);
}
