#pragma once
// SnViewpointNode: the base of the viewpoint nodes (Viewpoint, ViewVolume). It adds the fields
// every viewpoint has and the two queries through which the player turns the bound viewpoint
// into its camera.

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "view/SnBindableNode.h"

class GCamera;

class SnViewpointNode : public SnBindableNode {
    SN_NODE_DECLARE_ABSTRACT(SnViewpointNode);

public:
    SnViewpointNode();

    // Fills the camera from the node; m, when given, maps the node's coordinates to those wanted
    // for the camera. Answers true.
    virtual bool getCamera(GCamera& camera, const Matrix* m) = 0;
    // The same plus the near and far distances: box is the world's bounding box, zNear and zFar
    // the player's limits (0 or less: not given).
    virtual bool getCamera(GCamera& camera, const BBox3<float>& box, float zNear, float zFar,
                           const Matrix* m) = 0;

    // A change of the bound viewpoint asks for a redraw unless it is of bindTime, isBound or
    // description, which do not move the camera.
    int OnFieldChanged(SnField* field) override;
    // Hands the event to the player's viewpoint binding.
    void set_bind(SnField* value) override;
    // The first draw registers the viewpoint with the player, so that viewpoints of worlds
    // loaded later reach its viewpoint list. Answers 0.
    using SnBindableNode::Do;
    int Do(GglRenderTraversal& t) override;

    bool registered = false;  // set once by the player

    SnSFString description;
    SnSFBool jump {true};
    SnSFTime bindTime;
};
