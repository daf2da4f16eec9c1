// The BSP and octree partitions on plain boxed items, and polygon clipping by a plane.

#include <gtest/gtest.h>

#include <vector>

#include "geometry/SpatialPartition.h"

namespace {

// Makes a cube from its minimum corner and edge length. Only the box is set, so the item carries
// no plane or points of its own, unlike the ones from quadItem.
PartitionItem boxItem(float x0, float y0, float z0, float size)
{
    PartitionItem item;
    // The maximum corner is the minimum plus size on each axis: boxItem(5, 0, 0, 1) spans 5 to 6
    // on x and 0 to 1 on y and z.
    item.bbox =
        BBox3<float>(Point3<float>(x0, y0, z0), Point3<float>(x0 + size, y0 + size, z0 + size));
    return item;
}

// A flat square in the plane z = z0, planar with the plane 0 0 1 -z0.
PartitionItem quadItem(float x0, float y0, float z0, float size)
{
    PartitionItem item;
    // Both corners share z0, so the box has no thickness along z and lies entirely in the item's
    // plane.
    item.bbox = BBox3<float>(Point3<float>(x0, y0, z0), Point3<float>(x0 + size, y0 + size, z0));
    item.hasPlane = true;
    item.plane = Plane3<float>(0, 0, 1, -z0);
    // The corners run round the square counter-clockwise as seen from +z, which agrees with the
    // plane's normal 0 0 1.
    item.points = {
        {x0, y0, z0}, {x0 + size, y0, z0}, {x0 + size, y0 + size, z0}, {x0, y0 + size, z0}};
    return item;
}

// Lists the indices 0 to n - 1. The builders take indices rather than items, so the numbers found
// in a finished tree are positions in the items vector.
std::vector<int> all(const std::vector<PartitionItem>& items)
{
    std::vector<int> list;
    for (size_t i = 0; i < items.size(); i++)
        list.push_back(int(i));
    return list;
}

// Every item appears exactly once in the tree below index.
void collect(const PartitionTree& tree, int index, std::vector<int>& seen)
{
    // A negative index stands for a missing child. An empty tree has root -1, so it ends here too,
    // before the cast to size_t below.
    if (index < 0)
        return;
    const PartitionNode& n = tree.nodes[size_t(index)];
    if (n.kind == PartitionNode::ITEM)
        seen.push_back(n.item);
    // Every kind of link is followed whatever the node's kind, so an item reachable by two routes
    // is recorded twice and the count check fails.
    for (int child : {n.front, n.overlap, n.back})
        collect(tree, child, seen);
    for (int cell : n.cells)
        collect(tree, cell, seen);
    // These are the items a node holds directly: the contents of a leaf, or the straddlers of a
    // cell node.
    seen.insert(seen.end(), n.items.begin(), n.items.end());
}

// Checks that the tree holds exactly the indices 0 to count - 1. After sorting, position i must
// hold i, so both a lost item and a doubled one show up: with count 3, the list 0 1 1 fails at
// position 2.
void expectEveryItemOnce(const PartitionTree& tree, size_t count)
{
    std::vector<int> seen;
    collect(tree, tree.root, seen);
    std::sort(seen.begin(), seen.end());
    // The size must be settled first, because the loop reads seen[i] up to count. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(count, seen.size());
    for (size_t i = 0; i < count; i++)
        EXPECT_EQ(int(i), seen[i]);
}

}  // namespace

TEST(SpatialPartitionBsp, NothingAndOneItem)
{
    std::vector<PartitionItem> items;
    // No items means no nodes at all, so the root is -1 and must not be used as an index.
    EXPECT_EQ(-1, SpatialPartition(items).BuildBsp({}).root);
    items.push_back(boxItem(0, 0, 0, 1));
    // The list names item 0. A single item becomes an ITEM node at the root, with no leaf or split
    // around it.
    const PartitionTree one = SpatialPartition(items).BuildBsp({0});
    ASSERT_EQ(0, one.root);
    EXPECT_EQ(PartitionNode::ITEM, one.nodes[0].kind);
    EXPECT_EQ(0, one.nodes[0].item);
}

