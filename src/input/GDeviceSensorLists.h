#pragma once
// GDeviceSensorLists: the sensors of a world that hear the window's device events, by kind, as
// the scene information files them; the device handler offers each event to them in turn.

#include "scenegraph/SnMFNode.h"

struct GDeviceSensorLists {
    SnMFNode deviceSensors;
    SnMFNode keySensors;
    SnMFNode mouseSensors;
};
