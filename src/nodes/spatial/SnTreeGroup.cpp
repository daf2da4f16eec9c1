/*
 * Flattens a group's children into separate shapes, partitions them and then routes traversals
 * through the resulting tree. SnTreeCollector decides which groups dissolve, BuildOctTree or a
 * background builder partitions what it gathered, and treeGroupOver wraps the outcome in an inner
 * tree group. While buildTree is TRUE, box, path and ray traversals use children, and rendering
 * calls BuildTree, which clears the flag when a build completes. For a background build, state,
 * builder and collected carry the work from frame to frame and belong together until the result is
 * installed, since it refers to the collected nodes by index.
 */
#include "nodes/spatial/SnTreeGroup.h"

#include <memory>
#include <utility>
#include <vector>

#include "geometry/GRaySelectTraversal.h"
#include "nodes/grouping/SnCollision.h"
#include "nodes/grouping/SnSelection.h"
#include "nodes/grouping/SnStaticGroup.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/spatial/GOctTreeBuilder.h"
#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnOctTree.h"
#include "player/SnInline.h"
#include "render/GBBoxTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnProtoInstance.h"

SN_NODE_IMPLEMENT(SnTreeGroup, SnGroup)

namespace {

// Nesting of dissolved groups followed before a node is taken whole; ample for real worlds and
// safe against a group that lists itself.
constexpr int kMaxCollectDepth = 256;

// Derived types do not match, unlike with IsA: a subclass may have effects that would be lost if
// it were dissolved like its base.
bool exactly(SnNode* node, const TypeInfo& info)
{
    return node->Id() == TypeId(&info);
}

// The tree-group level over a finished partition: no node for no items, the only node for one,
// else a new inner tree group declaring the union box and drawing the partition.
SnNode* treeGroupOver(const SnTreeBuilderObject& input, const PartitionTree& result)
{
    if (input.items.empty())
        return nullptr;
    if (input.items.size() == 1)
        return input.nodes[0];
    SnTreeGroup* inner = new SnTreeGroup;
    BBox3<float> box;
    // The union is taken over the corners of the item boxes: items from 0 to 1 and from 4 to 6 in
    // x give a declared box from 0 to 6.
    for (const PartitionItem& item : input.items) {
        box.Extend(item.bbox.min);
        box.Extend(item.bbox.max);
    }
    inner->setBBox(box);
    inner->tree.set(input.MakeNodes(result), true);
    // The flag starts out TRUE. Left so, the first render of the inner group would build from its
    // empty children and replace the partition with null.
    inner->buildTree.setValue(false);
    return inner;
}

std::vector<int> allItems(size_t n)
{
    std::vector<int> list(n);
    for (size_t i = 0; i < n; i++)
        list[i] = int(i);
    return list;
}

}  // namespace

void SnTreeCollector::AddNodes(GTraversal& t, const SnMFNode& nodes)
{
    for (int i = 0; i < nodes.getNum(); i++)
        if (SnNode* node = nodes.get1(i)) {
            node->Eval(t);
            AddNode(t, node);
        }
}

