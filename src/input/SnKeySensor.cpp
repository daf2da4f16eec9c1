/*
 * Sends key presses, releases and typed characters to a world as integer and text outputs. Each
 * trigger clears eventsProcessed, sends its outputs and then answers with that flag, so whatever a
 * route set meanwhile decides whether the key is consumed. A disabled sensor answers false and
 * sends nothing.
 */
#include "input/SnKeySensor.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnKeySensor, SnKeyDeviceSensorNode)

SnKeySensor::SnKeySensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("eventsProcessed", eventsProcessed, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("keyPress", keyPress, SnFieldKindEventOut);
    r.field("keyRelease", keyRelease, SnFieldKindEventOut);
    r.field("actionKeyPress", actionKeyPress, SnFieldKindEventOut);
    r.field("actionKeyRelease", actionKeyRelease, SnFieldKindEventOut);
    r.field("shiftKey_changed", shiftKey_changed, SnFieldKindEventOut);
    r.field("controlKey_changed", controlKey_changed, SnFieldKindEventOut);
    r.field("altKey_changed", altKey_changed, SnFieldKindEventOut);
    r.field("character", character, SnFieldKindEventOut);
    r.field("pastedString", pastedString, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

// Home (0x24, index 0) becomes 1000 and F12 (index 19) becomes 1019; A (65) has no index and stays
// 65.
int SnKeySensor::MapKey(int key)
{
    const int index = actionKeyIndex(key);
    return index < 0 ? key : kFirstActionCode + index;
}

bool SnKeySensor::triggerKeyDown(int key, uint32_t)
{
    if (!enabled.getValue())
        return false;
    // Cleared silently so that the reset is not itself sent out as an event, and before any output
    // so that an earlier answer cannot consume this key.
    SnSetSilently(eventsProcessed, false);
    isActive.setValue(true);  // on every press, repeats included
    // The test expects codes that went through MapKey: a raw 0x24 would fail it and go out through
    // keyPress as 36.
    if (isActionCode(key)) {
        actionKeyPress.setValue(key);
    } else if (SnSFBool* modifier =
                   modifierOutput(key, shiftKey_changed, controlKey_changed, altKey_changed)) {
        // A repeating modifier reports as a key press.
        if (!modifier->getValue())
            modifier->setValue(true);
        else
            keyPress.setValue(key);
    } else {
        keyPress.setValue(key);
    }
    return eventsProcessed.getValue();
}

bool SnKeySensor::triggerKeyUp(int key, uint32_t)
{
    if (!enabled.getValue())
        return false;
    SnSetSilently(eventsProcessed, false);
    // The tests run in the same order as on a press, so a key is released on the output that
    // matches its kind; a modifier just goes back to FALSE.
    if (isActionCode(key))
        actionKeyRelease.setValue(key);
    else if (SnSFBool* modifier =
                 modifierOutput(key, shiftKey_changed, controlKey_changed, altKey_changed))
        modifier->setValue(false);
    else
        keyRelease.setValue(key);
    isActive.setValue(false);
    // Both press outputs return to 0 after a release, so neither keeps the code of a key that has
    // been let go.
    keyPress.editValue() = 0;
    actionKeyPress.editValue() = 0;
    return eventsProcessed.getValue();
}

bool SnKeySensor::triggerChar(uint8_t c, uint32_t)
{
    if (!enabled.getValue())
        return false;
    SnSetSilently(eventsProcessed, false);
    character.setValue(oneCharacter(c));
    return eventsProcessed.getValue();
}
