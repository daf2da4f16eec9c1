/*
 * Turns scene nodes into plain data for a spatial partition and turns the finished partition back
 * into grouping nodes. Nodes enter through add, which measures each one and files it either as an
 * item with its plane and points or, when it has no box, in a separate list. The partition speaks
 * only of item indices, so items and nodes have to stay parallel until MakeNodes has resolved
 * those indices into the same scene nodes. WithUnboxed then puts the boxless nodes back in front,
 * and BuildBspTree runs the whole sequence for a children field.
 */
#include "nodes/spatial/SnTreeBuilderObject.h"

#include <utility>
#include <vector>

#include "base/math/BBox3.h"
#include "geometry/GShell.h"
#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnPolygon.h"
#include "nodes/shape/SnShape.h"
#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnOctTree.h"
#include "render/GBBoxTraversal.h"
#include "scenegraph/SnMFNode.h"

namespace {

// The node a planarity or shell question is asked of: a Shape's geometry, an Anchor's only
// child, followed to the end.
SnNode* geometryOf(SnNode* node)
{
    // The bound of 64 steps ends the walk if Anchors contain each other; running out of steps,
    // like a Shape with no geometry, gives null. A Transform is not followed, so a plane or points
    // found through here need no matrix.
    for (int guard = 0; node && guard < 64; guard++) {
        if (node->IsA(&SnShape::info)) {
            node = static_cast<SnShape*>(node)->geometry.getValue();
        } else if (node->IsA(&SnAnchor::info)) {
            SnAnchor* anchor = static_cast<SnAnchor*>(node);
            if (anchor->children.getNum() != 1)
                return nullptr;
            node = anchor->children.get1(0);
        } else {
            return node;
        }
    }
    return nullptr;
}

BBox3<float> boxOf(SnNode* node)
{
    GBBoxTraversal t;
    t.player = node->getBrowser();
    t.useDeclaredBoxes = true;
    t.InitializeAttributes();
    node->Traverse(t);
    return t.worldBox;
}

}  // namespace

bool GetPlane(SnNode* node, Plane3<float>& plane)
{
    SnNode* geometry = geometryOf(node);
    if (!geometry)
        return false;
    if (geometry->IsA(&SnPolygon::info)) {
        SnPolygon* polygon = static_cast<SnPolygon*>(geometry);
        // The polygon may not have worked out its plane yet, so it is updated once; if the plane
        // is still invalid the answer is false and the caller's plane stays untouched.
        if (!polygon->isPlaneValid())
            polygon->Update(true, true);
        if (!polygon->isPlaneValid())
            return false;
        plane = polygon->getPlane();
        return true;
    }
    // No shell build is requested here, so a geometry that has no shell at this moment counts as
    // not planar.
    if (geometry->IsA(&SnGeometryNode::info))
        if (GShell* shell = static_cast<SnGeometryNode*>(geometry)->getShell())
            return shell->isPlanar(plane) != 0;
    return false;
}

void SnTreeBuilderObject::add(SnNode* node)
{
    if (!node)
        return;
    if (boxOf(node).IsEmpty())
        unboxed.emplace_back(node);
    else
        addItem(node);
}

// items and nodes grow by one entry each, which is what lets makeNode find the node of item i at
// nodes[i]. The points are copied, so a partition on another thread need not read the shell.
int SnTreeBuilderObject::addItem(SnNode* node)
{
    PartitionItem item;
    item.bbox = boxOf(node);
    item.hasPlane = GetPlane(node, item.plane);
    SnNode* geometry = geometryOf(node);
    if (geometry && geometry->IsA(&SnGeometryNode::info))
        if (GShell* shell = static_cast<SnGeometryNode*>(geometry)->getShell()) {
            const PointArray* v = shell->GetV();
            item.points.assign(v->getData(), v->getData() + v->getLength());
        }
    items.push_back(std::move(item));
    nodes.emplace_back(node);
    return int(items.size()) - 1;
}

void SnTreeBuilderObject::addAll(const SnMFNode& children)
{
    for (int i = 0; i < children.getNum(); i++)
        add(children.get1(i));
}

void SnTreeBuilderObject::PlaceItems(const std::vector<int>& list, SnMFNode& children,
                                     int first) const
{
    placeItems(list, true, children, first);
}

