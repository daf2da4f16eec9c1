#pragma once
// SnKeySensorX3D: the X3D KeySensor: typed characters as text, action keys in the X3D
// numbering (F1..F12 are 1..12, Home..Right 13..20), one output per modifier key.

#include "input/SnKeyDeviceSensorNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnKeySensorX3D : public SnKeyDeviceSensorNode {
    SN_NODE_DECLARE(SnKeySensorX3D);

public:
    SnKeySensorX3D();

    int Do(GTraversal& t) override { return 1; }
    // Disabling an active sensor ends its activity.
    int OnFieldChanged(SnField* field) override;

    bool triggerKeyDown(int key, uint32_t flags) override;
    bool triggerKeyUp(int key, uint32_t flags) override;
    bool triggerChar(uint8_t character, uint32_t flags) override;

    SnSFBool eventsProcessed;
    SnSFString keyPress;
    SnSFString keyRelease;
    SnSFInt32 actionKeyPress;
    SnSFInt32 actionKeyRelease;
    SnSFBool shiftKey;
    SnSFBool controlKey;
    SnSFBool altKey;

private:
    // The X3D action code of a virtual-key code, or 0 for none.
    static int actionCode(int key);
    // Codes passed through as action keys: the browser's own action codes and codes above 255
    // (the focus loss sends -1 as 0xFFFFFFFF).
    static bool passesAsAction(int key);
};
