#pragma once
// SnNurbsGroup: the NurbsGroup node: a group that scales the tessellation quality of every NURBS
// surface below it while its children are drawn. Nested groups multiply.

#include <cstdint>

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFNumber.h"

class SnNurbsGroup : public SnGroup {
    SN_NODE_DECLARE(SnNurbsGroup);

public:
    SnNurbsGroup();

    using SnGroup::Do;
    // The group's render with the quality multiplied by tessellationScale (when above 0) and
    // restored afterwards.
    int Do(GglRenderTraversal& t) override;

    SnSFFloat tessellationScale {1.0f};
    // What the subtree drew in the last render.
    int32_t lastShapes = 0, lastTriangles = 0;
};
