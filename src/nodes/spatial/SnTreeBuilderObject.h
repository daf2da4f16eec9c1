#pragma once
// SnTreeBuilderObject: the input side of the spatial-partition builders. It wraps scene nodes as
// PartitionItems (box, plane, a copy of the shell's vertex positions) on the GUI thread, and
// turns a finished PartitionTree back into grouping nodes (SnBspTree splits, SnOctTree and
// SnQuadTree cells, SnGroup leaves) that hold the very same shape nodes.

#include <vector>

#include "base/Ref.h"
#include "base/math/Plane3.h"
#include "geometry/SpatialPartition.h"
#include "scenegraph/SnNode.h"

class SnMFNode;

// The plane of a planar node (Shape to its geometry, Polygon by its outline, a shell that reports
// itself planar, an Anchor with one child to that child); false for anything else.
bool GetPlane(SnNode* node, Plane3<float>& plane);

class SnTreeBuilderObject {
public:
    // Appends node as one more item (its box taken with transforms below it). Nodes with an
    // empty box go to unboxed instead and are never partitioned.
    void add(SnNode* node);
    // Appends node as an item whatever its box (an empty box straddles every cell); its index.
    int addItem(SnNode* node);
    // Every child in order.
    void addAll(const SnMFNode& children);

    // The grouping nodes of tree (no reference of their own; null for an empty tree).
    SnNode* MakeNodes(const PartitionTree& tree) const;
    // The result with the unboxed nodes in front: a new group of them followed by root, when
    // there are any; else root.
    SnNode* WithUnboxed(SnNode* root) const;
    // Stores the nodes of list into children from slot first on, as an octree places its
    // straddlers: a plain group without a box of its own declares its item's box.
    void PlaceItems(const std::vector<int>& list, SnMFNode& children, int first) const;

    std::vector<PartitionItem> items;
    std::vector<Ref<SnNode>> nodes;  // nodes[i] is the node of items[i]
    std::vector<Ref<SnNode>> unboxed;

private:
    SnNode* makeNode(const PartitionTree& tree, int index) const;
    void placeItems(const std::vector<int>& list, bool boxItems, SnMFNode& children,
                    int first) const;
};

// The BSP tree of a children field, with unboxed children in front (Part of the BSP group's
// render); null when there are no children, the only child itself when there is one. stats,
// when given, receives the build's statistics.
SnNode* BuildBspTree(const SnMFNode& children, PartitionStats* stats = nullptr);
