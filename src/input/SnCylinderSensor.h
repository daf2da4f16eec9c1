#pragma once
// SnCylinderSensor: drags about the sensor's y axis and reports the rotation, limited to
// minAngle to maxAngle unless the minimum exceeds the maximum; seen more steeply than diskAngle
// from the axis, the drag acts as on a disc.

#include "input/SnGeometrySensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

class SnCylinderSensor : public SnGeometrySensor {
    SN_NODE_DECLARE(SnCylinderSensor);

public:
    SnCylinderSensor();

    SnSFBool autoOffset {true};
    SnSFFloat diskAngle {0.262f};
    SnSFFloat maxAngle {-1};
    SnSFFloat minAngle;
    SnSFFloat offset;
    SnSFRotation rotation;
    SnSFVec3f trackPoint;
};
