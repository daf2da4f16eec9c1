#pragma once
// SnOctTree and SnQuadTree: the inner nodes of an octree / quadtree partition. The first 8 (4)
// children slots are the cells around bboxCenter, by cell code (bit 0 when the centre lies above
// the point in x, bit 1 in y, bit 2 in z; a quadtree uses x and z); further slots hold the
// nodes that straddle a centre plane. Rendering culls by the declared box and, with a BSP
// ordering mode, draws the straddlers and then the cells nearest the eye first. Every other
// traversal treats them as plain groups.

#include "nodes/grouping/SnGroup.h"

class SnOctTree : public SnGroup {
    SN_NODE_DECLARE(SnOctTree);

public:
    static constexpr int kCells = 8;
    SnOctTree();

    using SnGroup::Do;
    int Do(GglRenderTraversal& t) override;
};

class SnQuadTree : public SnGroup {
    SN_NODE_DECLARE(SnQuadTree);

public:
    static constexpr int kCells = 4;
    SnQuadTree();

    using SnGroup::Do;
    int Do(GglRenderTraversal& t) override;
};
