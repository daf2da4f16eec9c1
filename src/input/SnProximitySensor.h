#pragma once
// SnProximitySensor: reports when the viewer enters and leaves a box in the sensor's
// coordinates and, while inside, where the viewer is and how it is turned. The render traversal
// finds it active; the player deactivates it after a frame that did not find the viewer inside.
// SnProximitySensor2D is the two-dimensional form; it keeps its fields only.

#include "base/math/BBox3.h"
#include "base/math/Rotation.h"
#include "input/SnSensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

class GCamera;
class IBrowserContext;
class Matrix;

class SnProximitySensor : public SnSensor {
    SN_NODE_DECLARE(SnProximitySensor);

public:
    SnProximitySensor();

    // Evaluates the sensor where the render walk meets it: 0 not evaluated (switched off,
    // disabled, no box), 1 otherwise. Entering sends isActive, enterTime, position and
    // orientation in this order and lists the sensor with the player.
    int Do(GglRenderTraversal& t) override;
    // The same for a viewer at camera (world coordinates), inverse taking world coordinates
    // into the sensor's: where a walk that leaves the sensor's part out would have met it.
    int Evaluate(const Matrix& inverse, const GCamera& camera, IBrowserContext* player);
    // A change of center, size or enabled asks for a redraw and forgets the cached box test
    // and the last position, so an active sensor reports its position again.
    int OnFieldChanged(SnField* field) override;
    // When active: exitTime = time, then isActive FALSE.
    void SetUnused(double time);
    // center - size / 2 to center + size / 2; answers whether it is not empty.
    bool getBBoxEx(BBox3<float>& box);

    SnSFVec3f center;
    SnSFVec3f size;
    SnSFVec3f position;
    SnSFRotation orientation;
    SnSFTime enterTime {0};
    SnSFTime exitTime {0};
    SnSFVec3f centerOfRotation;  // never sent

    int16_t infiniteBox = -1;         // -1 unknown, 1 the box is the whole space, 0 not
    bool traversedThisFrame = false;  // since the player's last check
    bool insideThisFrame = false;
    Point3<float> lastPosition {-1e35f, 0, 0};  // -1e35 in x: none
    Rotation lastOrientation {-1e35f, 0, 0, 0};
};

class SnProximitySensor2D : public SnSensor {
    SN_NODE_DECLARE(SnProximitySensor2D);

public:
    SnProximitySensor2D();

    SnSFVec2f center;
    SnSFVec2f size;
    SnSFVec2f position;
    SnSFFloat orientation;
    SnSFTime enterTime;
    SnSFTime exitTime;
};