void SnTreeCollector::AddNode(GTraversal& t, SnNode* node)
{
    if (!node)
        return;
    // At the limit the node goes in whole, so it remains part of the input; only the dissolving
    // stops.
    if (depth >= kMaxCollectDepth) {
        input.add(node);
        return;
    }
    // The destructor counts down on every return below, so that siblings start from the same
    // depth.
    struct Deeper {
        int& depth;
        explicit Deeper(int& d) : depth(d) { depth++; }
        ~Deeper() { depth--; }
    } deeper(depth);

    if (node->IsA(&SnGroupingNode::info)) {
        bool whole = false;
        if (node->IsA(&SnGroup::info)) {
            SnGroup* group = static_cast<SnGroup*>(node);
            if (!(group->getStatusFlags() & SnGroup::statusComputed))
                group->computeStatusFlags(t);
            // A sensor or a scoped light acts on its group: the group stays one object.
            whole = (group->getStatusFlags() &
                     (SnGroup::hasGeometrySensor | SnGroup::hasScopedLight)) != 0;
        }
        if (!whole) {
            SnGroupingNode* group = static_cast<SnGroupingNode*>(node);
            // A Transform is dissolved only when it holds default values, because its matrix is
            // not handed on to the children; any other Transform goes in whole and keeps its
            // effect.
            if (exactly(node, SnStaticGroup::info) || exactly(node, SnGroup::info) ||
                (exactly(node, SnTransform::info) &&
                 static_cast<SnTransform*>(node)->checkForDefaultValues(0) == 1)) {
                AddNodes(t, group->children);
                return;
            }
            // The asynchronous path of BuildTree sets these flags; BuildOctTree leaves them false,
            // so there such nodes go in whole. An Inline that is not loaded stays whole too.
            if ((expandInline && node->IsA(&SnInline::info) &&
                 static_cast<SnInline*>(node)->isLoaded.getValue()) ||
                (expandCollision && node->IsA(&SnCollision::info)) ||
                (expandSelection && node->IsA(&SnSelection::info))) {
                AddNodes(t, group->children);
                return;
            }
        }
    }
    if (node->IsA(&SnAttribute::info) || node->IsA(&SnAppearanceNode::info))
        return;
    // An existing split is taken apart: its plane is dropped and the nodes of its three sides are
    // sorted afresh by the new partition.
    if (exactly(node, SnBspTree::info)) {
        SnBspTree* split = static_cast<SnBspTree*>(node);
        for (SnSFNode* side : {&split->front, &split->back, &split->overlap})
            if (SnNode* child = side->getValue()) {
                child->Eval(t);
                AddNode(t, child);
            }
        return;
    }
    if (expandProto && exactly(node, SnProtoInstance::info)) {
        SnMFNode& body = static_cast<SnProtoInstance*>(node)->getNodes();
        // An instance with an empty body falls through and is added whole.
        if (body.getNum() > 0) {
            AddNodes(t, body);
            return;
        }
    }
    if (expandSwitch && exactly(node, SnSwitch::info)) {
        // If Eval gives back the Switch itself, the Switch goes in whole; a null choice adds
        // nothing. Otherwise the tree receives the chosen child and not the Switch, so a later
        // change of choice does not alter the tree.
        SnNode* chosen = node->Eval(false);
        if (chosen != node) {
            AddNode(t, chosen);
            return;
        }
    }
    input.add(node);
}

// Collects and partitions in one call on the calling thread. Boxless nodes end up beside the inner
// tree group, not in it, so the box declared there cannot cull them.
SnNode* BuildOctTree(GTraversal& t, const SnMFNode& children, int splitDimensions,
                     PartitionStats* stats)
{
    SnTreeCollector collector;
    collector.AddNodes(t, children);
    SnTreeBuilderObject& input = collector.input;
    const PartitionTree result =
        SpatialPartition(input.items).BuildOctree(allItems(input.items.size()), splitDimensions);
    if (stats)
        *stats = result.stats;
    return input.WithUnboxed(treeGroupOver(input, result));
}

SnTreeGroup::SnTreeGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    // Bound to this class's own handlers, so that the events reach a built tree as well as
    // children.
    r.eventIn("addChildren", SN_FIELD_HANDLER(SnTreeGroup::addChildren), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildren", SN_FIELD_HANDLER(SnTreeGroup::removeChildren), SnMFNode::info,
              SnMFNodeClass);
    r.field("buildTree", buildTree, SnFieldKindExposedField);
    r.field("tree", tree, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    setStandardNode(false);
}

// A running worker keeps its job alive by its own reference; the nodes stay here.
SnTreeGroup::~SnTreeGroup() = default;

// Only the presence of the word counts; its value is dropped.
bool SnTreeGroup::option(const char* word) const
{
    GString value;
    return parameter.GetParameter(word, value);
}

