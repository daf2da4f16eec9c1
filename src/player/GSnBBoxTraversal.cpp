/*
 * Each measurement makes a new traversal on the stack, configures it, walks the nodes and reads
 * worldBox back, so no traversal state passes from one call to the next. An empty result gives
 * false, though box has been written by then.
 */
#include "player/GSnBBoxTraversal.h"

#include "render/SnElement.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GSnBBoxTraversal, GBBoxTraversal)

void GSnBBoxTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GBBoxTraversal::InitializeAttributes();
}

bool GSnBBoxTraversal::Measure(SnNode* node, BBox3<float>& box)
{
    if (!node)
        return false;
    GSnBBoxTraversal t;
    t.PrepareMeasure(node->getBrowser(), true);
    node->Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}

bool GSnBBoxTraversal::MeasureCached(SnNode* node, BBox3<float>& box)
{
    if (!node)
        return false;
    GSnBBoxTraversal t;
    // Sets up the walk by hand instead of through PrepareMeasure, so InitializeAttributes has to
    // be called here before the walk.
    t.viewCulling = false;
    t.traverseAll = false;
    t.traverseAllFields = true;
    t.useDeclaredBoxes = true;
    t.InitializeAttributes();
    node->Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}

bool GSnBBoxTraversal::Measure(const SnMFNode& nodes, BBox3<float>& box)
{
    GSnBBoxTraversal t;
    // A list without an owner is measured with no browser.
    SnNode* owner = nodes.getOwner();
    t.PrepareMeasure(owner ? owner->getBrowser() : nullptr, false);
    for (int i = 0; i < nodes.getNum(); i++)
        if (SnNode* node = nodes.get1(i))
            node->Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}
