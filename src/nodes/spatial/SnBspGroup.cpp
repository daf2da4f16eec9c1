#include "nodes/spatial/SnBspGroup.h"

#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnTreeBuilderObject.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBspGroup, SnGroup)

SnBspGroup::SnBspGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("bspTree", bspTree, SnFieldKindEventOut);
    setStandardNode(false);
}

int SnBspGroup::OnFieldChanged(SnField* field)
{
    if (field == &children)
        needsRebuild = true;
    return SnGroup::OnFieldChanged(field);
}

int SnBspGroup::Do(GglRenderTraversal& t)
{
    if (needsRebuild) {
        needsRebuild = false;
        bspTree.set(BuildBspTree(children), true);
    }
    SnNode* tree = bspTree.getValue();
    return tree ? tree->Traverse(t) : 0;
}

int SnBspGroup::Do(GTraversal& t)
{
    if (needsRebuild)
        return TraverseChildren(t);
    SnNode* tree = bspTree.getValue();
    return tree ? tree->Traverse(t) : 0;
}

int SnBspGroup::Do(GPathTraversal& t)
{
    if (needsRebuild)
        return SnGroup::Do(t);
    SnNode* tree = bspTree.getValue();
    if (!tree)
        return 0;
    if (t.currentPath)
        t.currentPath->field = &bspTree;
    return tree->Traverse(t);
}
