#pragma once
// SnSelection: an extension group that switches picking (select) and collision (collide) of its
// subtree; a proxy stands for the children in both.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFBool.h"

class SnSelection : public SnGroup {
    SN_NODE_DECLARE(SnSelection);

public:
    SnSelection();

    SnSFBool collide;  // TRUE
    SnSFBool select;   // TRUE
    SnSFNode proxy;
};
