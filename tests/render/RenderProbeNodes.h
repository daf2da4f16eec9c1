#pragma once
// A node for render-traversal tests. In the render walk it records its visit (with the layer
// mode and viewport it sees) and, when it has a colour, draws a quad of that colour at depth z
// across the view, lighting off. A transparent probe queues itself as a transparent element
// while the traversal defers transparent shapes, as geometry nodes do.

#include <vector>

#include "base/math/Point4.h"
#include "render/GRenderTypes.h"
#include "scenegraph/SnNode.h"

class ProbeNode : public SnNode {
    SN_NODE_DECLARE(ProbeNode);

public:
    ProbeNode();

    using SnNode::Do;
    int Do(GglRenderTraversal& t) override;

    struct Visit {
        const ProbeNode* node;
        int layerMode;
        GRectInt viewport;
    };
    static std::vector<Visit>& visits();

    int answer = 7;
    bool drawQuad = false;
    RGBAColor color {1, 1, 1, 1};
    float z = 0;
    bool transparent = false;
};
