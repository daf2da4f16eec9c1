#pragma once
// SnStaticGroup: an extension group that marks its subtree as static for the geometry below.

#include "nodes/grouping/SnGroup.h"

class SnStaticGroup : public SnGroup {
    SN_NODE_DECLARE(SnStaticGroup);

public:
    SnStaticGroup();

    using SnGroup::Do;
    // As a Group, with the walk's static flag set while the children render (and 0 after, also
    // inside an outer StaticGroup).
    int Do(GglRenderTraversal& t) override;
    // Always the children's box, never the declared one; answers 1.
    int Do(GBBoxTraversal& t) override;
};
