/*
 * Binds the fields of the 3D and the 2D plane sensor to their names and event kinds; no drag
 * arithmetic is done here. Both constructors run the same template on themselves and then differ
 * only in the closing fields they add.
 */
#include "input/SnPlaneSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPlaneSensor, SnGeometrySensor)
SN_NODE_IMPLEMENT(SnPlaneSensor2D, SnGeometrySensor)

namespace {

// The fields both plane sensors list in the same order; only their vector types differ.
template <class Sensor> void addPlaneFields(SnFieldRegistration& r, Sensor& s)
{
    // Sensor is deduced from *this, so offset, trackPoint and translation bind to three-component
    // fields in one class and two-component fields in the other. A field added here must exist in
    // both classes.
    r.field("autoOffset", s.autoOffset, SnFieldKindExposedField);
    r.field("enabled", s.enabled, SnFieldKindExposedField);
    r.field("maxPosition", s.maxPosition, SnFieldKindExposedField);
    r.field("minPosition", s.minPosition, SnFieldKindExposedField);
    r.field("offset", s.offset, SnFieldKindExposedField);
    r.field("isActive", s.isActive, SnFieldKindEventOut);
    r.field("trackPoint", s.trackPoint, SnFieldKindEventOut);
    r.field("translation", s.translation, SnFieldKindEventOut);
}

}  // namespace

SnPlaneSensor::SnPlaneSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addPlaneFields(r, *this);
    addDescriptionAndMetadata(r);
}

SnPlaneSensor2D::SnPlaneSensor2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addPlaneFields(r, *this);
    addMetadataField(r);  // no description
}