TEST(SpatialPartitionBsp, TwoDisjointBoxesSplitBetweenThem)
{
    // On x the boxes span 0 to 1 and 5 to 6, so a plane in the gap leaves one on each side and
    // nothing for the overlap child.
    std::vector<PartitionItem> items = {boxItem(0, 0, 0, 1), boxItem(5, 0, 0, 1)};
    const PartitionTree tree = SpatialPartition(items).BuildBsp(all(items));
    const PartitionNode& root = tree.nodes[size_t(tree.root)];
    ASSERT_EQ(PartitionNode::BSP, root.kind);
    EXPECT_EQ(-1, root.overlap);
    // Both children must exist before their indices are cast to size_t and used below.
    ASSERT_GE(root.front, 0);
    ASSERT_GE(root.back, 0);
    // front holds what lies behind the plane, back what lies in front of it.
    const int behind = tree.nodes[size_t(root.front)].item;
    const int inFront = tree.nodes[size_t(root.back)].item;
    // PlaneStatus answers 1 for an item behind the plane and 2 for one in front, so this ties each
    // child link to a side without fixing which box went where.
    EXPECT_EQ(1, items[size_t(behind)].PlaneStatus(root.plane));
    EXPECT_EQ(2, items[size_t(inFront)].PlaneStatus(root.plane));
    EXPECT_NE(behind, inFront);
    // numNodes counts the split alone. The two ITEM nodes are in tree.nodes as well but are not
    // part of this number.
    EXPECT_EQ(1, tree.stats.numNodes);
}

TEST(SpatialPartitionBsp, AnObjectsOwnPlaneMakesItTheSplitter)
{
    // A wall at z = 0 with boxes on either side: the wall's plane separates them perfectly.
    std::vector<PartitionItem> items = {quadItem(-5, -5, 0, 10), boxItem(0, 0, 2, 1),
                                        boxItem(0, 0, -3, 1), boxItem(2, 2, 4, 1),
                                        boxItem(2, 2, -6, 1)};
    // On z the boxes span 2 to 3 and 4 to 5 above the wall, and -3 to -2 and -6 to -5 below it, so
    // the wall's plane cuts none of them and leaves two on each side.
    const PartitionTree tree = SpatialPartition(items).BuildBsp(all(items));
    const PartitionNode& root = tree.nodes[size_t(tree.root)];
    ASSERT_EQ(PartitionNode::BSP, root.kind);
    // A normal with a = 0 and c = 1 is the wall's own 0 0 1, which shows that the plane came from
    // item 0.
    EXPECT_EQ(0, root.plane.a);
    EXPECT_EQ(1, root.plane.c);
    // The wall lies in the splitting plane, so it belongs to neither side and hangs under overlap
    // as a plain ITEM node.
    ASSERT_GE(root.overlap, 0);
    EXPECT_EQ(PartitionNode::ITEM, tree.nodes[size_t(root.overlap)].kind);
    EXPECT_EQ(0, tree.nodes[size_t(root.overlap)].item);
    expectEveryItemOnce(tree, items.size());
}

TEST(SpatialPartitionBsp, ManyBoxesEndInATreeHoldingEachOnce)
{
    std::vector<PartitionItem> items;
    // Unit boxes at a spacing of 3 leave gaps 2 wide along x and z, so planes can pass between the
    // rows without cutting a box.
    for (int x = 0; x < 10; x++)
        for (int z = 0; z < 10; z++)
            items.push_back(boxItem(x * 3.0f, 0, z * 3.0f, 1));
    SpatialPartition builder(items);
    const PartitionTree tree = builder.BuildBsp(all(items));
    expectEveryItemOnce(tree, items.size());
    EXPECT_GT(tree.stats.numNodes, 10);
    EXPECT_LE(tree.stats.maxLevel, SpatialPartition::kMaxSplitDepth);
    EXPECT_EQ(100, tree.stats.numItems);
}

