#pragma once
// GLayerElement: a layer node queued during the walk to be drawn after the scene, ordered by its
// depth key and then by the order it was queued in.

#include <cstdint>

#include "render/GNode.h"
#include "render/GRenderTypes.h"

class GLayerElement : public GNode {
    RT_DECLARE_ABSTRACT_TYPE(GLayerElement);

public:
    GLayerElement(GNode* node, float key, int order, const GRectInt& viewport)
        : key(key), order(order), viewport(viewport), node(node)
    {
    }

    using GNode::Do;
    int Do(GglRenderTraversal& t) override;   // the node's result
    int Do(GRaySelectTraversal& t) override;  // the node's ray test

    // Sort comparator over element pointers: by key, then by queue order.
    static int CompareGLayerElement(const void* a, const void* b);

    float key;
    int32_t order;
    GRectInt viewport;
    GNode* node;  // the layer node
};
