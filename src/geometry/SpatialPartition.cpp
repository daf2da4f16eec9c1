/*
 * Turns a list of item indices into a tree of nodes, either by planes picked in a scored search or
 * by octree and quadtree cells that fall back to such planes. A build resets out and level and
 * then recurses; each recursive step returns the index of the node it added, or -1 for an empty
 * list. Items change hands by index: a step that moves an item elsewhere overwrites its entry with
 * -1, and compact drops those marks. Children are added before their parent, so the root of a
 * finished tree is its last node. The recursion shares out, level and the items' cached hulls, so
 * one builder can run one build at a time. The two clipping functions at the end stand apart and
 * work on plain polygons.
 */
#include "geometry/SpatialPartition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/math/Culling.h"

namespace {

// Far above any score a real list reaches. The search starts from it and accepts strictly smaller
// scores, so a plane rated kNoScore is not picked by score.
constexpr double kNoScore = 1e30;

// The comparison is exact: a plane that differs by rounding, or the same plane with its signs
// flipped, counts as a different one.
bool samePlane(const Plane3<float>& p, const Plane3<float>& q)
{
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d;
}

void compact(std::vector<int>& list)
{
    list.erase(std::remove(list.begin(), list.end(), -1), list.end());
}

}  // namespace

// hullTried is set before the attempt, so an item whose hull cannot be made is not tried again for
// each pair it appears in. Fewer than 4 points cannot enclose a volume and are skipped, as are
// counts above kMaxHullPoints.
bool PartitionItem::ensureHull()
{
    if (!hullTried) {
        hullTried = true;
        if (points.size() >= 4 && points.size() <= size_t(SpatialPartition::kMaxHullPoints))
            ConvexHull3D(int(points.size()), points.data(), hull);
    }
    return hasHull();
}

int PartitionItem::PlaneStatus(const Plane3<float>& p) const
{
    const int status = BoxPlaneStatus(bbox, p);
    // A box wholly on one side settles the answer for the points inside it, so the points are
    // walked only for a straddling box, which may well hold points that all lie on one side.
    if (status != PS_BOTH || points.empty())
        return status;
    // The leading :: picks the free function over point sets; without it the name would resolve to
    // this member.
    return ::PlaneStatus(int(points.size()), points.data(), p);
}

SpatialPartition::SpatialPartition(std::vector<PartitionItem>& items_, int maxDepth_)
    : items(items_), maxDepth(std::clamp(maxDepth_, 0, kMaxSplitDepth))
{
}

int SpatialPartition::OctantCode(const Point3<float>& c, const Point3<float>& p)
{
    // A coordinate equal to the centre's leaves its bit clear. With the centre at 0, the point
    // (-1, 2, -3) sets bits 1 and 4 and gets code 5.
    return (c.x > p.x ? 1 : 0) | (c.y > p.y ? 2 : 0) | (c.z > p.z ? 4 : 0);
}

int SpatialPartition::QuadrantCode(const Point3<float>& c, const Point3<float>& p)
{
    // y is ignored, so a quadrant is a column unbounded in height.
    return (c.x > p.x ? 1 : 0) | (c.z > p.z ? 2 : 0);
}

// Entries of -1 are skipped, so a list that is partly taken apart can be passed. If no item has an
// extent, the box stays as it was constructed.
BBox3<float> SpatialPartition::UnionBox(const std::vector<int>& list) const
{
    BBox3<float> box;
    for (int i : list) {
        if (i < 0 || items[i].bbox.IsEmpty())
            continue;
        box.Extend(items[i].bbox.min);
        box.Extend(items[i].bbox.max);
    }
    return box;
}

int SpatialPartition::add(PartitionNode node)
{
    out.nodes.push_back(std::move(node));
    return int(out.nodes.size()) - 1;
}

// Each call must be matched by a level-- on the way out, or sibling subtrees would start too deep
// and reach maxDepth early. maxLevel keeps the peak.
void SpatialPartition::enter()
{
    level++;
    out.stats.maxLevel = std::max(out.stats.maxLevel, level);
}

