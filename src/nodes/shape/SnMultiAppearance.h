#pragma once
// SnMultiAppearance: several appearances for one Shape, chosen by the render path that a
// DrawGroup names while its children render. Entry i of path names the render path for which
// entry i of appearances is applied; an unlisted name takes the first entry. It draws nothing
// itself and keeps no state besides its fields.

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"

class SnMultiAppearance : public SnAppearanceNode {
    SN_NODE_DECLARE(SnMultiAppearance);

public:
    SnMultiAppearance();

    using SnAppearanceNode::Do;
    // Under a traverse-all walk every appearance (the last one's answer), else the first only.
    int Do(GTraversal& t) override;
    // Applies the appearance chosen for the traversal's render path and answers its answer; -1
    // when nothing is applied (no such entry, not an appearance, or an appearance that leads
    // back to this node while it chooses).
    int Apply(GglRenderTraversal& t) override;
    // Metadata goes to metadata; any other node is appended to appearances unchecked. Answers 1.
    int addChild(SnNode* child) override;

    // The position in path of the first entry equal to name (exact bytes), else 0.
    int pathIndex(const char* name) const;

    SnMFString path;
    SnMFNode appearances;

private:
    // Set while this node chooses or passes a walk on: a node reached again answers at once.
    bool busy = false;
};
