/*
 * Stands in for a layer node in the queue: drawing and ray selection pass straight to the node,
 * and the comparator fixes the queue's order.
 */
#include "render/GLayerElement.h"

#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_ABSTRACT_TYPE(GLayerElement, GNode)

int GLayerElement::Do(GglRenderTraversal& t)
{
    return node ? node->Do(t) : GDO_NOTHING;
}

int GLayerElement::Do(GRaySelectTraversal& t)
{
    return node ? node->Do(t) : GDO_NOTHING;
}

int GLayerElement::CompareGLayerElement(const void* a, const void* b)
{
    const GLayerElement* x = *static_cast<const GLayerElement* const*>(a);
    const GLayerElement* y = *static_cast<const GLayerElement* const*>(b);
    // Smaller keys come first; for equal keys 2.0, order 5 precedes order 7.
    if (x->key < y->key)
        return -1;
    if (x->key > y->key)
        return 1;
    if (x->order < y->order)
        return -1;
    if (x->order > y->order)
        return 1;
    return 0;
}
