#pragma once
// The handle groups: Groups in every traversal, each with a node slot that is no field (never
// read, written, routed or copied). No node type name creates them: only their New factories
// do, for code that builds scene graphs directly.

#include "nodes/grouping/SnGroup.h"

class SnHandle : public SnGroup {
    SN_NODE_DECLARE(SnHandle);

public:
    SnHandle();

    SnSFNode handleNode;  // not in the field table
};

// A handle whose field table has no metadata entry.
class SnBoxHandle : public SnHandle {
    SN_NODE_DECLARE(SnBoxHandle);

public:
    SnBoxHandle();
};
