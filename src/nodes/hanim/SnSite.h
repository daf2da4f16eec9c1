#pragma once
// SnSite: the node "Site" ("HAnimSite"): a named point of interest on a humanoid, a Transform
// that holds only other Sites, Segments and Joints.

#include "nodes/grouping/SnTransform.h"
#include "scenegraph/SnSFString.h"

class SnSite : public SnTransform {
    SN_NODE_DECLARE(SnSite);

public:
    SnSite();

    using SnTransform::Do;
    // Without children nothing is drawn or picked and the matrix stack is left alone (0).
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;
    // Segment, Joint or Site to children, metadata; anything else is refused (0).
    int addChild(SnNode* child) override;

    SnSFString name;
};
