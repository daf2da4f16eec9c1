/*
 * Builds a line of text one character at a time, with enteredText as the buffer between calls. The
 * first character makes the sensor active, and Enter moves the buffer to finalText and ends the
 * entry.
 */
#include "input/SnStringSensor.h"

#include <string>

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnStringSensor, SnKeyDeviceSensorNode)

SnStringSensor::SnStringSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("deletionAllowed", deletionAllowed, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("enteredText", enteredText, SnFieldKindEventOut);
    r.field("finalText", finalText, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

bool SnStringSensor::triggerChar(uint8_t c, uint32_t)
{
    if (!enabled.getValue())
        return false;
    if (!isActive.getValue())
        isActive.setValue(true);
    std::string text = enteredText.getValue().getString();
    if (c == kEnter) {
        finalText.setValue(GString(text.c_str()));
        // Cleared without an event, so receivers of enteredText do not see an empty string: after
        // "ab", Enter sends finalText "ab" and then isActive FALSE.
        SnSetSilently(enteredText, GString());
        isActive.setValue(false);
    } else if (c == kBackspace && deletionAllowed.getValue()) {
        if (!text.empty()) {
            text.pop_back();
            enteredText.setValue(GString(text.c_str()));
        }
    } else {
        text += char(c);
        enteredText.setValue(GString(text.c_str()));
    }
    return true;
}
