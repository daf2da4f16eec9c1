#pragma once
// GLayerRayRole: a layer node that draws its sub-scene through a camera of its own. A sensor
// dragged inside such a layer takes its rays from the layer's camera; the input code finds the
// role on the hit's layer with RoleOf, so it never names the layer classes above it.

#include "base/math/Point3.h"
#include "geometry/RayRange3.h"

class GLayerRayRole {
public:
    // The world ray under a point in normalised window coordinates (-1..1 on both axes), through
    // the layer's camera as its last pass left it. Answers 1.
    virtual int ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray) = 0;

protected:
    ~GLayerRayRole() = default;
};
