#pragma once
// The plain and path visits that Humanoid, Joint and Segment share: their node lists one
// attribute level deeper, or, when a walk must reach every node and does not ask for children
// only, every node-valued field.

#include <initializer_list>

class GPathElement;
class GPathTraversal;
class GTraversal;
class SnMFNode;
class SnNode;

namespace HAnimWalk {

// Whether the walk visits the node's lists (rather than every node-valued field).
bool VisitsLists(const GTraversal& t);

// One level deeper: each non-null node of the lists in order, or every node-valued field.
// Answers the last answer from the first list (0 when none), or the fields' answer.
int Traverse(SnNode& node, GTraversal& t, std::initializer_list<SnMFNode*> lists);

// The same for a path walk inside the element here (already current): each list is recorded
// as the element's field with its indexes. The caller raises and unwinds the level.
int TraversePath(SnNode& node, GPathTraversal& t, GPathElement& here,
                 std::initializer_list<SnMFNode*> lists);

}  // namespace HAnimWalk
