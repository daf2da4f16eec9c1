/*
 * Spatial trees whose child index says where a child lies: the first 8 slots (4 for the quadtree)
 * are the cells around bboxCenter, and later slots hold whatever fits no single cell. Rendering
 * relies on that layout to visit cells from the eye outwards. SnOctTree keeps it up when children
 * come and go: the event handlers wrap the nodes as items of an SnTreeBuilderObject, and addObject
 * and removeObject sort the item indices into cells and descend into nested octrees with the same
 * input.
 */
#include "nodes/spatial/SnOctTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Ref.h"
#include "geometry/SpatialPartition.h"
#include "nodes/spatial/SnTreeBuilderObject.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnOctTree, SnGroup)
SN_NODE_IMPLEMENT(SnQuadTree, SnGroup)

namespace {

// Cell visiting orders, nearest the eye's cell k first: k ^ order[i].
constexpr int kOctOrder[8] = {0, 1, 2, 4, 3, 5, 6, 7};
// Flipping bits of k moves to a neighbouring cell, fewest flips first in the octree. From cell 5
// the octree visits 5, 4, 7, 1, 6, 0, 3, 2; from cell 2 the quadtree visits 2, 3, 0, 1.
constexpr int kQuadOrder[4] = {0, 1, 2, 3};

// A bit is set where the eye lies below the centre, so with the centre at the origin an eye at (3,
// -1, 2) gives 2. An eye level with the centre leaves the bit clear. The quadtree ignores y.
int cellCode(const Point3<float>& centre, const Point3<float>& eye, bool octree)
{
    if (octree)
        return (centre.x > eye.x ? 1 : 0) | (centre.y > eye.y ? 2 : 0) | (centre.z > eye.z ? 4 : 0);
    return (centre.x > eye.x ? 1 : 0) | (centre.z > eye.z ? 2 : 0);
}

int visit(GglRenderTraversal& t, SnMFNode& children, int slot)
{
    SnNode* node = children.get1(slot);
    return node ? node->Traverse(t) : 0;
}

}  // namespace

// Shared by both node classes: they differ in their cell count and visiting order only.
template <int N>
static int renderCells(SnGroup& group, SnMFNode& children, GglRenderTraversal& t,
                       const int (&order)[N])
{
    const bool viewCulling = t.viewCulling;
    if (!(group.getStatusFlags() & SnGroup::statusComputed))
        group.computeStatusFlags(t);
    // Culling and occlusion tests need a box, so a group that declares none is always visited.
    const bool declared = (group.getStatusFlags() & SnGroup::hasDeclaredBox) != 0;
    int result = 0;
    if (declared && t.viewCulling && !t.CullCheck(group.bboxCenter, group.bboxSize, true)) {
        result = -4;
    } else if (t.partitionValue == 0) {
        for (int i = 0; i < children.getNum(); i++)
            if (children.get1(i))
                result = visit(t, children, i);
    } else if (declared && t.occlusionTest &&
               t.OcclusionTest(group.bboxCenter, group.bboxSize, !t.viewCulling)) {
        result = -4;
    } else {
        GMatrixStack* placed = GMatrixStack::Current(t);
        // bboxCenter is in the group's own frame, so the eye must be too before the two are
        // compared.
        const Point3<float> eye = placed ? placed->GetLocalEye(t) : t.eye;
        // Nodes beyond the cells have no place in the near-to-far order; they go first and their
        // answers are dropped.
        for (int i = N; i < children.getNum(); i++)
            visit(t, children, i);
        const int k = cellCode(group.bboxCenter.getValue(), eye, N == 8);
        result = 0;
        for (int i = 0; i < N; i++) {
            const int slot = k ^ order[i];
            const int answer = slot < children.getNum() ? visit(t, children, slot) : 0;
            // The answer is that of the farthest cell, or 0 if its slot is empty or missing.
            if (i == N - 1)
                result = answer;
        }
    }
    t.viewCulling = viewCulling;
    return result;
}

