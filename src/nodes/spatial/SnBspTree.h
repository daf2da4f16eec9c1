#pragma once
// SnBspTree: one split of a binary space partition: a plane (a, b, c in the rotation's axis, d in
// its angle) and three subtrees. `front` holds what lies behind the plane (negative distance),
// `back` what lies in front of it, `overlap` what lies on or across it. Rendering visits them in
// viewing order and skips the side that neither the eye nor the view volume reaches.

#include <cstdint>

#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFRotation.h"

class GBBoxTraversal;
class GGeometryTraversal;
class GLoadInlinesTraversal;
class GPathTraversal;
class GRaySelectTraversal;
class GTraversal;
class GglRenderTraversal;

class SnBspTree : public SnNode {
    SN_NODE_DECLARE(SnBspTree);

public:
    // The answer with which a subtree asks every partition node above it to stop at once.
    static constexpr int kStop = -10;
    // The Inline load walk stops at a BSP node once more loads than this are under way, so
    // that the nearest Inlines load first.
    static constexpr int kMaxLoadsBegun = 5;

    SnBspTree();

    using SnNode::Do;
    // front, overlap, back through Traverse; the last one's answer. The Inline load walk goes
    // in viewing order as a render does (the view-volume test always made) and stops with
    // kStop once more than kMaxLoadsBegun loads are under way.
    int Do(GTraversal& t) override;
    int Do(GBBoxTraversal& t) override;
    // The same, each entered through this node's path element.
    int Do(GPathTraversal& t) override;
    // Ordering mode (op 40) 0: front, overlap, back. Otherwise near or far side first by the
    // eye's side of the plane (mode 2 near first), skipping the side that neither the eye nor the
    // view-volume corners reach while view culling is on; a child answering kStop stops the node.
    int Do(GglRenderTraversal& t) override;
    // The sides the ray (in the collision modes, the colliding volume) can reach, front before
    // back.
    int Do(GRaySelectTraversal& t) override;

    SnSFRotation plane {0, 0, 1, 0};
    SnSFNode front;
    SnSFNode overlap;
    SnSFNode back;

    // Render passes that skipped one side; informational.
    static int32_t viewerPlaneCullsSucceeded;

private:
    // The children in viewing order for the traversal's ordering mode (non-zero); with
    // testCorners a side that neither the eye nor the view-volume corners reach is left out.
    // Answers the side kept alone (1 or 2), or 3.
    int Order(GGeometryTraversal& t, bool testCorners, const SnSFNode* (&order)[3]);
    int loadInlines(GLoadInlinesTraversal& t);
};
