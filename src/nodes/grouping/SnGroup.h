#pragma once
// SnGroup: the Group node, and the base of nearly every grouping node, of the scene root and of
// the Inline. It decides how a traversal passes through a node with children; derived classes
// override TraverseChildren to change which children a traversal visits.

#include <cstdint>

#include "nodes/grouping/SnGroupingNode.h"

class GPathTraversal;
class GTraversal;
class Matrix;

class SnGroup : public SnGroupingNode {
    SN_NODE_DECLARE(SnGroup);

public:
    // Status flags, computed lazily from the children and the declared box.
    enum StatusFlags : uint8_t {
        statusComputed = 0x01,
        hasGeometrySensor = 0x02,          // a child is a pointing-device sensor
        hasDirectionalLight = 0x10,
        hasDeclaredBox = 0x40              // some component of bboxSize is above 0
    };

    SnGroup();

    using SnGroupingNode::Do;
    int Do(GTraversal& t) override;        // TraverseChildren
    // Pushes a path element for the group around TraverseChildren(GPathTraversal&).
    int Do(GPathTraversal& t) override;

    // Each non-null child in order (the count is read again after each child); answers the last
    // child's answer, 0 when none was visited.
    virtual int TraverseChildren(GTraversal& t);
    // As above, recording children and each index (null entries included) in the current path
    // element first.
    virtual int TraverseChildren(GPathTraversal& t);

    // Recomputes the status flags; the children are looked at through Eval.
    void computeStatusFlags(GTraversal& t);
    uint8_t getStatusFlags() const { return status; }

    // Asked for its own class: the node itself; for an Anchor or a Transform: a new node of that
    // class holding the same children; otherwise null.
    SnNode* EvalAs(TypeId type, int flags) override;

    // Keeps the status flags in step (children drops them, bboxSize updates the box bit), asks
    // for the box to be recomputed, then the node's change handling.
    int OnFieldChanged(SnField* field) override;

protected:
    bool declaresBox() const;              // some component of bboxSize above 0
    // For the groups that place their children in a frame of their own: one attribute level
    // deeper, every non-null child visited with Traverse (with local pushed first and the
    // path recorded, for a path traversal), then everything pushed there unwound.
    int traverseChildrenInLevel(GTraversal& t);
    int traverseChildrenInFrame(GPathTraversal& t, const Matrix& local);

    uint8_t status = 0;
};
