#pragma once
// GFindNodeTraversal: finds the path from the root of a walk to one node. Every choice of a
// Switch or LOD is visited; the walk goes on to its end, so a node used in several places is
// found along the last of its paths.

#include "render/GPathTraversal.h"
#include "scenegraph/SnPath.h"

class GFindNodeTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GFindNodeTraversal);

public:
    explicit GFindNodeTraversal(GNode* sought = nullptr);

    // The sought node ends the path and is not entered; anything else is visited.
    int Do(GNode* node) override;

    GNode* sought = nullptr;  // no reference held
    int found = 0;
    SnPath path;  // root first, the sought node last
};
