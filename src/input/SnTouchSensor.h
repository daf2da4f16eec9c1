#pragma once
// SnTouchSensor: reports the pointer over its geometry (isOver and the hit point, normal and
// texture coordinate), presses (isActive) and clicks (touchTime). SnTouchSensor2 adds double
// clicks, right-button presses and the choice of a touchTime after the second click.

#include "input/SnGeometrySensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnTouchSensor : public SnGeometrySensor {
    SN_NODE_DECLARE(SnTouchSensor);

public:
    SnTouchSensor();

    // The drag motion is wanted only when hitNormal, hitPoint, hitTexCoord or isActive is
    // connected to something.
    bool NeedMouseDrag() override;

    SnSFVec3f hitNormal;
    SnSFVec3f hitPoint;
    SnSFVec2f hitTexCoord;
    SnSFBool isOver;
    SnSFTime touchTime {0};

protected:
    // enabled up to touchTime, the part both tables share.
    void addTouchFields(SnFieldRegistration& registration);
};

class SnTouchSensor2 : public SnTouchSensor {
    SN_NODE_DECLARE(SnTouchSensor2);

public:
    SnTouchSensor2();

    SnSFTime doubleClickTime {0};
    SnSFBool want2ndTouchTime;
    SnSFTime touchTimeRMB;
};
