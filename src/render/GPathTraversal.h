#pragma once
// GPathTraversal: a geometry traversal that keeps the chain of nodes from the root (its current
// path) and the scene whose nodes are being visited.

#include <cstdint>

#include "render/GGeometryTraversal.h"

class SnNode;

class GPathTraversal : public GGeometryTraversal {
    RT_DECLARE_TYPE(GPathTraversal);

public:
    int Do(GNode* node) override;  // dispatches to the node's Do(GPathTraversal&)

    int32_t depth = 0;               // nesting of node-valued fields being entered
    SnNode* currentScene = nullptr;  // set by a scene for its children, restored after
};