void SnTreeBuilderObject::placeItems(const std::vector<int>& list, bool boxItems,
                                     SnMFNode& children, int first) const
{
    for (int item : list) {
        SnNode* node = nodes[size_t(item)];
        // A plain group without a box of its own declares the box it was partitioned by.
        if (boxItems && node->Id() == TypeId(&SnGroup::info)) {
            // The box is written into the scene node itself, not into a copy. A negative x size
            // marks a group that declares no box, so a box it already declares is kept.
            SnGroup* group = static_cast<SnGroup*>(node);
            if (group->bboxSize.getValue().x < 0)
                group->setBBox(items[size_t(item)].bbox);
        }
        children.SetAt(first++, node, false);
    }
}

// Works by recursion over tree indices. An ITEM hands out the existing scene node, the other kinds
// create a new grouping node, and a negative index, the mark of an absent child, gives null.
SnNode* SnTreeBuilderObject::makeNode(const PartitionTree& tree, int index) const
{
    if (index < 0)
        return nullptr;
    const PartitionNode& p = tree.nodes[size_t(index)];
    switch (p.kind) {
    case PartitionNode::ITEM:
        return nodes[size_t(p.item)];
    case PartitionNode::BSP: {
        SnBspTree* split = new SnBspTree;
        // The Rotation only carries four numbers here, the plane's coefficients, and describes no
        // turn.
        split->plane.setValue(Rotation(p.plane.a, p.plane.b, p.plane.c, p.plane.d));
        std::pair<SnSFNode*, int> sides[] = {
            {&split->overlap, p.overlap}, {&split->front, p.front}, {&split->back, p.back}};
        for (auto& [field, child] : sides) {
            if (SnNode* node = makeNode(tree, child))
                field->set(node, true);
            else
                field->setDefault(true);
        }
        return split;
    }
    case PartitionNode::LEAF:
    case PartitionNode::OCTREE:
    case PartitionNode::QUADTREE: {
        SnGroup* group = p.kind == PartitionNode::OCTREE ? new SnOctTree
            : p.kind == PartitionNode::QUADTREE          ? new SnQuadTree
                                                         : new SnGroup;
        // With three items placed first, the cells start at slot 3. Otherwise the cells start at
        // slot 0 and the items follow at slot 8 in an octree or 4 in a quadtree, because cells are
        // told from straddlers by slot number alone.
        int slot = 0;
        if (p.itemsFirst) {
            placeItems(p.items, p.boxItems, group->children, 0);
            slot = int(p.items.size());
        }
        for (int cell : p.cells)
            group->children.SetAt(slot++, makeNode(tree, cell), false);
        // Straddlers follow the cell slots, even when trailing cells are empty.
        if (!p.itemsFirst)
            placeItems(p.items, p.boxItems, group->children,
                       p.kind == PartitionNode::OCTREE         ? SnOctTree::kCells
                           : p.kind == PartitionNode::QUADTREE ? SnQuadTree::kCells
                                                               : slot);
        if (!p.box.IsEmpty() && group->children.getNum() > 0)
            group->setBBox(p.box);
        // The slots were filled one by one; the field is marked as set and its change reported
        // once, when the group is complete.
        group->children.setDefault(false);
        group->children.OnChanged();
        return group;
    }
    }
    return nullptr;
}

SnNode* SnTreeBuilderObject::MakeNodes(const PartitionTree& tree) const
{
    return makeNode(tree, tree.root);
}

SnNode* SnTreeBuilderObject::WithUnboxed(SnNode* root) const
{
    // With unboxed nodes and a null root the group holds just those nodes; with neither, the
    // result is null.
    if (unboxed.empty())
        return root;
    SnGroup* group = new SnGroup;
    for (const Ref<SnNode>& node : unboxed)
        group->children.append(node);
    if (root)
        group->children.append(root);
    group->children.setDefault(false);
    group->children.OnChanged();
    return group;
}

SnNode* BuildBspTree(const SnMFNode& children, PartitionStats* stats)
{
    // Zero or one child needs no split; these early returns leave stats untouched.
    const int n = children.getNum();
    if (n == 0)
        return nullptr;
    if (n == 1)
        return children.get1(0);
    SnTreeBuilderObject input;
    input.addAll(children);
    // The list counts items, not children: of five children with one null and one boxless, three
    // become items and the list is 0, 1, 2.
    std::vector<int> list(input.items.size());
    for (size_t i = 0; i < list.size(); i++)
        list[i] = int(i);
    SpatialPartition builder(input.items);
    const PartitionTree tree = builder.BuildBsp(std::move(list));
    if (stats)
        *stats = tree.stats;
    return input.WithUnboxed(input.MakeNodes(tree));
}
