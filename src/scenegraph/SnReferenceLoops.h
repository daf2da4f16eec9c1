#pragma once
// Nodes that hold themselves through node-valued fields (a Script keeping itself or its parent in
// a field, or a loop built at run time). Their counts never fall to 0 on their own: whoever
// owns them (a PROTO declaration, a world) breaks the loops when it goes.

#include "scenegraph/SnCopyContext.h"

class SnMFNode;
class SnNode;

// A depth-first walk over node-valued fields that records in its result every node met again
// while it is still on the current path (flagged onReferenceLoop, listed once).
class SnLoopFinder {
public:
    explicit SnLoopFinder(SnMFNode& result) : loops(result) { }

    void visit(SnNode* node, int depth = 0);

private:
    static constexpr int maxDepth = 1024;
    SnMFNode& loops;
    SnCopyContext onPath;  // node -> itself while on the path, null after
    SnCopyContext done;
};

// Empties the node-valued fields of every node listed (found by SnLoopFinder) and the list.
void SnBreakReferenceLoops(SnMFNode& loops);

// Flushes and drops from the list the listed nodes that nothing outside their own loops holds:
// every node on a loop through one of them (itself included) must be held only by nodes it
// reaches through node-valued fields and by the list. A node that something outside can still
// reach stays listed with its fields intact. Answers the number of nodes left in the list.
int SnReleaseSelfHeldLoops(SnMFNode& loops);
