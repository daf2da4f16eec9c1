/*
 * Holds a list of layers and visits them in two ways. General and path walks go through layers
 * from first to last, while drawing and picking follow order, translating each entry through
 * layerOf. The path and pick walks also keep a path element up to date, so a path records which
 * child was entered. Each visit answers with the last visited node's result, or 0 if there was
 * none.
 */
#include "nodes/layers/SnLayerSet.h"

#include "geometry/GRaySelectTraversal.h"
#include "nodes/layers/SnLayer.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLayerSet, SnNodeMetadata)

SnLayerSet::SnLayerSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("activeLayer", activeLayer, SnFieldKindExposedField);
    r.field("order", order, SnFieldKindExposedField);
    r.field("layers", layers, SnFieldKindExposedField);
    // The default names just the world's own layer, for which layerOf gives null, so added layers
    // are not drawn until order lists them.
    order.set("[0]");
}

int SnLayerSet::addChild(SnNode* child)
{
    if (child && child->IsA(SnLayer::info)) {
        layers.append(child);
        layers.OnChanged();
        return 1;
    }
    return SnNodeMetadata::addChild(child);
}

SnNode* SnLayerSet::layerOf(int entry) const
{
    // Entry 0 is the world's own layer, which the scene draws outside the set.
    const int index = entry - 1;
    // Entry 3 gives index 2; zero, negative and too large entries give null and are skipped by the
    // callers.
    return index >= 0 && index < layers.getNum() ? layers.get1(index) : nullptr;
}

int SnLayerSet::Do(GTraversal& t)
{
    int result = 0;
    for (int i = 0; i < layers.getNum(); i++)
        if (SnNode* node = layers.get1(i))
            result = node->Traverse(t);
    return result;
}

int SnLayerSet::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    here.field = &layers;
    t.currentPath = &here;
    int result = 0;
    for (int i = 0; i < layers.getNum(); i++) {
        here.index = i;
        if (SnNode* node = layers.get1(i))
            result = node->Traverse(t);
    }
    t.currentPath = here.next;
    return result;
}

int SnLayerSet::Do(GglRenderTraversal& t)
{
    int result = 0;
    for (int i = 0; i < order.getNum(); i++)
        if (SnNode* node = layerOf(order[i]))
            result = node->Traverse(t);
    return result;
}

int SnLayerSet::Do(GRaySelectTraversal& t)
{
    GPathElement here(this, t.currentPath);
    here.field = &layers;
    t.currentPath = &here;
    int result = 0;
    for (int i = 0; i < order.getNum(); i++)
        if (SnNode* node = layerOf(order[i])) {
            // The path stores the position in layers, not in order; layerOf has already shown it
            // to be in range.
            here.index = order[i] - 1;
            result = node->Traverse(t);
        }
    t.currentPath = here.next;
    return result;
}
