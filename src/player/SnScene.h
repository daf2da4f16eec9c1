#pragma once
// SnScene: the scene root node: the target into which a reader enters a world's nodes, DEF names
// and routes.

#include "base/GName.h"
#include "scenegraph/SnNode.h"

class SnScene : public SnNode {
    SN_NODE_DECLARE(SnScene);

public:
    SnScene();

    // Makes the live route between the two node fields; answers whether one was made.
    bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace);
    // Routes between nodes without field tables are not kept: answers false.
    bool addDelayedRoute(SnNode* from, const GName& eventOut, SnNode* to, const GName& eventIn);
};
