#pragma once
// SnJoint: the node "Joint" ("HAnimJoint"): a joint of a humanoid's skeleton, a Transform whose
// rotation moves the joints and segments below it and the skin points it lists in
// skinCoordIndex, each by its skinCoordWeight.

#include "nodes/grouping/SnTransform.h"
#include "render/GSkinningSlots.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFString.h"

class SnJoint : public SnTransform {
    SN_NODE_DECLARE(SnJoint);

public:
    SnJoint();

    using SnTransform::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // With children the Transform's pick; without, nothing (0).
    int Do(GRaySelectTraversal& t) override;
    // Inside a Humanoid's skeleton pass: extends the joint matrix chain and adds this Joint's
    // weighted share of the skin; then draws the children under the local matrix.
    int Do(GglRenderTraversal& t) override;
    // Joint, Segment or Site to children, Displacer to displacers, metadata, then any other
    // node to children.
    int addChild(SnNode* child) override;

    SnMFFloat llimit;
    SnSFRotation limitOrientation;
    SnSFString name;
    SnMFInt32 skinCoordIndex;
    SnMFFloat skinCoordWeight;
    SnMFFloat stiffness;
    SnMFFloat ulimit;
    SnMFNode displacers;

private:
    // Adds weight × (rest point carried by j) to the deformed arrays for each listed point.
    void addSkinShare(GSkinningSlots& slots, const Matrix& j);
};
