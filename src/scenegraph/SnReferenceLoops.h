#pragma once
// Nodes that hold themselves through node-valued fields (a Script keeping itself or its parent in
// a field, or a loop built at run time). Their counts never fall to 0 on their own: whoever
// owns them (a PROTO declaration, a world) breaks the loops when it goes.

#include "scenegraph/SnCopyContext.h"

class ISceneScope;
class SnField;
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

// The loops a failed read left (found by SnLoopFinder in each node it dropped), once it is over:
// those that nothing holds but their loops and the read's own records (DEF entries among the
// names scope read, its ROUTE records) go as at the end of a world, and with them every node
// only they held, its routes and DEF name first. Those the world holds stay intact and leave
// the list unflagged. Empties the list.
void SnReleaseDroppedLoops(SnMFNode& loops, ISceneScope* scope);

// Whether holding value (an SFNode or MFNode value; other fields never) in a field of holder would
// make holder contain itself: one of its nodes is holder or reaches it through node-valued fields.
// Scripts hold nodes without containing them: a Script holder, or a path through a Script, does
// not count, as when a file is read.
bool SnWouldContainItself(const SnNode* holder, const SnField* value);

// The test above for an edit at run time (an event or a route into field index of holder, or a
// script's store into a node's own field): when it holds, the edit is refused and true is
// answered; the first refusal of each field of a node is said, naming the node and the field.
// Events that take nodes away (named remove...) never count.
bool SnRefuseSelfContaining(SnNode* holder, int index, const SnField* value);
bool SnRefuseSelfContaining(const SnField& target, const SnNode* node);

// Forgets the refusals said for node's fields (the node is going).
void SnForgetRefusals(const SnNode* node);
// Whether a refusal of that kind for field index of holder is the first: each kind of refusal
// of a node's field is said once.
enum class SnRefusal { selfContaining, nodeType };
bool SnFirstRefusal(const SnNode* holder, int index, SnRefusal kind);
