#pragma once
// SnLoadSensor: reports, while the scene is drawn, that resources have finished loading. Only
// its own five fields are in its table: enabled, isActive and metadata cannot be reached by
// files or routes.

#include "input/SnSensor.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnLoadSensor : public SnSensor {
    SN_NODE_DECLARE(SnLoadSensor);

public:
    SnLoadSensor();

    SnSFTime timeOut;
    SnMFNode watchList;
    SnSFBool isLoaded;
    SnSFTime loadTime;
    SnSFFloat progress;
};