// Lower is better: the imbalance between the two sides plus 1.5 for each straddler. With 4 items
// behind, 5 in front and 1 straddling the score is |4 - 5| + 1.5 = 2.5. Items lying on the plane
// add nothing.
double SpatialPartition::Score(const std::vector<int>& list, const Plane3<float>& candidate,
                               double best) const
{
    int c1 = 0, c2 = 0, c3 = 0;
    for (int i : list) {
        switch (items[i].PlaneStatus(candidate)) {
        case PS_BEHIND:
            c1++;
            break;
        case PS_FRONT:
            c2++;
            break;
        case PS_BOTH:
            c3++;
            break;
        default:
            break;
        }
        if (1.5 * c3 >= best)
            return 1.5 * c3;  // cannot win any more
    }
    const int n = int(list.size());
    // A plane with the whole list behind, in front or straddling separates nothing, however low
    // its sum would be.
    if (c1 == n || c2 == n || c3 == n)
        return kNoScore;
    return std::abs(c1 - c2) + 1.5 * c3;
}

// Searches the items' own planes and planes between pairs of items for the lowest score. Expects a
// list without -1 entries, since they are used directly as indices; bsp compacts it first. On
// success splitter is the item whose own plane won in the outer loop, or -1 for every other
// source.
bool SpatialPartition::ChooseSeparationPlane(const std::vector<int>& list,
                                             const Plane3<float>& parent, Plane3<float>& plane,
                                             int& splitter)
{
    double best = kNoScore;
    Plane3<float> bestPlane;
    int bestItem = -1;
    bool found = false;
    int budget = kSearchBudget;
    const int n = int(list.size());
    bool done = false;
    for (int i = 0; i < n && !done; i++) {
        PartitionItem& a = items[list[i]];
        if (a.hasPlane) {
            const double s = Score(list, a.plane, best);
            if (s < best) {
                best = s;
                bestPlane = a.plane;
                bestItem = list[i];
                found = true;
                // Scores are sums of whole numbers and multiples of 1.5, so 0 is the only one that
                // passes: equal sides and no straddlers. Nothing can beat it, and the search
                // stops.
                if (best <= 0.5)
                    break;
                // An item whose own plane has just become the best skips its pairs, which saves
                // the hull work for that row.
                continue;
            }
        }
        for (int j = i + 1; j < n && !done; j++) {
            PartitionItem& b = items[list[j]];
            Plane3<float> candidate;
            double s = kNoScore;
            bool evaluated = false;
            if (b.hasPlane) {
                s = Score(list, b.plane, best);
                if (s < best) {
                    candidate = b.plane;
                    evaluated = true;
                }
            }
            // Reached when b has no plane or its plane does not beat the best. The sources are
            // tried from tightest to loosest: a plane between the two hulls, one between the two
            // boxes, then the plane of either item.
            if (!evaluated) {
                a.ensureHull();
                b.ensureHull();
                bool have = a.hasHull() && b.hasHull() &&
                    SeparatePointSets3D(a.points.data(), a.hull, b.points.data(), b.hull,
                                        candidate);
                if (!have) {
                    int sideA = 0, sideB = 0;
                    have = ComputeSeparationPlane(a.bbox, b.bbox, candidate, sideA, sideB);
                    if (!have && (a.hasPlane || b.hasPlane)) {
                        candidate = a.hasPlane ? a.plane : b.plane;
                        have = true;
                    }
                }
                if (!have)
                    continue;  // nothing to evaluate: the budget is not charged
                s = Score(list, candidate, best);
            }
            // Repeating the parent's plane would not divide a list which that plane has already
            // sorted.
            if (!samePlane(candidate, parent) && s < best) {
                best = s;
                bestPlane = candidate;
                bestItem = -1;
                found = true;
                if (s <= 0.5) {
                    done = true;
                    break;
                }
            }
            // Starting from 66, the budget drops below zero at the 67th charged pair. Even then
            // the search goes on until some plane has been found.
            if (best <= 0.5)
                done = true;
            else
                budget--;
            // The budget also ends a row early: checked only after whole rows, the first row
            // alone would score every object against every other one (quadratic in the list).
            if (found && budget < 0)
                break;
        }
        if (best <= 0.5 || (found && budget < 0))
            done = true;
    }

    // A weak result gets one more rival, a plane taken from the union box. For 10 items this
    // starts at a score of 4. It also runs when nothing was found, as best is then still kNoScore.
    if (best >= 0.4 * double(n)) {
        Plane3<float> middle;
        ComputeSeparationPlane(UnionBox(list), middle);
        if (!samePlane(middle, parent)) {
            const double s = Score(list, middle, best);
            if (s < best) {
                plane = middle;
                splitter = -1;
                return true;
            }
        }
    }
    if (found) {
        plane = bestPlane;
        splitter = bestItem;
        return true;
    }
    // For two items a plane is accepted here without a score and even if it equals the parent. bsp
    // still checks that it divides the list, and makes a leaf if it does not.
    if (n == 2) {
        const PartitionItem& a = items[list[0]];
        const PartitionItem& b = items[list[1]];
        int sideA = 0, sideB = 0;
        splitter = -1;
        if (ComputeSeparationPlane(a.bbox, b.bbox, plane, sideA, sideB))
            return true;
        if (a.hasPlane || b.hasPlane) {
            plane = a.hasPlane ? a.plane : b.plane;
            return true;
        }
    }
    return false;
}

