#pragma once
// SnPlaneSensor: drags in the sensor's z = 0 plane and reports the translation, clamped to the
// rectangle from minPosition to maxPosition (a minimum above the maximum leaves that axis free).
// SnPlaneSensor2D does the same in two dimensions; its limits both default to 0 0, which holds
// the translation at the origin until the world sets them.

#include "input/SnGeometrySensor.h"
#include "scenegraph/SnSFVec.h"

class SnPlaneSensor : public SnGeometrySensor {
    SN_NODE_DECLARE(SnPlaneSensor);

public:
    SnPlaneSensor();

    SnSFBool autoOffset {true};
    SnSFVec2f maxPosition {-1, -1};
    SnSFVec2f minPosition;
    SnSFVec3f offset;
    SnSFVec3f trackPoint;
    SnSFVec3f translation;
};

class SnPlaneSensor2D : public SnGeometrySensor {
    SN_NODE_DECLARE(SnPlaneSensor2D);

public:
    SnPlaneSensor2D();

    SnSFBool autoOffset {true};
    SnSFVec2f maxPosition;
    SnSFVec2f minPosition;
    SnSFVec2f offset;
    SnSFVec2f trackPoint;
    SnSFVec2f translation;
};