SnOctTree::SnOctTree()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    r.eventIn("addChildren", SN_FIELD_HANDLER(SnOctTree::addChildren), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildren", SN_FIELD_HANDLER(SnOctTree::removeChildren), SnMFNode::info,
              SnMFNodeClass);
    setStandardNode(false);
}

int SnOctTree::Do(GglRenderTraversal& t)
{
    return renderCells(*this, children, t, kOctOrder);
}

namespace {

SnMFNode* nodeList(SnField* value)
{
    if (!value || !value->IsA(SnMFNode::info))
        return nullptr;
    SnMFNode* list = static_cast<SnMFNode*>(value);
    return list->getNum() > 0 ? list : nullptr;
}

bool exactlyOctTree(SnNode* node)
{
    // Compares the exact type, so a node of a derived class is not opened up and refilled as a
    // plain octree.
    return node && node->Id() == TypeId(&SnOctTree::info);
}

// Moves the items of list that lie wholly in cell code into the returned list.
std::vector<int> takeCell(const SnTreeBuilderObject& input, std::vector<int>& list,
                          const Point3<float>& centre, int code)
{
    std::vector<int> cell;
    for (int& i : list)
        if (i >= 0 && SpatialPartition::OctantOf(centre, input.items[size_t(i)].bbox) == code) {
            cell.push_back(i);
            // Marks the item as taken; what is left in list after all cells have been tried
            // crosses a dividing plane.
            i = -1;
        }
    list.erase(std::remove(list.begin(), list.end(), -1), list.end());
    return cell;
}

}  // namespace

void SnOctTree::holdBox(const BBox3<float>& box)
{
    if (box.IsEmpty() || !(bboxSize.getValue().x >= 0))
        return;
    const Point3<float> c = bboxCenter.getValue();
    // The box grows evenly about its centre, because the centre decides which slot each present
    // child belongs in. With centre 0 and size 2, a box reaching x = 3 makes the size 6, so the
    // far side moves out to -3 as well.
    Point3<float> half = bboxSize.getValue() * 0.5f;
    for (const Point3<float>& p : {box.min, box.max}) {
        half.x = std::max(half.x, std::fabs(p.x - c.x));
        half.y = std::max(half.y, std::fabs(p.y - c.y));
        half.z = std::max(half.z, std::fabs(p.z - c.z));
    }
    if (half * 2.0f != bboxSize.getValue())
        setBBox(BBox3<float>(c - half, c + half));
}

void SnOctTree::addChildren(SnField* value)
{
    SnMFNode* nodes = nodeList(value);
    if (!nodes)
        return;
    SnTreeBuilderObject input;
    std::vector<int> list;
    for (int i = 0; i < nodes->getNum(); i++) {
        SnNode* node = nodes->get1(i);
        if (!node)
            continue;
        // Emptying the old slot may release the tree's reference, so this one keeps the node alive
        // meanwhile.
        const Ref<SnNode> held(node);
        // A node that is already a direct child is moved, not doubled: its slot is emptied and it
        // is sorted in again.
        const int slot = children.find(node);
        if (slot >= 0)
            children.SetAt(slot, nullptr, false);
        const int item = input.addItem(node);
        // An empty box fits no cell, so the node goes behind them: with 3 children to slot 8, with
        // 10 children to slot 10.
        if (input.items[size_t(item)].bbox.IsEmpty())
            children.SetAt(std::max(children.getNum(), kCells), node, false);
        else
            list.push_back(item);
    }
    addObject(input, std::move(list));
    children.setDefault(false);
    children.OnChanged();
}

