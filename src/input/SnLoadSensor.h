#pragma once
// SnLoadSensor: reports, while the scene is drawn, that resources have finished loading. Only
// its own five fields are in its table: enabled, isActive and metadata cannot be reached by
// files or routes. Which loads it counts is the resource manager's: every request collected
// from the workers.

#include "input/SnSensor.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnLoadSensor : public SnSensor {
    SN_NODE_DECLARE(SnLoadSensor);

public:
    SnLoadSensor();

    using SnSensor::Do;
    // Consumes the player's count of finished loads; isLoaded TRUE when it was above 0, so of
    // several load sensors drawn in one frame only the first sees a load. Answers 1.
    int Do(GglRenderTraversal& t) override;
    // Neither filed with the player nor in the scene information: 1.
    int Do(GTraversal& t) override;

    SnSFTime timeOut;
    SnMFNode watchList;
    SnSFBool isLoaded;
    SnSFTime loadTime;
    SnSFFloat progress;
};
