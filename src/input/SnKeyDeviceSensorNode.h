#pragma once
// SnKeyDeviceSensorNode: the base of the key sensors that the device input handler offers every
// key press, key release and typed character, in scene order, until one answers true (consumed).
// Keys are Windows virtual-key codes as the dispatcher passes them; MapKey gives the code a
// sensor's triggers receive.

#include <cstdint>

#include "input/SnSensor.h"

class SnKeyDeviceSensorNode : public SnSensor {
    SN_NODE_DECLARE(SnKeyDeviceSensorNode);

public:
    SnKeyDeviceSensorNode();

    virtual int MapKey(int key) { return key; }
    virtual bool triggerKeyUp(int key, uint32_t flags) { return false; }
    virtual bool triggerKeyDown(int key, uint32_t flags) { return false; }
    virtual bool triggerChar(uint8_t character, uint32_t flags) { return false; }

    // Virtual-key codes the key sensors treat specially.
    static constexpr int kShift = 16, kControl = 17, kAlt = 18;
    static constexpr int kEnter = 13, kBackspace = 8;

    // The one-character text of c; the character 0 gives the empty text.
    static GString oneCharacter(int c);
    // The key's index among the action keys (Home, End, Page Up, Page Down, Up, Down, Left,
    // Right, F1..F12), or -1.
    static int actionKeyIndex(int key);

protected:
    // The output of the modifier key (shift, control or alt), or null for another key.
    static SnSFBool* modifierOutput(int key, SnSFBool& shift, SnSFBool& control, SnSFBool& alt);
};
