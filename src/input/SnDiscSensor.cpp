/*
 * Publishes the fields of a flat rotation sensor, whose rotation is a single number and whose
 * trackPoint has two coordinates. The constructor is the only code: settings are registered as
 * exposed fields, results as outputs, and the base class's helper closes the table with metadata.
 */
#include "input/SnDiscSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnDiscSensor, SnGeometrySensor)

SnDiscSensor::SnDiscSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("autoOffset", autoOffset, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("maxAngle", maxAngle, SnFieldKindExposedField);
    r.field("minAngle", minAngle, SnFieldKindExposedField);
    r.field("offset", offset, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("rotation", rotation, SnFieldKindEventOut);
    r.field("trackPoint", trackPoint, SnFieldKindEventOut);
    addMetadataField(r);
}
