/*
 * Reports keys in the X3D manner: action keys as small numbers, modifiers as flags and other keys
 * as text. A press of an ordinary key just makes the sensor active; its text arrives through the
 * character trigger, while its release is reported from the key code. Each trigger clears
 * eventsProcessed first and returns it last, so a route can consume the key.
 */
#include "input/SnKeySensorX3D.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnKeySensorX3D, SnKeyDeviceSensorNode)

SnKeySensorX3D::SnKeySensorX3D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addPlainMetadataField(r);
    r.field("eventsProcessed", eventsProcessed, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("keyPress", keyPress, SnFieldKindEventOut);
    r.field("keyRelease", keyRelease, SnFieldKindEventOut);
    r.field("actionKeyPress", actionKeyPress, SnFieldKindEventOut);
    r.field("actionKeyRelease", actionKeyRelease, SnFieldKindEventOut);
    r.field("shiftKey", shiftKey, SnFieldKindEventOut);
    r.field("controlKey", controlKey, SnFieldKindEventOut);
    r.field("altKey", altKey, SnFieldKindEventOut);
}

int SnKeySensorX3D::actionCode(int key)
{
    const int index = actionKeyIndex(key);
    if (index < 0)
        return 0;
    // Index 0 (Home) gives 13 and 7 (Right) gives 20; index 8 (F1) gives 1 and 19 (F12) gives 12.
    // No action key gets 0, which is why 0 can mean none.
    return index < 8 ? 13 + index : 1 + (index - 8);
}

bool SnKeySensorX3D::passesAsAction(int key)
{
    // The unsigned conversion makes negative codes large, so -1 passes the test against 255.
    const uint32_t code = uint32_t(key);
    return (code >= 1000 && code <= 1019) || code > 255;
}

bool SnKeySensorX3D::triggerKeyDown(int key, uint32_t)
{
    if (!enabled.getValue())
        return false;
    SnSetSilently(eventsProcessed, false);
    // The value doubles as the test: a nonzero code is an action key, and 0 falls through to the
    // other kinds.
    if (const int a = actionCode(key)) {
        actionKeyPress.setValue(a);
    } else if (passesAsAction(key)) {
        actionKeyPress.setValue(key);
    } else if (SnSFBool* modifier = modifierOutput(key, shiftKey, controlKey, altKey)) {
        // A held modifier that repeats sends nothing more, as its output is already TRUE.
        if (!modifier->getValue())
            modifier->setValue(true);
    }
    // Other keys report through triggerChar, as the character typed.
    isActive.setValue(true);
    return eventsProcessed.getValue();
}

bool SnKeySensorX3D::triggerKeyUp(int key, uint32_t)
{
    if (!enabled.getValue())
        return false;
    SnSetSilently(eventsProcessed, false);
    // Codes that pass as actions must be caught before the last branch, which would cut them down
    // to one character.
    if (const int a = actionCode(key))
        actionKeyRelease.setValue(a);
    else if (passesAsAction(key))
        actionKeyRelease.setValue(key);
    else if (SnSFBool* modifier = modifierOutput(key, shiftKey, controlKey, altKey))
        modifier->setValue(false);
    else
        keyRelease.setValue(oneCharacter(key));  // the key's own code: A releases as "A"
    actionKeyPress.editValue() = 0;
    isActive.setValue(false);
    return eventsProcessed.getValue();
}

bool SnKeySensorX3D::triggerChar(uint8_t c, uint32_t)
{
    if (!enabled.getValue())
        return false;
    SnSetSilently(eventsProcessed, false);
    keyPress.setValue(oneCharacter(c));
    return eventsProcessed.getValue();
}

int SnKeySensorX3D::OnFieldChanged(SnField* field)
{
    // With the sensor disabled, triggerKeyUp returns at once and could not end the activity, so it
    // is ended here. The test of isActive avoids sending FALSE from a sensor that was idle.
    if (field == &enabled && !enabled.getValue() && isActive.getValue())
        isActive.setValue(false);
    return 1;
}
