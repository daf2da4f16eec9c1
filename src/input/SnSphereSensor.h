#pragma once
// SnSphereSensor: drags on a sphere around the sensor's origin and reports the rotation.

#include "input/SnGeometrySensor.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

class SnSphereSensor : public SnGeometrySensor {
    SN_NODE_DECLARE(SnSphereSensor);

public:
    SnSphereSensor();

    SnSFBool autoOffset {true};
    SnSFRotation offset {0, 1, 0, 0};
    SnSFRotation rotation;
    SnSFVec3f trackPoint;
};
