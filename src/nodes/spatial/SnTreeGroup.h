#pragma once
// SnTreeGroup: a group that, while buildTree is TRUE, flattens its subtree into shapes, partitions
// them (octree, quadtree, BSP) and from then on draws through `tree`. With the parameter word
// "async" the partition runs on a worker of the default thread pool while frames go on; the
// render polls for the result once per frame and never waits. "clearChildren" empties children
// after a build; the "expand..." words dissolve Inlines, prototype instances, Switches,
// Collisions and Selections during an asynchronous build's collection.

#include <memory>

#include "nodes/grouping/SnGroup.h"
#include "nodes/spatial/SnTreeBuilderObject.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"

class GOctTreeBuilder;

// Collection of shapes for a tree: groups without effects of their own and identity transforms
// are dissolved so that the partition sees the individual shapes.
struct SnTreeCollector {
    void AddNodes(GTraversal& t, const SnMFNode& nodes);
    void AddNode(GTraversal& t, SnNode* node);

    bool expandInline = false, expandProto = false, expandSwitch = false;
    bool expandCollision = false, expandSelection = false;
    SnTreeBuilderObject input;
    int depth = 0;  // dissolved groups being followed
};

class SnTreeGroup : public SnGroup {
    SN_NODE_DECLARE(SnTreeGroup);

public:
    enum BuildState { NOT_STARTED = 0, RUNNING = 1, BUILT = 2 };

    SnTreeGroup();
    ~SnTreeGroup() override;

    using SnGroup::Do;
    // Visit-all walks: children and tree; otherwise children while buildTree, else tree.
    int Do(GTraversal& t) override;
    int Do(GBBoxTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Builds (or starts, or polls) while buildTree; culls by the declared box; draws tree.
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;
    int OnFieldChanged(SnField* field) override;

    // Handlers of the eventIns: once built, the nodes also go into (out of) the top node of
    // tree, unpartitioned; nothing is rebuilt.
    void addChildren(SnField* nodes);
    void removeChildren(SnField* nodes);

    // 0 when a background build was just started, 1 otherwise.
    int BuildTree(GTraversal& t);
    BuildState buildState() const { return state; }
    const std::shared_ptr<GOctTreeBuilder>& currentBuilder() const { return builder; }

    SnSFBool buildTree {true};
    SnSFNode tree;
    SnMFString parameter;

private:
    bool option(const char* word) const;
    // Installs the tree made from what was collected (with unboxed nodes in front).
    void install(SnNode* root);
    void finishBuild();
    // The grouping node at the top of tree that takes added nodes, or null.
    SnGroup* treeTop() const;

    BuildState state = NOT_STARTED;
    std::shared_ptr<GOctTreeBuilder> builder;
    SnTreeCollector collected;  // the nodes of a background build, kept on the GUI thread
};

// The tree-group level of a partition: a new inner tree group over the partition of input's items
// (or the only node, or null). The synchronous build of a children field.
SnNode* BuildOctTree(GTraversal& t, const SnMFNode& children, int splitDimensions,
                     PartitionStats* stats = nullptr);
