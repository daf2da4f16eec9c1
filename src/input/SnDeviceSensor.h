#pragma once
// SnDeviceSensor: the "DeviceSensor" node. eventType names the input events it wants as words
// of the event-word table; the device input handler delivers each as an Event node through
// the sensor's event field, and a listener consumes it by setting the node's returnValue FALSE.

#include <cstdint>

#include "input/SnSensor.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

class SnDeviceSensor : public SnSensor {
    SN_NODE_DECLARE(SnDeviceSensor);

public:
    SnDeviceSensor();

    // Filed by the scene information only, not by other traversals.
    int Do(GTraversal& t) override { return 1; }
    // Always copied per PROTO instance, and so is the node in event.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;
    int OnFieldChanged(SnField* field) override;

    // The OR of the event words of a comma- or blank-separated list; unknown words are skipped.
    static uint32_t parseEventMask(const char* text);
    // The mask of the current eventType. Read from the field itself, so a value the reader
    // stored without notification is heard as well as one sent by a route.
    uint32_t eventMask();

    SnSFString device;
    SnSFString eventType;
    SnSFNode event;

private:
    uint32_t mask = 0;
    GString parsedText;  // the eventType text the mask was made from
};
