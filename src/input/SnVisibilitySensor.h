#pragma once
// SnVisibilitySensor: reports when its box comes into view and goes out of view, optionally
// only within visibilityLimit of the eye (0 or less: no limit). The render traversal finds it
// visible; the player deactivates it after a frame that did not.

#include "base/math/BBox3.h"
#include "input/SnSensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnVisibilitySensor : public SnSensor {
    SN_NODE_DECLARE(SnVisibilitySensor);

public:
    SnVisibilitySensor();

    // Evaluates the sensor where the render walk meets it: 0 not evaluated, -4 out of view or
    // beyond visibilityLimit, 1 visible. Coming into view sends isActive and enterTime and lists
    // the sensor with the player.
    int Do(GglRenderTraversal& t) override;
    // A change of center or size asks for a redraw.
    int OnFieldChanged(SnField* field) override;
    // When active: exitTime = time, then isActive FALSE.
    void SetUnused(double time);
    // center - size / 2 to center + size / 2; answers whether it is not empty.
    bool getBBoxEx(BBox3<float>& box);

    SnSFVec3f center;
    SnSFVec3f size;
    SnSFTime enterTime {0};
    SnSFTime exitTime {0};
    SnSFFloat visibilityLimit;

    bool traversedThisFrame = false;  // since the player's last check
    bool visibleThisFrame = false;
};
