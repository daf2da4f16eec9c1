#pragma once
// How the service walks (scene registration, loop finding, node counting and editing) enter a
// node: grouping nodes, shapes and prototype instances lead the walk through their children
// with their own path visit; every other node (scripts, sounds, appearances, geometry...) has
// each of its node-valued fields entered instead, once per walk, so that nodes held only in
// such fields are reached too without walking a shared node's fields again at every use.

#include "base/SnDict.h"

class GPathTraversal;
class SnNode;

// Answers the node's answer, 0 for a node whose fields were entered before in this walk.
int SnServiceVisit(GPathTraversal& t, SnNode* node, SnDict& fieldsEntered);
// Enters the node the same way each time it is asked (a walk that meets each node once).
int SnServiceEnter(GPathTraversal& t, SnNode* node);

// Whether node is one of node's own ancestors on t's current path.
bool SnIsOnCurrentPath(const GPathTraversal& t, const SnNode* node);