// Degenerate input: coplanar faces, identical boxes, zero-area faces. A plane that separates
// nothing must not nest the same list level after level.
TEST(SpatialPartitionBsp, InputThatCannotBeSplitBecomesOneLeaf)
{
    // One kind of inseparable input, with a name that SCOPED_TRACE adds to any failure.
    struct Case {
        const char* name;
        std::vector<PartitionItem> items;
    };
    std::vector<Case> cases;
    cases.push_back({"coplanar quads", {}});
    // The squares are 10 wide and shifted by only 0.1 each, so they overlap on x, and their shared
    // plane z = 0 contains all of them.
    for (int i = 0; i < 6; i++)
        cases.back().items.push_back(quadItem(float(i) * 0.1f, 0, 0, 10));
    cases.push_back({"identical boxes", {}});
    for (int i = 0; i < 6; i++)
        cases.back().items.push_back(boxItem(0, 0, 0, 1));
    cases.push_back({"zero-area faces at one point", {}});
    for (int i = 0; i < 4; i++) {
        // Three equal points span no area, so no normal can be derived from them. hasPlane is left
        // alone as well.
        PartitionItem flat;
        flat.bbox = BBox3<float>(Point3<float>(1, 1, 1), Point3<float>(1, 1, 1));
        flat.points = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        cases.back().items.push_back(flat);
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PartitionTree tree = SpatialPartition(c.items).BuildBsp(all(c.items));
        expectEveryItemOnce(tree, c.items.size());
        // The level and node bounds together rule out repeated nesting. Six items may use at most
        // 9 nodes: one for each item and three to spare.
        EXPECT_LE(tree.stats.maxLevel, 1);
        EXPECT_LE(tree.nodes.size(), c.items.size() + 3);
    }
}

TEST(SpatialPartitionBsp, DepthLimitsAreClamped)
{
    std::vector<PartitionItem> items;
    // The boxes start at 0, 2, 4 and so on up to 126 with gaps of 1, so they are easy to separate
    // and a result without splits must come from the limit.
    for (int i = 0; i < 64; i++)
        items.push_back(boxItem(float(i) * 2, 0, 0, 1));
    // A limit of zero or less allows no split, so the root itself is a leaf holding all 64 items.
    for (int limit : {0, -5}) {
        const PartitionTree tree = SpatialPartition(items, limit).BuildBsp(all(items));
        ASSERT_GE(tree.root, 0);
        EXPECT_EQ(PartitionNode::LEAF, tree.nodes[size_t(tree.root)].kind) << limit;
        EXPECT_EQ(64u, tree.nodes[size_t(tree.root)].items.size());
    }
    // A limit far above kMaxSplitDepth must not let the tree grow past that constant.
    const PartitionTree huge = SpatialPartition(items, 1 << 30).BuildBsp(all(items));
    EXPECT_LE(huge.stats.maxLevel, SpatialPartition::kMaxSplitDepth);
    expectEveryItemOnce(huge, items.size());
    // With a limit of 1 the tree gets one level below the root, and all 64 items must still be
    // found in it.
    const PartitionTree one = SpatialPartition(items, 1).BuildBsp(all(items));
    EXPECT_EQ(1, one.stats.maxLevel);
    expectEveryItemOnce(one, items.size());
}

