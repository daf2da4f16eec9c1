#include "player/GSnBBoxTraversal.h"

#include "player/GSnSceneInfoTraversal.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GSnBBoxTraversal, GBBoxTraversal)

void GSnBBoxTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GBBoxTraversal::InitializeAttributes();
}

namespace {

void setUpFullMeasure(GSnBBoxTraversal& t)
{
    t.viewCulling = false;
    t.traverseAll = true;
    t.traverseAllFields = true;  // children only, not every node-valued field
    t.useDeclaredBoxes = false;
    t.InitializeAttributes();
}

}  // namespace

bool GSnBBoxTraversal::Measure(SnNode* node, BBox3<float>& box)
{
    if (!node)
        return false;
    GSnBBoxTraversal t;
    t.player = node->getBrowser();
    setUpFullMeasure(t);
    node->Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}

bool GSnBBoxTraversal::MeasureCached(SnNode* node, BBox3<float>& box)
{
    if (!node)
        return false;
    GSnBBoxTraversal t;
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
    if (SnNode* owner = nodes.getOwner())
        t.player = owner->getBrowser();
    setUpFullMeasure(t);
    for (int i = 0; i < nodes.getNum(); i++)
        if (SnNode* node = nodes.get1(i))
            node->Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}