// Deals every entry of list into one of the three outputs and leaves -1 behind, so the caller must
// go on with the outputs. Items on the plane and items straddling it both go to on.
void SpatialPartition::SeparateShapes(std::vector<int>& list, const Plane3<float>& plane,
                                      int splitter, std::vector<int>& behind, std::vector<int>& on,
                                      std::vector<int>& inFront) const
{
    for (int& i : list) {
        if (i < 0)
            continue;
        // The splitter goes to on without a test: the plane is its own, and rounding could
        // otherwise put it on one side.
        if (i == splitter) {
            on.push_back(i);
        } else {
            switch (items[i].PlaneStatus(plane)) {
            case PS_BEHIND:
                behind.push_back(i);
                break;
            case PS_FRONT:
                inFront.push_back(i);
                break;
            default:
                on.push_back(i);
                break;
            }
        }
        i = -1;
    }
}

// Takes over the list and empties it, so that the caller cannot place the same items twice. The
// box must not depend on the list any more, which holds here because callers pass a finished box.
int SpatialPartition::leaf(std::vector<int>& list, const BBox3<float>& box, bool boxItems)
{
    PartitionNode node;
    node.kind = PartitionNode::LEAF;
    node.items = list;
    node.box = box;
    node.boxItems = boxItems;
    list.clear();
    return add(std::move(node));
}

// Splits until a list is empty, has one item, reaches maxDepth or finds no dividing plane. An
// empty list yields -1 and a single item an ITEM node, whatever the depth.
int SpatialPartition::bsp(std::vector<int>& list, const Plane3<float>& parent)
{
    compact(list);
    if (list.empty())
        return -1;
    if (list.size() == 1) {
        const int only = list[0];
        list.clear();
        return item(only);
    }
    Plane3<float> plane;
    int splitter = -1;
    if (level < maxDepth && ChooseSeparationPlane(list, parent, plane, splitter)) {
        const size_t n = list.size();
        std::vector<int> behind, on, inFront;
        SeparateShapes(list, plane, splitter, behind, on, inFront);
        // A plane that leaves every item in one list separates nothing: splitting again by it
        // would only nest the same list down to the depth limit.
        if (behind.size() == n || on.size() == n || inFront.size() == n) {
            std::vector<int>& all = behind.size() == n ? behind : on.size() == n ? on : inFront;
            return leaf(all, UnionBox(all), false);
        }
        enter();
        // Built as a local and added after its subtrees: the recursion appends to out.nodes, which
        // may move the storage and would invalidate a reference into it.
        PartitionNode node;
        node.kind = PartitionNode::BSP;
        node.plane = plane;
        out.stats.numNodes++;
        out.stats.overlapSum += int(on.size());
        out.stats.overlapCount++;
        // The plane is handed down as the parent, so the search below does not choose it again
        // from a pair. The on list is split further like the two sides.
        node.overlap = bsp(on, plane);
        node.front = bsp(behind, plane);
        node.back = bsp(inFront, plane);
        level--;
        return add(std::move(node));
    }
    const BBox3<float> box = UnionBox(list);
    return leaf(list, box, false);
}

