#pragma once
// SnViewpoint: the Viewpoint node, a camera placement in the coordinate system where the node
// stands: position, orientation, vertical field of view and centre of rotation.

#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"
#include "view/SnViewpointNode.h"

class SnViewpoint : public SnViewpointNode {
    SN_NODE_DECLARE(SnViewpoint);

public:
    SnViewpoint();

    // The view direction and the up vector come from orientation, the position and centre of
    // rotation from the fields; the target stays at the camera's target distance and the view's
    // width-to-height ratio is kept.
    bool getCamera(GCamera& camera, const Matrix* m) override;
    // As above, with the near and far distances from the player's limits or, without them, from
    // the world's box; the box centre becomes the centre of rotation unless the node gives one.
    bool getCamera(GCamera& camera, const BBox3<float>& box, float zNear, float zFar,
                   const Matrix* m) override;

    SnSFFloat fieldOfView;
    SnSFRotation orientation;
    SnSFVec3f position {0, 0, 10};
    SnSFVec3f centerOfRotation;

protected:
    // Sets the camera's position, centre and useCenter from the fields and answers the unit
    // view direction and up vector, all carried by m when given.
    void placeCamera(GCamera& camera, const Matrix* m, Point3<float>& direction,
                     Point3<float>& up) const;
    // Target at the distance along the direction, the up vector, and a view whose height
    // fieldOfView spans at that distance, with the given width-to-height ratio.
    void aim(GCamera& camera, const Point3<float>& direction, const Point3<float>& up,
             double distance, double aspect) const;
    // The far distance that the box gives: 1.5 times its largest extent e for a camera inside
    // it, 3 e outside, at least e plus the camera's distance from the box centre.
    static double farFromBox(const GCamera& camera, const BBox3<float>& box, double e);
};