TEST(SpatialPartitionOctree, SmallCellsAndOneStraddler)
{
    // Three small boxes in three octants and a large one around the centre.
    std::vector<PartitionItem> items = {boxItem(-10, -10, -10, 1), boxItem(9, -10, -10, 1),
                                        boxItem(9, 9, 9, 1), boxItem(-2, -2, -2, 4)};
    const PartitionTree tree = SpatialPartition(items).BuildOctree(all(items));
    const PartitionNode& root = tree.nodes[size_t(tree.root)];
    ASSERT_EQ(PartitionNode::OCTREE, root.kind);
    // A cell node has a slot for each of the eight octants. Empty ones hold a negative index,
    // which is why the loop tests each cell before using it.
    ASSERT_EQ(8u, root.cells.size());
    int filled = 0;
    for (int cell : root.cells)
        if (cell >= 0) {
            filled++;
            EXPECT_EQ(PartitionNode::ITEM, tree.nodes[size_t(cell)].kind);
        }
    EXPECT_EQ(3, filled);
    // Centre -0.5: the box at -10 is below it on every axis (code 7), the one at 9 above (0).
    EXPECT_GE(root.cells[7], 0);
    EXPECT_GE(root.cells[0], 0);
    // Item 3 spans -2 to 2 on every axis and fits in no single octant, so it stays with the root
    // instead of being put in a cell.
    EXPECT_EQ(std::vector<int> {3}, root.items);
    EXPECT_FALSE(root.box.IsEmpty());
}

TEST(SpatialPartitionOctree, TwoCellsFallBackToQuadtreeOrBsp)
{
    // The items form two pairs at opposite corners, so only two octants are filled, one short of
    // the three that BuildOctree wants for an octree node.
    std::vector<PartitionItem> items = {boxItem(-10, -10, -10, 1), boxItem(-10, -10, -8, 1),
                                        boxItem(9, 9, 9, 1), boxItem(9, 9, 7, 1)};
    const PartitionTree tree = SpatialPartition(items).BuildOctree(all(items));
    EXPECT_NE(PartitionNode::OCTREE, tree.nodes[size_t(tree.root)].kind);
    expectEveryItemOnce(tree, items.size());
}

TEST(SpatialPartitionOctree, CentreCoordinateCountsAsTheUpperSide)
{
    const Point3<float> centre(0, 0, 0);
    // A coordinate equal to the centre sets no bit. Each axis lying below sets one, so a point
    // below on all three gives 7.
    EXPECT_EQ(0, SpatialPartition::OctantCode(centre, Point3<float>(0, 0, 0)));
    EXPECT_EQ(7, SpatialPartition::OctantCode(centre, Point3<float>(-1, -1, -1)));
    // Both y and z are below the centre here, yet only one bit is set: a quadrant leaves one of
    // those axes out.
    EXPECT_EQ(2, SpatialPartition::QuadrantCode(centre, Point3<float>(5, -9, -1)));
}

TEST(SpatialPartitionOctree, TenThousandBoxesStayWithinTheDepthLimit)
{
    std::vector<PartitionItem> items;
    // The grid has 100 columns on x, 10 rows on y and 10 layers on z. Item 1234 is placed at x =
    // 68, y = 2, z = 3.
    for (int i = 0; i < 10000; i++)
        items.push_back(boxItem(float(i % 100) * 2, float((i / 100) % 10), float(i / 1000) * 3, 1));
    // A pile of identical boxes on top: they can never be separated.
    for (int i = 0; i < 50; i++)
        items.push_back(boxItem(500, 500, 500, 1));
    const PartitionTree tree = SpatialPartition(items).BuildOctree(all(items));
    expectEveryItemOnce(tree, items.size());
    EXPECT_LE(tree.stats.maxLevel, SpatialPartition::kMaxSplitDepth);
}