PartitionTree SpatialPartition::BuildBsp(std::vector<int> list)
{
    out = PartitionTree();
    level = 0;
    compact(list);
    out.stats.numItems = int(list.size());
    // An all-zero plane has no normal and so matches no real candidate: the root search has no
    // parent to avoid.
    out.root = bsp(list, Plane3<float>(0, 0, 0, 0));
    // out is a member, so the explicit move is what avoids copying the tree. The next build
    // assigns a fresh one before using it.
    return std::move(out);
}

int SpatialPartition::item(int index)
{
    PartitionNode node;
    node.kind = PartitionNode::ITEM;
    node.item = index;
    return add(std::move(node));
}

int SpatialPartition::OctantOf(const Point3<float>& centre, const BBox3<float>& box)
{
    if (box.IsEmpty())
        return -1;
    // The code is decided per axis, so equal codes at both corners hold for everything between
    // them. With the centre at 0, a box from 0 to 2 on x fits in a cell, while one from -2 to 0
    // straddles, because 0 counts as the upper side.
    const int lo = OctantCode(centre, box.min);
    return lo == OctantCode(centre, box.max) ? lo : -1;
}

// The list must hold no -1, as entries index items directly; octreeEnd has compacted it by then.
// Items with an empty box stay in the list along with the straddlers.
std::vector<std::vector<int>>
SpatialPartition::sortInto(std::vector<int>& list, const Point3<float>& centre, bool octree) const
{
    auto code = octree ? &SpatialPartition::OctantCode : &SpatialPartition::QuadrantCode;
    std::vector<std::vector<int>> cells(octree ? 8 : 4);
    for (int& i : list) {
        const BBox3<float>& box = items[size_t(i)].bbox;
        if (box.IsEmpty())
            continue;
        const int lo = code(centre, box.min);
        if (lo == code(centre, box.max)) {
            cells[size_t(lo)].push_back(i);
            i = -1;
        }
    }
    compact(list);
    return cells;
}

// Also compacts the list, which sortInto relies on. kGoOn is -2, so it cannot be mistaken for a
// node index or for the -1 of an empty list.
int SpatialPartition::octreeEnd(std::vector<int>& list, const BBox3<float>& box)
{
    compact(list);
    if (list.empty())
        return -1;
    if (list.size() == 1) {
        const int only = list[0];
        list.clear();
        return item(only);
    }
    if (level >= maxDepth)
        return leaf(list, box, true);
    return kGoOn;
}

int SpatialPartition::cellNode(PartitionNode node, std::vector<int>& list, const BBox3<float>& box)
{
    // A quadtree that octreeOld dissolved into a LEAF is not counted as a split node, though its
    // straddlers still enter the overlap figures.
    if (node.kind != PartitionNode::LEAF)
        out.stats.numNodes++;
    if (!list.empty()) {
        out.stats.overlapSum += int(list.size());
        out.stats.overlapCount++;
    }
    node.items = list;
    node.boxItems = true;
    list.clear();
    node.box = box;
    return add(std::move(node));
}

