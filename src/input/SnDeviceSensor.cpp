/*
 * Turns the sensor's eventType text into an event mask on demand and makes sure each PROTO
 * instance gets its own sensor and event node. The mask is cached beside the text it came from, so
 * repeated reads of an unchanged eventType cost one comparison.
 */
#include "input/SnDeviceSensor.h"

#include "input/GBrowserInputEventFlags.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnDeviceSensor, SnSensor)

SnDeviceSensor::SnDeviceSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("device", device, SnFieldKindExposedField);
    r.field("eventType", eventType, SnFieldKindExposedField);
    r.field("event", event, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
}

uint32_t SnDeviceSensor::parseEventMask(const char* text)
{
    return GEV_ParseMask(text);
}

// The mask follows eventType whenever it is read, so a change needs nothing here.
int SnDeviceSensor::OnFieldChanged(SnField*)
{
    return 1;
}

uint32_t SnDeviceSensor::eventMask()
{
    const GString& text = eventType.getValue();
    // Comparing text rather than relying on a change notice keeps the pair right; parsedText and
    // mask must be updated together.
    if (!(text == parsedText)) {
        parsedText = text;
        mask = parseEventMask(text.getString());
    }
    return mask;
}

bool SnDeviceSensor::computeCopyOnInstance(SnCopyContext& ctx)
{
    // The base's answer is dropped because the result is true in every case.
    SnSensor::computeCopyOnInstance(ctx);
    if (SnNode* held = event.getValue())
        held->setFlags(copyOnInstance);
    return true;
}
