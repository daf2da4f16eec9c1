#pragma once
// SnDiscSensor: the two-dimensional rotation sensor. It keeps its fields; no file can create it
// by name and no press drives it.

#include "input/SnGeometrySensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnDiscSensor : public SnGeometrySensor {
    SN_NODE_DECLARE(SnDiscSensor);

public:
    SnDiscSensor();

    SnSFBool autoOffset {true};
    SnSFFloat maxAngle {-1};
    SnSFFloat minAngle;
    SnSFFloat offset;
    SnSFFloat rotation;
    SnSFVec2f trackPoint;
};
