#pragma once
// GPathTraversal: a traversal that keeps the path of nodes and fields from the root.

#include <cstdint>

#include "render/GTraversal.h"

class SnNode;

class GPathTraversal : public GTraversal {
    RT_DECLARE_TYPE(GPathTraversal);

public:
    int Do(GNode* node) override;          // dispatches to the node's Do(GPathTraversal&)

    int32_t depth = 0;                     // nesting of node-valued fields being entered
    SnNode* currentScene = nullptr;        // the scene whose nodes are being visited
};
