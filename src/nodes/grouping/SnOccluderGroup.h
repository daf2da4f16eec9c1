#pragma once
// SnOccluderGroup: an extension group whose children are drawn into the depth buffer only, so
// that they hide what lies behind them without being seen.

#include "nodes/grouping/SnDrawGroup.h"

class SnOccluderGroup : public SnDrawGroup {
    SN_NODE_DECLARE(SnOccluderGroup);

public:
    SnOccluderGroup();

    using SnDrawGroup::Do;
    // Culled by its declared box (-4); else the children with colour writes off, transparent
    // ones drawn at once. The colour mask found on entry is put back, so that an occluder
    // inside another leaves the outer one's children colourless too.
    int Do(GglRenderTraversal& t) override;
};
