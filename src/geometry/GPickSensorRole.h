#pragma once
// GPickSensorRole: a node that applies to the geometry of its sibling nodes in a pick (the
// pointing-device sensors). The grouping node that holds it lets it take part in every walk of
// the group's subtree that collects sensors; grouping code finds the role with RoleOf.

class GTraversal;
class SnNode;

class GPickSensorRole {
public:
    // Pushes the node as an anchor element of t for the subtree of group; 0 when the node does
    // not take part (disabled), else 1.
    virtual int Apply(GTraversal& t, SnNode* group) = 0;

protected:
    ~GPickSensorRole() = default;
};
