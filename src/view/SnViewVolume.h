#pragma once
// SnViewVolume: a viewpoint with an explicit view volume: perspective or orthographic
// projection, near and far distances, focal distance, stereo eye distances, aspect mode,
// lens-shift centre and an optional projection matrix.

#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFMatrix.h"
#include "view/SnViewpoint.h"

class SnViewVolume : public SnViewpoint {
    SN_NODE_DECLARE(SnViewVolume);

public:
    SnViewVolume();

    // The camera takes the whole volume; the target lies at the focal distance.
    bool getCamera(GCamera& camera, const Matrix* m) override;
    // As above; a near or far distance of 0 or less is taken from the limits or the box.
    bool getCamera(GCamera& camera, const BBox3<float>& box, float zNear, float zFar,
                   const Matrix* m) override;

    SnSFBool perspective {true};
    SnSFVec2f center;
    SnSFVec2f size {2, 2};
    SnMFInt32 viewport;  // stored and written only
    SnSFFloat nearDistance {0.1f};
    SnSFFloat farDistance {100};
    SnSFFloat focalDistance {10};
    SnSFFloat eyeDistance {0.6f};
    SnSFFloat eyeVertDistance;
    SnSFString aspectMode;
    SnSFMatrix projectionMatrix;
    SnSFBool projectionMatrixEnabled;

private:
    void applyProjectionMatrix(GCamera& camera) const;
};
