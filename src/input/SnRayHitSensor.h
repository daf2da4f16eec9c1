#pragma once
// SnRayHitSensor: the "RayHitSensor" node. Its children are not part of the drawn or picked
// scene: they are only what its own ray, between the first two points of `ray` in the sensor's
// frame, is cast against. Each change of `ray` or `enabled` casts once and sends the nearest
// hit's normal, colour, texture coordinates and point with isActive and touchTime.

#include "input/SnSensor.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnRayHitSensor : public SnSensor {
    SN_NODE_DECLARE(SnRayHitSensor);

public:
    SnRayHitSensor();

    using SnSensor::Do;
    // Every walk ends here, so the children are never drawn, picked, boxed or loaded through
    // the sensor: 1 while enabled, else 0.
    int Do(GTraversal& t) override;
    int OnFieldChanged(SnField* field) override;
    // Casts the ray against the children; 1 when something was hit and the outputs were sent.
    int OnTrigger();

    SnMFVec3f ray;
    SnMFNode children;
    SnSFVec3f hitNormal;
    SnSFVec3f hitPoint;
    SnSFColor hitColor;
    SnSFVec2f hitTexCoord;
    SnMFVec3f hitMultiTexCoord;
    SnSFTime touchTime {0};
};
