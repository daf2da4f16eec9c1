#pragma once
// SnSelection: an extension group that switches picking (select) and collision (collide) of its
// subtree; a proxy stands for the children in both.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFBool.h"

class SnSelection : public SnGroup {
    SN_NODE_DECLARE(SnSelection);

public:
    SnSelection();

    using SnGroup::Do;
    // With declared boxes asked for: the declared box (answer 1), else the proxy's box when a
    // proxy is set, whatever select and collide say. Otherwise the children's boxes go straight
    // into the enclosing element (-1 past the depth limit).
    int Do(GBBoxTraversal& t) override;
    // Culled by the declared box (-4). Picking (modes 0 and 1) follows select, the collision
    // modes follow collide: FALSE answers 0; TRUE walks the proxy when set, else the children,
    // sensors applying in a sensor pick.
    int Do(GRaySelectTraversal& t) override;

    SnSFBool collide;  // TRUE
    SnSFBool select;   // TRUE
    SnSFNode proxy;
};
