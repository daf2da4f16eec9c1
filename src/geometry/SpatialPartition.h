#pragma once
// SpatialPartition: the binary space partition and the octree / quadtree partition of a list of
// boxed items, computed on plain data. The node layer wraps each scene node as a PartitionItem,
// runs a build (on the GUI thread or on a worker: a build touches nothing but its own items and
// output) and turns the resulting PartitionTree into grouping nodes.
//
// Plane status codes are those of base/math/Culling.h: 0 on, 1 behind, 2 in front, 3 straddling.

#include <cstdint>
#include <vector>

#include "base/math/BBox3.h"
#include "base/math/Plane3.h"
#include "base/math/Point3.h"
#include "geometry/ConvexHull.h"

// One input object: its box, its plane when it is planar, and a copy of its shell's vertex
// positions (empty when it has no shell) from which a convex hull is made on first need.
struct PartitionItem {
    BBox3<float> bbox;  // empty: the item has no extent and is never partitioned
    bool hasPlane = false;
    Plane3<float> plane;
    std::vector<Point3<float>> points;
    bool hullTried = false;
    std::vector<HullTriangle> hull;

    bool hasHull() const { return !hull.empty(); }
    // Makes the hull once; true when one exists.
    bool ensureHull();
    // Box test first; a straddling box is refined by the points when there are any.
    int PlaneStatus(const Plane3<float>& p) const;
};

// The output: nodes indexed in `nodes`, children by index (-1 for none).
struct PartitionNode {
    enum Kind : uint8_t { ITEM, LEAF, BSP, OCTREE, QUADTREE };
    Kind kind = LEAF;
    int item = -1;  // ITEM: the item index
    // BSP: the split plane and the three subtrees (front behind the plane, back in front of it).
    Plane3<float> plane;
    int front = -1, overlap = -1, back = -1;
    std::vector<int> cells;  // OCTREE (8) and QUADTREE (up to 4): cell subtrees, -1 when empty
    std::vector<int> items;  // LEAF: its items; OCTREE and QUADTREE: the straddling items
    BBox3<float> box;        // LEAF, OCTREE, QUADTREE: the box to declare (empty: none)
    // Items placed by the octree builder (its leaves and straddlers): a plain group among them
    // without a box of its own takes its item's box.
    bool boxItems = false;
    // LEAF: its items come before the subtrees in `cells` (a quadtree of the insertion build
    // that separated too little, dissolved into one group).
    bool itemsFirst = false;
};

// Statistics of one build; informational.
struct PartitionStats {
    int maxLevel = 0;    // deepest splitting level reached
    int numNodes = 0;    // split nodes made
    int numItems = 0;    // items handed to the BSP entry
    int overlapSum = 0;  // items kept at split nodes (overlap lists, straddlers)
    int overlapCount = 0;
};

struct PartitionTree {
    std::vector<PartitionNode> nodes;
    int root = -1;  // -1: nothing to build
    PartitionStats stats;
};

class SpatialPartition {
public:
    // Deepest splitting level of any build; BSP, octree and quadtree levels count alike.
    static constexpr int kMaxSplitDepth = 33;
    // Budget of evaluated pair candidates in the BSP plane search.
    static constexpr int kSearchBudget = 66;
    // Items with more shell vertices than this get no convex hull: the hull's cost grows with the
    // square of the count, and their boxes split them well enough.
    static constexpr int kMaxHullPoints = 4096;

    // items must outlive the builder; builds may compute hulls into them. maxDepth is clamped to
    // 0 .. kMaxSplitDepth (0 or below: never split, every list becomes one leaf).
    explicit SpatialPartition(std::vector<PartitionItem>& items, int maxDepth = kMaxSplitDepth);

    // The BSP tree of the given items (indices into items).
    PartitionTree BuildBsp(std::vector<int> list);
    // The octree / quadtree / BSP partition of the given items around the centre of their union
    // box; splitDimensions > 2 allows octree cells, > 1 quadtree cells, > 0 BSP splits.
    PartitionTree BuildOctree(std::vector<int> list, int splitDimensions = 3);
    // The variant used when nodes are inserted into an existing octree: a cell node is made as
    // soon as one cell holds items, empty cells stay empty, and a quadtree holding fewer than two
    // cells becomes one group of its straddlers followed by its cells.
    PartitionTree BuildOctreeOld(std::vector<int> list, int splitDimensions = 3);

    // Pieces of the BSP build, exposed for tests. splitter is -1 or the item whose own plane won.
    bool ChooseSeparationPlane(const std::vector<int>& list, const Plane3<float>& parent,
                               Plane3<float>& plane, int& splitter);
    void SeparateShapes(std::vector<int>& list, const Plane3<float>& plane, int splitter,
                        std::vector<int>& behind, std::vector<int>& on,
                        std::vector<int>& inFront) const;
    // The union of the items' non-empty boxes.
    BBox3<float> UnionBox(const std::vector<int>& list) const;

    // Octree cell code of p around centre (bit set when the centre is above p on that axis).
    static int OctantCode(const Point3<float>& centre, const Point3<float>& p);
    static int QuadrantCode(const Point3<float>& centre, const Point3<float>& p);
    // The octree cell that holds the whole box (both corners have its code), or -1 when the box
    // straddles a centre plane or is empty.
    static int OctantOf(const Point3<float>& centre, const BBox3<float>& box);

private:
    double Score(const std::vector<int>& list, const Plane3<float>& candidate, double best) const;
    int bsp(std::vector<int>& list, const Plane3<float>& parent);
    int octree(std::vector<int>& list, const BBox3<float>& box, int splitDimensions);
    int octreeOld(std::vector<int>& list, const BBox3<float>& box, int splitDimensions);
    using CellBuild = int (SpatialPartition::*)(std::vector<int>&, const BBox3<float>&, int);
    PartitionTree buildCells(std::vector<int> list, int splitDimensions, CellBuild build);
    // What ends a cell walk before any split (nothing, one item, the depth limit), or kGoOn.
    static constexpr int kGoOn = -2;
    int octreeEnd(std::vector<int>& list, const BBox3<float>& box);
    // The finished cell node with the straddlers it keeps.
    int cellNode(PartitionNode node, std::vector<int>& list, const BBox3<float>& box);
    int item(int index);
    // Moves the items of list that lie wholly in one cell into cells[code]; straddlers stay.
    std::vector<std::vector<int>> sortInto(std::vector<int>& list, const Point3<float>& centre,
                                           bool octree) const;
    int leaf(std::vector<int>& list, const BBox3<float>& box, bool boxItems);
    int add(PartitionNode node);
    void enter();

    std::vector<PartitionItem>& items;
    int maxDepth;
    int level = 0;  // per build: a worker's build never sees another build's depth
    PartitionTree out;
};

// Sutherland-Hodgman clipping of a closed polygon by one plane, keeping the part whose signed
// distance is below 1e-5. True when the clipped polygon has more than 2 points.
bool ClipToPlane(const std::vector<Point3<float>>& polygon, const Plane3<float>& plane,
                 std::vector<Point3<float>>& clipped);

// Clips a polygon by the first n planes in turn (n >= 1); 0 as soon as one plane leaves fewer
// than three points, else 1.
int ClipToFrustum(int n, const Plane3<float>* planes, const std::vector<Point3<float>>& in,
                  std::vector<Point3<float>>& out);
