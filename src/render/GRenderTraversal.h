#pragma once
// GRenderTraversal: a geometry traversal with the render settings that drawing nodes read.
// View culling starts on.

#include <cstdint>

#include "render/GGeometryTraversal.h"

class GRenderTraversal : public GGeometryTraversal {
    RT_DECLARE_TYPE(GRenderTraversal);

public:
    GRenderTraversal() { viewCulling = true; }

    int32_t cullingMarker = 1;  // 1: the current transformation mirrors, boxes count as visible
    int32_t definedLights = 0;
    // Set by the player while it applies the registered global lights itself.
    bool globalLights = false;
    bool texturesOn = true, facesFilled = true, flag80 = true;  // ops 13, 12, 80
    // Whether proximity (and viewpoint-group) regions and visibility sensors are evaluated.
    bool proximitySensors = true, visibilitySensors = true;
    // NURBS tessellation: the quality handed to surfaces (the player's scale times every
    // enclosing NurbsGroup's), the last group's scale, the mode (1 and 3 follow the surface's
    // size, others the quality alone) and the surfaces drawn in the frame.
    float nurbsQuality = 1.0f;
    float nurbsTessellationScale = 1.0f;
    int32_t nurbsMode = 0;
    int32_t nurbsSurfacesDrawn = 0;
};
