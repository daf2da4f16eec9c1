#pragma once
// SnTriggerSensor: turns a boolean event into an activity flag and, for TRUE, a time stamp.

#include "input/SnSensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnTriggerSensor : public SnSensor {
    SN_NODE_DECLARE(SnTriggerSensor);

public:
    SnTriggerSensor();

    // Sends isActive with the value (also when unchanged), then for TRUE triggerTime with the
    // world time. Neither handler looks at enabled.
    void set_trigger(SnField* value);
    // Sends isActive with the value.
    void set_isActive(SnField* value);

    SnSFString description;
    SnSFTime triggerTime;
};
