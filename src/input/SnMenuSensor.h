#pragma once
// SnMenuSensor: the "MenuSensor" node, a sensor describing a menu (title, numbered choices with
// descriptions, a position keyword, greyed-out flags) that reports isActive and the chosen
// number. Inside the browser it only files itself with the scene information.

#include "input/SnSensor.h"
#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnMenuSensor : public SnSensor {
    SN_NODE_DECLARE(SnMenuSensor);

public:
    SnMenuSensor();

    using SnSensor::Do;
    // The first drawing of a sensor the scene information has not filed files it; answers 0.
    int Do(GglRenderTraversal& t) override;

    SnSFString title;
    SnMFInt32 choices;
    SnMFString descriptions;
    SnSFString position;
    SnMFBool ghosted;
    SnSFInt32 choice;
};
