/*
 * Turns incoming booleans into isActive events and, for TRUE, into a time stamp. The constructor
 * ties the two handlers to their eventIn names; set_trigger sends both outputs, set_isActive the
 * flag alone.
 */
#include "input/SnTriggerSensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTriggerSensor, SnSensor)

SnTriggerSensor::SnTriggerSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("description", description, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.eventIn("set_trigger", SN_FIELD_HANDLER(SnTriggerSensor::set_trigger), SnSFBool::info,
              SnSFBoolClass);
    r.eventIn("set_isActive", SN_FIELD_HANDLER(SnTriggerSensor::set_isActive), SnSFBool::info,
              SnSFBoolClass);
    r.field("triggerTime", triggerTime, SnFieldKindEventOut);
}

void SnTriggerSensor::set_trigger(SnField* value)
{
    // A null value or one of another type is dropped before the cast, and nothing is sent.
    if (!value || !value->IsA(SnSFBool::info))
        return;
    const bool on = static_cast<SnSFBool*>(value)->getValue();
    isActive.setValue(on);
    // FALSE leaves triggerTime as it was.
    if (on)
        triggerTime.setValue(getTime());
}

void SnTriggerSensor::set_isActive(SnField* value)
{
    if (value && value->IsA(SnSFBool::info))
        isActive.setValue(static_cast<SnSFBool*>(value)->getValue());
}
