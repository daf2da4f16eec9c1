#include "input/SnSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSensor, SnNodeMetadata)

SnSensor::SnSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

void SnSensor::addPlainMetadataField(SnFieldRegistration& registration)
{
    registration.field("metadata", metadata, SnFieldKindExposedField);
}

bool SnSensor::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnNodeMetadata::computeCopyOnInstance(ctx);
}