int SnTreeGroup::OnFieldChanged(SnField* field)
{
    // Lets a finished background build start again but leaves buildTree alone, so new children are
    // partitioned only once that flag is set. In state RUNNING nothing changes, because the
    // worker's result still has to be fetched.
    if (field == &children && state == BUILT)
        state = NOT_STARTED;
    return SnGroup::OnFieldChanged(field);
}

// Null while buildTree is TRUE, as the tree is then due to be replaced, and null when the top is
// no group, for instance a single shape, which cannot take children.
SnGroup* SnTreeGroup::treeTop() const
{
    if (buildTree.getValue())
        return nullptr;
    SnNode* top = tree.getValue();
    return top && top->IsA(&SnGroup::info) ? static_cast<SnGroup*>(top) : nullptr;
}

namespace {

// Widens the box group declares (when it declares one) to hold the nodes of list.
void widenDeclaredBox(SnGroup& group, SnField* nodes)
{
    BBox3<float> box, more;
    // A group that declares no box must stay that way: a box made from the new nodes alone would
    // cull the rest of its contents.
    if (!group.SnBoundedObject::getBBox(box) || !nodes || !nodes->IsA(SnMFNode::info) ||
        !static_cast<SnMFNode*>(nodes)->getBBox(more))
        return;
    box.Extend(more.min);
    box.Extend(more.max);
    group.setBBox(box);
}

}  // namespace

void SnTreeGroup::addChildren(SnField* nodes)
{
    SnGroup* top = treeTop();
    SnGroupingNode::addChildren(nodes);
    if (!top)
        return;
    // Added nodes must not be culled by the boxes the build declared. An inner tree group draws
    // its own tree, not its children, and an octree places the nodes into its cells.
    widenDeclaredBox(*this, nodes);
    if (top->Id() == TypeId(&SnTreeGroup::info)) {
        // The inner tree group repeats the same steps with its own box and its own tree top.
        static_cast<SnTreeGroup*>(top)->addChildren(nodes);
    } else if (top->Id() == TypeId(&SnOctTree::info)) {
        // No widening from here, because the centre of an octree's box is also its split centre. A
        // plain union of 0 to 4 with 6 to 8 would move that centre from 2 to 4, and nodes already
        // placed would sit in the wrong cells.
        static_cast<SnOctTree*>(top)->addChildren(nodes);
    } else {
        top->SnGroupingNode::addChildren(nodes);
        widenDeclaredBox(*top, nodes);
    }
}

// Declared boxes keep their size after a removal; a box larger than its contents costs some
// culling but hides nothing.
void SnTreeGroup::removeChildren(SnField* nodes)
{
    SnGroup* top = treeTop();
    SnGroupingNode::removeChildren(nodes);
    if (!top)
        return;
    if (top->Id() == TypeId(&SnTreeGroup::info))
        static_cast<SnTreeGroup*>(top)->removeChildren(nodes);
    else if (top->Id() == TypeId(&SnOctTree::info))
        static_cast<SnOctTree*>(top)->removeChildren(nodes);  // finds nodes in its cells too
    else
        top->SnGroupingNode::removeChildren(nodes);
}

void SnTreeGroup::finishBuild()
{
    buildTree.setValue(false);
    if (option("clearChildren"))
        children.deleteAll();
}

