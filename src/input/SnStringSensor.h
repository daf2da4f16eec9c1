#pragma once
// SnStringSensor: text entry. Collects typed characters until Enter; consumes every character
// while enabled and never a key press or release.

#include "input/SnKeyDeviceSensorNode.h"
#include "scenegraph/SnSFString.h"

class SnStringSensor : public SnKeyDeviceSensorNode {
    SN_NODE_DECLARE(SnStringSensor);

public:
    SnStringSensor();

    bool triggerChar(uint8_t character, uint32_t flags) override;

    SnSFBool deletionAllowed {true};
    SnSFString enteredText;
    SnSFString finalText;
};