// The indices in list refer to input, which is handed down unchanged, so they stay valid at every
// nesting level.
void SnOctTree::addObject(SnTreeBuilderObject& input, std::vector<int> list, int nesting)
{
    const Point3<float> centre = bboxCenter.getValue();
    for (int i : list)
        holdBox(input.items[size_t(i)].bbox);
    for (int code = 0; code < kCells; code++) {
        std::vector<int> cell = takeCell(input, list, centre, code);
        if (cell.empty())
            continue;
        SnNode* slot = code < children.getNum() ? children.get1(code) : nullptr;
        // A lone node in a free cell needs no subtree around it.
        if (cell.size() == 1 && !slot) {
            children.SetAt(code, input.nodes[size_t(cell[0])], false);
            continue;
        }
        // At the nesting limit an octree is no longer opened but wrapped, as one item, into the
        // new subtree below.
        if (exactlyOctTree(slot) && nesting < kMaxNesting) {
            static_cast<SnOctTree*>(slot)->addObject(input, std::move(cell), nesting + 1);
            continue;
        }
        // The slot's content and the new nodes become one subtree in its place.
        if (slot)
            cell.push_back(input.addItem(slot));
        const PartitionTree tree = SpatialPartition(input.items).BuildOctreeOld(cell, 3);
        children.SetAt(code, input.MakeNodes(tree), false);
    }
    // The items still in list cross the centre, so they must start behind the cell slots or
    // rendering would take them for a cell's content.
    input.PlaceItems(list, children, std::max(children.getNum(), kCells));
}

void SnOctTree::removeChildren(SnField* value)
{
    SnMFNode* nodes = nodeList(value);
    if (!nodes)
        return;
    SnTreeBuilderObject input;
    std::vector<int> list;
    for (int i = 0; i < nodes->getNum(); i++) {
        SnNode* node = nodes->get1(i);
        if (!node)
            continue;
        const int slot = children.find(node);
        // Slots are set to null, not closed up, since moving later children down would put them
        // into the wrong cells. Nodes that are not direct children are looked for further down.
        if (slot >= 0)
            children.SetAt(slot, nullptr, false);
        else
            list.push_back(input.addItem(node));
    }
    removeObject(input, std::move(list));
    children.setDefault(false);
    children.OnChanged();
}

// Retraces the way addObject takes: the item's box picks the cell, and the search goes on in that
// cell's subtree. Nodes that are not found are passed over.
void SnOctTree::removeObject(SnTreeBuilderObject& input, std::vector<int> list, int nesting)
{
    const Point3<float> centre = bboxCenter.getValue();
    for (int code = 0; code < kCells && code < children.getNum(); code++) {
        std::vector<int> cell = takeCell(input, list, centre, code);
        if (cell.empty())
            continue;
        SnNode* slot = children.get1(code);
        if (!slot)
            continue;
        if (cell.size() == 1 && slot == input.nodes[size_t(cell[0])]) {
            children.SetAt(code, nullptr, false);
        } else if (exactlyOctTree(slot) && nesting < kMaxNesting) {
            static_cast<SnOctTree*>(slot)->removeObject(input, std::move(cell), nesting + 1);
        } else if (slot->IsA(&SnGroup::info)) {
            SnMFNode gone;
            input.PlaceItems(cell, gone, 0);
            // The qualified call runs the grouping node's own removal whatever class the slot has,
            // so an octree at the nesting limit is handled as a plain group.
            static_cast<SnGroup*>(slot)->SnGroupingNode::removeChildren(&gone);
        }
    }
    // What fits no single cell lies directly among this node's children, so a search by identity
    // finds it.
    for (int i : list) {
        const int slot = children.find(input.nodes[size_t(i)]);
        if (slot >= 0)
            children.SetAt(slot, nullptr, false);
    }
}

SnQuadTree::SnQuadTree()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    registerChildrenField(r);
    // Unlike the octree, this class takes the common child events: added nodes are not sorted into
    // quadrants, so the order of the children must already match the cells.
    registerChildEvents(r);
    setStandardNode(false);
}

int SnQuadTree::Do(GglRenderTraversal& t)
{
    return renderCells(*this, children, t, kQuadOrder);
}
