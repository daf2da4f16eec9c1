#pragma once
// GOptimizeTraversal: a walk that tidies a scene before it is written or kept: visited scene
// nodes may lose their DEF names, and are otherwise walked as by the generic traversal.

#include "render/GTraversal.h"

class GOptimizeTraversal : public GTraversal {
    RT_DECLARE_TYPE(GOptimizeTraversal);

public:
    int Do(GNode* node) override;  // dispatches to the node's Do(GOptimizeTraversal&)

    // Visited nodes lose their DEF names.
    bool stripNames = false;
    // With stripNames, also the nodes that routes leave from or arrive at.
    bool stripRoutedNames = false;
};