// Tries the finest split first and falls back: eight cells if at least 3 are filled, four if at
// least 2 are, then a BSP, and one leaf when splitDimensions allows none of these.
int SpatialPartition::octree(std::vector<int>& list, const BBox3<float>& box, int splitDimensions)
{
    const int ended = octreeEnd(list, box);
    if (ended != kGoOn)
        return ended;

    const Point3<float> centre = box.min + (box.max - box.min) * 0.5f;
    PartitionNode node;
    bool made = false;
    enter();
    // The next level is centred on the union box of the cell's items and not on the geometric
    // cell, so the splits follow the contents. An empty cell comes back as -1 through octreeEnd.
    auto subtree = [&](std::vector<int>& cell) {
        if (cell.size() == 1) {
            const int only = cell[0];
            cell.clear();
            return item(only);
        }
        const BBox3<float> cellBox = UnionBox(cell);
        return octree(cell, cellBox, splitDimensions);
    };
    auto nonEmpty = [](const std::vector<std::vector<int>>& cells) {
        return int(std::count_if(cells.begin(), cells.end(),
                                 [](const std::vector<int>& c) { return !c.empty(); }));
    };
    // sortInto has already taken the items out of the list. Without this step a rejected split
    // would lose them for the next attempt. They return behind the straddlers, so the order of the
    // list changes.
    auto putBack = [&](std::vector<std::vector<int>>& cells) {
        for (auto& cell : cells)
            list.insert(list.end(), cell.begin(), cell.end());
    };
    if (splitDimensions > 2) {
        auto cells = sortInto(list, centre, true);
        if (nonEmpty(cells) >= 3) {
            node.kind = PartitionNode::OCTREE;
            node.cells.assign(8, -1);
            for (int i = 0; i < 8; i++)
                node.cells[size_t(i)] = subtree(cells[size_t(i)]);
            made = true;
        } else {
            putBack(cells);
        }
    }
    if (!made && splitDimensions > 1) {
        auto cells = sortInto(list, centre, false);
        if (nonEmpty(cells) >= 2) {
            node.kind = PartitionNode::QUADTREE;
            for (int i = 0; i < 4; i++) {
                if (cells[size_t(i)].empty())
                    continue;
                // Grows just as far as the last filled cell, with -1 in the gaps: cells 0 and 2
                // filled give three entries, the middle one -1.
                node.cells.resize(size_t(i) + 1, -1);
                node.cells[size_t(i)] = subtree(cells[size_t(i)]);
            }
            made = true;
        } else {
            putBack(cells);
        }
    }
    if (!made && splitDimensions > 0) {
        // Left before the BSP starts, so its splits count from the level at which this call began.
        level--;
        return bsp(list, Plane3<float>(0, 0, 0, 0));
    }
    level--;
    if (!made)
        return leaf(list, box, true);
    return cellNode(std::move(node), list, box);
}

// Follows the same order as octree but accepts a cell split as soon as one cell is filled. Nothing
// needs putting back after a failed attempt: if every cell is empty, sortInto has moved no item.
int SpatialPartition::octreeOld(std::vector<int>& list, const BBox3<float>& box,
                                int splitDimensions)
{
    const int ended = octreeEnd(list, box);
    if (ended != kGoOn)
        return ended;

    const Point3<float> centre = box.min + (box.max - box.min) * 0.5f;
    auto subtree = [&](std::vector<int>& cell) {
        if (cell.empty())
            return -1;
        if (cell.size() == 1) {
            const int only = cell[0];
            cell.clear();
            return item(only);
        }
        const BBox3<float> cellBox = UnionBox(cell);
        return octreeOld(cell, cellBox, splitDimensions);
    };
    auto anyFilled = [](const std::vector<std::vector<int>>& cells) {
        return std::any_of(cells.begin(), cells.end(),
                           [](const std::vector<int>& c) { return !c.empty(); });
    };
    PartitionNode node;
    bool made = false;
    enter();
    if (splitDimensions > 2) {
        auto cells = sortInto(list, centre, true);
        if (anyFilled(cells)) {
            node.kind = PartitionNode::OCTREE;
            node.cells.assign(8, -1);
            for (int i = 0; i < 8; i++)
                node.cells[size_t(i)] = subtree(cells[size_t(i)]);
            made = true;
        }
    }
    if (!made && splitDimensions > 1) {
        auto cells = sortInto(list, centre, false);
        if (anyFilled(cells)) {
            node.kind = PartitionNode::QUADTREE;
            for (int i = 0; i < 4; i++) {
                if (cells[size_t(i)].empty())
                    continue;
                node.cells.resize(size_t(i) + 1, -1);
                node.cells[size_t(i)] = subtree(cells[size_t(i)]);
            }
            made = true;
            const auto filled = std::count_if(node.cells.begin(), node.cells.end(),
                                              [](int cell) { return cell >= 0; });
            if (filled < 2) {
                // Too little separated to be worth a cell node: one group of the straddlers
                // followed by the cells.
                node.kind = PartitionNode::LEAF;
                // With cells filled in at least one place, fewer than two means exactly one, so
                // cells shrinks to that single index and no longer tells which quadrant it was.
                node.itemsFirst = true;
                node.cells.erase(std::remove(node.cells.begin(), node.cells.end(), -1),
                                 node.cells.end());
            }
        }
    }
    if (!made && splitDimensions > 0) {
        // The level entered above is still held here, so the BSP begins one level deeper than it
        // does from octree.
        const int root = bsp(list, Plane3<float>(0, 0, 0, 0));
        level--;
        return root;
    }
    level--;
    if (!made)
        return leaf(list, box, true);
    return cellNode(std::move(node), list, box);
}

