/*
 * Draws a group's children through a BSP tree that is built lazily during a render. A change of
 * children only sets needsRebuild; the next render builds the tree, stores it in bspTree and
 * records the children's box. Other traversals read the same flag to choose between children and
 * tree, while the bounding-box walk goes by the children and refreshes the stored box.
 */
#include "nodes/spatial/SnBspGroup.h"

#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnTreeBuilderObject.h"
#include "render/GBBoxTraversal.h"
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
        // Without a box the old one must not survive, as it belongs to the former children; an
        // empty box turns the check below off.
        if (!getBBox(shownBox))
            shownBox.SetEmpty();
    }
    SnNode* tree = bspTree.getValue();
    if (!tree)
        return 0;
    // The box never culls the group (a side is skipped by the planes alone); it only spares the
    // shapes tests they would all pass.
    const bool viewCulling = t.viewCulling;
    // The check may change t.viewCulling for the shapes below, so the caller's value is put back
    // after the tree is done.
    if (viewCulling && !shownBox.IsEmpty())
        t.CullCheck(shownBox, true);
    const int result = tree->Traverse(t);
    t.viewCulling = viewCulling;
    return result;
}

int SnBspGroup::Do(GBBoxTraversal& t)
{
    // These cases leave the children unmeasured, so shownBox keeps its last value.
    if ((bboxSize.getValue().x >= 0 && t.useDeclaredBoxes) || t.level > t.levelLimit)
        return SnGroup::Do(t);
    BBox3<float> measured;
    const int result = collectChildrenBox(t, &measured);
    shownBox = measured;
    return result;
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