// The insertion build makes a cell node as soon as one cell holds items; a quadtree that holds
// fewer than two cells becomes one group of its straddlers followed by its cell.
TEST(SpatialPartitionOctree, InsertionBuildSplitsOneFilledCell)
{
    // The bounds run from -10 to 10 on each axis. Items 0 and 1 both lie above the centre, in
    // octant 0, while item 2 fills the bounds and straddles it.
    std::vector<PartitionItem> items = {boxItem(1, 1, 1, 1), boxItem(3, 3, 3, 1),
                                        boxItem(-10, -10, -10, 20)};
    const PartitionTree octree = SpatialPartition(items).BuildOctreeOld(all(items));
    const PartitionNode& root = octree.nodes[size_t(octree.root)];
    ASSERT_EQ(PartitionNode::OCTREE, root.kind);
    EXPECT_GE(root.cells[0], 0);
    for (int i = 1; i < 8; i++)
        EXPECT_EQ(-1, root.cells[size_t(i)]) << i;
    EXPECT_EQ(std::vector<int> {2}, root.items);
    expectEveryItemOnce(octree, items.size());

    // With 2 as the second argument the same items go through the quadtree form of the insertion
    // build.
    const PartitionTree flat = SpatialPartition(items).BuildOctreeOld(all(items), 2);
    const PartitionNode& group = flat.nodes[size_t(flat.root)];
    ASSERT_EQ(PartitionNode::LEAF, group.kind);
    // itemsFirst records the order within the group: the straddler, item 2, comes before the cell
    // with the other two.
    EXPECT_TRUE(group.itemsFirst);
    EXPECT_EQ(std::vector<int> {2}, group.items);
    ASSERT_EQ(1u, group.cells.size());
    EXPECT_EQ(PartitionNode::QUADTREE, flat.nodes[size_t(group.cells[0])].kind);
    expectEveryItemOnce(flat, items.size());

    // The build of a whole list wants three filled cells (two quadrants) before it splits.
    const PartitionTree whole = SpatialPartition(items).BuildOctree(all(items));
    EXPECT_NE(PartitionNode::OCTREE, whole.nodes[size_t(whole.root)].kind);
    expectEveryItemOnce(whole, items.size());

    // OctantOf gives a code only to a box lying wholly within one octant. A box across the centre
    // and a default-made box both give -1.
    EXPECT_EQ(0, SpatialPartition::OctantOf(Point3<float>(0, 0, 0), items[0].bbox));
    EXPECT_EQ(-1, SpatialPartition::OctantOf(Point3<float>(0, 0, 0), items[2].bbox));
    EXPECT_EQ(-1, SpatialPartition::OctantOf(Point3<float>(0, 0, 0), BBox3<float>()));
}

TEST(SpatialPartitionOctree, InsertionBuildOfIdenticalBoxesStopsAtTheDepthLimit)
{
    // Forty copies of one box always fall into the same cell, so dividing cells cannot part them.
    // The box at the origin stretches the bounds beyond the pile.
    std::vector<PartitionItem> items(40, boxItem(2, 2, 2, 1));
    items.push_back(boxItem(0, 0, 0, 1));
    const PartitionTree tree = SpatialPartition(items).BuildOctreeOld(all(items));
    expectEveryItemOnce(tree, items.size());
    EXPECT_LE(tree.stats.maxLevel, SpatialPartition::kMaxSplitDepth);
}

TEST(ClipToPlane, KeepsThePartBelowThePlane)
{
    const std::vector<Point3<float>> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    std::vector<Point3<float>> clipped;
    // The plane is x = 0 and the part with x <= 0 is kept. The edges from x = -1 to 1 are cut
    // halfway, giving 0 -1 and 0 1, and the result keeps the input's corner order.
    ASSERT_TRUE(ClipToPlane(square, Plane3<float>(1, 0, 0, 0), clipped));
    const std::vector<Point3<float>> expected = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
    ASSERT_EQ(expected.size(), clipped.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_FLOAT_EQ(expected[i].x, clipped[i].x) << i;
        EXPECT_FLOAT_EQ(expected[i].y, clipped[i].y) << i;
    }
    // A point a hair above the plane still counts as inside.
    const std::vector<Point3<float>> touching = {{5e-6f, 0, 0}, {-1, 0, 0}, {-1, 1, 0}};
    // All three points count as inside, so no cut point is added and the triangle keeps its three
    // corners.
    ASSERT_TRUE(ClipToPlane(touching, Plane3<float>(1, 0, 0, 0), clipped));
    EXPECT_EQ(3u, clipped.size());
    // Wholly outside, and too few points.
    EXPECT_FALSE(ClipToPlane(square, Plane3<float>(1, 0, 0, 5), clipped));
    EXPECT_TRUE(clipped.empty());
    EXPECT_FALSE(ClipToPlane({}, Plane3<float>(1, 0, 0, 0), clipped));
}
