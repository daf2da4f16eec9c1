#pragma once
// GFindNodeTraversal: finds the path from the root of a walk to one node. Every choice of a
// Switch or LOD is visited, and the uses of shared nodes the walks leave out too; the node is
// found along the last of its paths in walk order, as a walk that went on to its end would meet
// it. The walk enters each node once: below a node met again, the path goes on as it was found
// below it the first time, so a node used in more ways than can be walked is still found.

#include <memory>
#include <unordered_map>

#include "render/GPathTraversal.h"
#include "scenegraph/SnPath.h"

class GFindNodeTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GFindNodeTraversal);

public:
    explicit GFindNodeTraversal(GNode* sought = nullptr);

    // The sought node ends the path and is not entered; a node met before is not entered
    // again; anything else is visited.
    int Do(GNode* node) override;

    GNode* sought = nullptr;  // no reference held
    int found = 0;
    SnPath path;  // root first, the sought node last

private:
    // What the first visit of a node found below it: the last path through it to the sought
    // node (shared with the other nodes on it) and where the node's part of it starts; no path
    // when the node does not lead there.
    struct Below {
        std::shared_ptr<const SnPath> path;
        int from = 0;
    };
    std::unordered_map<const GNode*, Below> explored;
    std::shared_ptr<const SnPath> last;  // the path found last, as path
    int pathLength() const;              // the scene nodes of the current path
};