// Without "async" the build finishes in this call. With it each call takes one step: the first
// collects and starts the worker, later ones poll, and the one that finds the worker done installs
// the tree.
int SnTreeGroup::BuildTree(GTraversal& t)
{
    if (!option("async")) {
        buildTree.setValue(false);
        tree.set(::BuildOctTree(t, children, 3), true);
        if (option("clearChildren"))
            children.deleteAll();
        // Set after children is cleared, since a change of children in state BUILT puts the state
        // back to NOT_STARTED.
        state = BUILT;
        return 1;
    }
    switch (state) {
    case NOT_STARTED: {
        collected = SnTreeCollector();
        collected.expandProto = option("expandProto");
        collected.expandInline = option("expandInline");
        collected.expandSwitch = option("expandSwitch");
        collected.expandCollision = option("expandCollision");
        collected.expandSelection = option("expandSelection");
        collected.AddNodes(t, children);
        builder = std::make_shared<GOctTreeBuilder>();
        // The worker gets its own copy of the boxes, planes and points, while collected holds
        // references to the nodes until the tree is installed.
        builder->items = collected.input.items;
        state = RUNNING;
        if (builder->Start(builder))
            return 0;
        // The state is already RUNNING, so a later call picks up the finished result just as if a
        // worker had made it.
        builder->run();  // no thread free: build here rather than not at all
        return 1;
    }
    case RUNNING:
        if (builder && builder->isDone()) {
            state = BUILT;
            buildTree.setValue(false);
            // The worker worked on copies: take its items back (hulls included) for the boxes
            // that plain groups placed by the octree declare.
            collected.input.items = std::move(builder->items);
            // Has to come before collected is emptied: the result names nodes by index, and
            // install reads the unboxed list.
            install(treeGroupOver(collected.input, builder->result));
            builder.reset();
            collected = SnTreeCollector();
            if (option("clearChildren"))
                children.deleteAll();
        }
        return 1;
    case BUILT:
        return 1;
    }
    return 1;
}

void SnTreeGroup::install(SnNode* root)
{
    tree.set(collected.input.WithUnboxed(root), true);
}

// Draws whatever tree holds, even while a background build is running; a null tree draws nothing
// and gives 0. A group culled by its declared box gives -4.
int SnTreeGroup::Do(GglRenderTraversal& t)
{
    if (buildTree.getValue())
        BuildTree(t);
    if (!(status & statusComputed))
        computeStatusFlags(t);
    // Saved and put back so that a change made during the cull check or below this node does not
    // reach the nodes drawn next.
    const bool viewCulling = t.viewCulling;
    int result = -4;
    if (!((status & hasDeclaredBox) && t.viewCulling && !t.CullCheck(bboxCenter, bboxSize, true))) {
        SnNode* node = tree.getValue();
        result = node ? node->Traverse(t) : 0;
    }
    t.viewCulling = viewCulling;
    return result;
}

int SnTreeGroup::Do(GTraversal& t)
{
    SnNode* node = tree.getValue();
    // A visit-all walk has to reach the nodes of both fields, so a shape held by both may be
    // visited twice. The result is that of children.
    if (t.traverseAll) {
        const int result = TraverseChildren(t);
        if (node)
            node->Traverse(t);
        return result;
    }
    if (buildTree.getValue())
        return TraverseChildren(t);
    return node ? node->Traverse(t) : 0;
}

int SnTreeGroup::Do(GBBoxTraversal& t)
{
    if (buildTree.getValue())
        return SnGroup::Do(t);
    // A declared box answers without a walk. Failing that, tree is measured and not children,
    // which may have been cleared after the build.
    if ((status & hasDeclaredBox) && t.useDeclaredBoxes)
        return SnGroup::Do(t);
    SnNode* node = tree.getValue();
    return node ? node->Traverse(t) : 0;
}

int SnTreeGroup::Do(GPathTraversal& t)
{
    if (buildTree.getValue())
        return SnGroup::Do(t);
    SnNode* node = tree.getValue();
    if (!node)
        return 0;
    // The path has to name the field it passes through, which here is tree and not children.
    if (t.currentPath)
        t.currentPath->field = &tree;
    return node->Traverse(t);
}

int SnTreeGroup::Do(GRaySelectTraversal& t)
{
    if (buildTree.getValue())
        return SnGroup::Do(t);
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if ((status & hasDeclaredBox) && !t.CullCheck(bboxCenter, bboxSize))
        return -4;
    SnNode* node = tree.getValue();
    if (!node)
        return 0;
    // The path element lives on this stack frame, so currentPath must be set back before
    // returning; the raised level is paired with Unwind.
    t.level++;
    GPathElement here(this, t.currentPath);
    here.field = &tree;
    t.currentPath = &here;
    const int result = node->Traverse(t);
    t.currentPath = here.next;
    t.Unwind();
    return result;
}
