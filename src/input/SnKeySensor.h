#pragma once
// SnKeySensor: the browser's own KeySensor: integer key outputs, action keys numbered from
// 1000, one output per modifier key, the typed character as text. It answers eventsProcessed,
// which each trigger clears first, so a route that sets it consumes the key.

#include "input/SnKeyDeviceSensorNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnKeySensor : public SnKeyDeviceSensorNode {
    SN_NODE_DECLARE(SnKeySensor);

public:
    SnKeySensor();

    int Do(GTraversal& t) override { return 1; }
    int OnFieldChanged(SnField* field) override { return 1; }

    static constexpr int kFirstActionCode = 1000;
    int MapKey(int key) override;
    bool triggerKeyDown(int key, uint32_t flags) override;
    bool triggerKeyUp(int key, uint32_t flags) override;
    bool triggerChar(uint8_t character, uint32_t flags) override;

    SnSFBool eventsProcessed;
    SnSFInt32 keyPress;
    SnSFInt32 keyRelease;
    SnSFInt32 actionKeyPress;
    SnSFInt32 actionKeyRelease;
    SnSFBool shiftKey_changed;
    SnSFBool controlKey_changed;
    SnSFBool altKey_changed;
    SnSFString character;
    SnSFString pastedString;  // declared for worlds that route it; nothing sends it

private:
    bool isActionCode(int key) const { return key >= 1000 && key <= 1019; }
};
