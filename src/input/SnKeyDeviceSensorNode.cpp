/*
 * Supplies what the key sensors share: the numbering of action keys, the choice of a modifier's
 * output and the making of one-character texts. Derived sensors build their own key codes on the
 * index found here.
 */
#include "input/SnKeyDeviceSensorNode.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnKeyDeviceSensorNode, SnSensor)

SnKeyDeviceSensorNode::SnKeyDeviceSensorNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addPlainMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
}

GString SnKeyDeviceSensorNode::oneCharacter(int c)
{
    const char text[2] = {char(c), 0};
    return GString(text);
}

// Returns the address of the caller's own field, so each derived sensor can pass its own three
// outputs and then read or set the one chosen.
SnSFBool* SnKeyDeviceSensorNode::modifierOutput(int key, SnSFBool& shift, SnSFBool& control,
                                                SnSFBool& alt)
{
    switch (key) {
    case kShift:
        return &shift;
    case kControl:
        return &control;
    case kAlt:
        return &alt;
    default:
        return nullptr;
    }
}

int SnKeyDeviceSensorNode::actionKeyIndex(int key)
{
    // Home, End, Page Up, Page Down, Up, Down, Left, Right.
    static const int navigationKeys[] = {0x24, 0x23, 0x21, 0x22, 0x26, 0x28, 0x25, 0x27};
    // The position in the table is the result, so reordering it would renumber the keys in the
    // derived sensors.
    for (int i = 0; i < 8; ++i)
        if (navigationKeys[i] == key)
            return i;
    // Function keys follow the eight navigation keys: F1 (0x70) gives 8 and F12 (0x7B) gives 19.
    if (key >= 0x70 && key <= 0x7B)  // F1..F12
        return 8 + key - 0x70;
    return -1;
}
