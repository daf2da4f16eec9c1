#pragma once
// SnDrawOp: render-state operations set from the scene graph. "op" holds pairs of (render
// operation code, integer value); codes that take float arguments consume them in order from
// "args". Shapes drawn after the node use the changed state; under a DrawGroup with restoreOp
// the changes end with the group.

#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnNode.h"

class SnDrawOp : public SnNode {
    SN_NODE_DECLARE(SnDrawOp);

public:
    SnDrawOp();

    using SnNode::Do;
    int Do(GglRenderTraversal& t) override { return Apply(t); }
    // Applies the whole list from the start; answers 1.
    int Apply(GglRenderTraversal& t);

    SnMFInt32 op;
    SnMFFloat args;
};
