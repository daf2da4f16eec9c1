#pragma once
// SnStaticGroup: an extension group that marks its subtree as static for the geometry below.

#include "nodes/grouping/SnGroup.h"

class SnStaticGroup : public SnGroup {
    SN_NODE_DECLARE(SnStaticGroup);

public:
    SnStaticGroup();
};