PartitionTree SpatialPartition::BuildOctree(std::vector<int> list, int splitDimensions)
{
    return buildCells(std::move(list), splitDimensions, &SpatialPartition::octree);
}

PartitionTree SpatialPartition::BuildOctreeOld(std::vector<int> list, int splitDimensions)
{
    return buildCells(std::move(list), splitDimensions, &SpatialPartition::octreeOld);
}

// Shared by both cell builds, which differ in the member function passed as build. The list is
// compacted first, and the box of its items gives the first centre.
PartitionTree SpatialPartition::buildCells(std::vector<int> list, int splitDimensions,
                                           CellBuild build)
{
    out = PartitionTree();
    level = 0;
    compact(list);
    const BBox3<float> box = UnionBox(list);
    out.root = (this->*build)(list, box, splitDimensions);
    return std::move(out);
}

// Walks the edges, including the one from the last point back to the first. An inside point is
// kept, and an edge with one end on each side adds its crossing point. clipped must be a different
// vector from polygon, since it is emptied before polygon is read.
bool ClipToPlane(const std::vector<Point3<float>>& polygon, const Plane3<float>& plane,
                 std::vector<Point3<float>>& clipped)
{
    constexpr float kInside = 1e-5f;
    clipped.clear();
    const size_t n = polygon.size();
    const Point3<float> normal = plane.Normal();
    for (size_t i = 0; i < n; i++) {
        const Point3<float>& p = polygon[i];
        const Point3<float>& q = polygon[(i + 1) % n];
        const bool pIn = plane.Evaluate(p) < kInside;
        const bool qIn = plane.Evaluate(q) < kInside;
        if (pIn)
            clipped.push_back(p);
        if (pIn != qIn) {
            const Point3<float> edge = q - p;
            const float denominator = normal.Dot(edge);
            if (denominator != 0) {
                // Solves for distance zero along the edge. With normal (1, 0, 0) and d = 0, an
                // edge from x = -1 to x = 3 gives t = 1 / 4 and a crossing at x = 0. The zero
                // check above avoids the division for an edge parallel to the plane.
                const float t = -(plane.d + normal.Dot(p)) / denominator;
                clipped.push_back(p + edge * t);
            }
        }
    }
    return clipped.size() > 2;
}

int ClipToFrustum(int n, const Plane3<float>* planes, const std::vector<Point3<float>>& in,
                  std::vector<Point3<float>>& out)
{
    // Working on a copy lets out be the same vector as in, and keeps source and target apart for
    // ClipToPlane.
    std::vector<Point3<float>> scratch = in;
    for (int i = 0; i < n; i++) {
        // On this exit out holds what the failing plane left, at most two points, and not a usable
        // polygon.
        if (!ClipToPlane(scratch, planes[i], out))
            return 0;
        scratch.swap(out);
    }
    // Each round ends with its result swapped into scratch, so it has to be swapped back. With n =
    // 0 this hands over the unchanged input.
    out.swap(scratch);
    return 1;
}
