#pragma once
// SnOctTree and SnQuadTree: the inner nodes of an octree / quadtree partition. The first 8 (4)
// children slots are the cells around bboxCenter, by cell code (bit 0 when the centre lies above
// the point in x, bit 1 in y, bit 2 in z; a quadtree uses x and z); further slots hold the
// nodes that straddle a centre plane. Rendering culls by the declared box and, with a BSP
// ordering mode, draws the straddlers and then the cells nearest the eye first. Every other
// traversal treats them as plain groups. An octree also takes nodes in and out through
// addChildren and removeChildren, placing them into (finding them in) the cells by their boxes.

#include <vector>

#include "nodes/grouping/SnGroup.h"

class SnTreeBuilderObject;

class SnOctTree : public SnGroup {
    SN_NODE_DECLARE(SnOctTree);

public:
    static constexpr int kCells = 8;
    // Nested octrees followed by an insertion or removal; deeper ones are treated as plain
    // nodes (a hand-written world may nest them without end).
    static constexpr int kMaxNesting = 64;

    SnOctTree();

    using SnGroup::Do;
    int Do(GglRenderTraversal& t) override;

    // Handlers of the eventIns. A node already among the children leaves its old slot first;
    // nodes without a box go after the cells.
    virtual void addChildren(SnField* nodes);
    // A node among the children leaves its slot; any other is looked for by its current box in
    // the cell that holds it (nested octrees and groups).
    virtual void removeChildren(SnField* nodes);

    // Places the items of list (indices into input) into the cells around bboxCenter; items that
    // straddle a centre plane go after the existing children.
    void addObject(SnTreeBuilderObject& input, std::vector<int> list, int nesting = 0);
    void removeObject(SnTreeBuilderObject& input, std::vector<int> list, int nesting = 0);

private:
    // Widens a declared box around its centre (the split centre stays) to hold box.
    void holdBox(const BBox3<float>& box);
};

class SnQuadTree : public SnGroup {
    SN_NODE_DECLARE(SnQuadTree);

public:
    static constexpr int kCells = 4;
    SnQuadTree();

    using SnGroup::Do;
    int Do(GglRenderTraversal& t) override;
};
