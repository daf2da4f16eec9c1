/*
 * Publishes the fields of a drag sensor that turns about an axis. Construction does all the work
 * here: each registration ties a field name to a member and sets whether it is exposed or an
 * output, and the base class's helper adds description and metadata last.
 */
#include "input/SnCylinderSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCylinderSensor, SnGeometrySensor)

SnCylinderSensor::SnCylinderSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("autoOffset", autoOffset, SnFieldKindExposedField);
    r.field("diskAngle", diskAngle, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("maxAngle", maxAngle, SnFieldKindExposedField);
    r.field("minAngle", minAngle, SnFieldKindExposedField);
    r.field("offset", offset, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("rotation", rotation, SnFieldKindEventOut);
    r.field("trackPoint", trackPoint, SnFieldKindEventOut);
    addDescriptionAndMetadata(r);
}
