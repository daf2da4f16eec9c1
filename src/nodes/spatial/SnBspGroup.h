#pragma once
// SnBspGroup: a group that partitions its children into a BSP tree the first time it is drawn
// after they change, publishes the root in bspTree and renders through it. Until then plain and
// path traversals see the children; afterwards the tree.

#include "base/math/BBox3.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFNode.h"

class SnBspGroup : public SnGroup {
    SN_NODE_DECLARE(SnBspGroup);

public:
    SnBspGroup();

    using SnGroup::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // As a Group's; the children's box measured on the way is kept for the render.
    int Do(GBBoxTraversal& t) override;
    // Builds the tree when the children changed since the last build, then renders the tree;
    // with the whole group inside the view, the shapes below skip their own view tests.
    int Do(GglRenderTraversal& t) override;
    int OnFieldChanged(SnField* field) override;  // a children change asks for a new tree

    bool rebuildPending() const { return needsRebuild; }

    SnSFNode bspTree;  // eventOut

private:
    bool needsRebuild = true;
    // The children's box at the last build or bounding-box walk; only ever used to skip view
    // tests that would all pass, so a box gone stale costs time, never a shape.
    BBox3<float> shownBox;
};
