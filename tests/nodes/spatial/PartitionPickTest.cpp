// Picking through built partitions finds what a linear walk over the same shapes finds: an
// octree of 10,000 boxes, a BSP tree of the same, each against the plain group.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nodes/grouping/SnGroup.h"
#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnTreeBuilderObject.h"
#include "nodes/spatial/SnTreeGroup.h"
#include "render/GBBoxTraversal.h"
#include "support/ScenePick.h"
#include "support/WorldText.h"

namespace {

// count boxes of random sizes at random whole-number places; places receives them.
std::string gridWorld(int count, std::vector<Point3<float>>& places)
{
    std::string text = "#VRML V2.0 utf8\nDEF P Group { children [\n";
    // The fixed seed makes rand() give the same sequence each run, so with one C library a failing
    // index names the same box again.
    std::srand(7);
    for (int i = 0; i < count; i++) {
        // Sizes run from 0.2 to 1.19 (a draw of 57 gives 0.77) and coordinates from -100 to 99.
        // Nothing keeps two boxes from overlapping.
        const float size = 0.2f + float(std::rand() % 100) / 100.0f;
        const int x = std::rand() % 200 - 100, y = std::rand() % 200 - 100,
                  z = std::rand() % 200 - 100;
        // Entry i is the centre of child i of P, so the test can aim at a box without asking the
        // scene.
        places.emplace_back(float(x), float(y), float(z));
        text += "Transform { translation " + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(z) + " children Shape { geometry Box { size " + std::to_string(size) +
            " " + std::to_string(size) + " " + std::to_string(size) + " } } }\n";
    }
    return text + "] }\n";
}

struct Hit {
    GNode* node = nullptr;
    float distance = 0;
};

// Copies node and distance out of the hit because p ends with this call. A miss leaves a null node
// and distance 0.
Hit pick(SnNode* root, const Point3<float>& from, const Point3<float>& to)
{
    ScenePick p(root, from, to, GRaySelectTraversal::PICK_RAY);
    Hit hit;
    if (GHitInfo* h = p.t.GetHit()) {
        hit.node = h->node;
        hit.distance = h->distance;
    }
    return hit;
}

}  // namespace

TEST(PartitionPick, OctreeAndBspPickWhatTheLinearWalkPicks)
{
    worldtext::World world;
    std::vector<Point3<float>> places;
    ASSERT_EQ(0, world.readText(gridWorld(10000, places))) << world.reporter.all();
    auto* plain = dynamic_cast<SnGroup*>(world.def("P"));
    ASSERT_NE(nullptr, plain);

    auto* octree = new SnTreeGroup;
    octree->AddRef();
    // The group gets the very nodes the plain group holds, so hits can be compared by pointer.
    for (int i = 0; i < plain->children.getNum(); i++)
        octree->children.append(plain->children.get1(i));
    GBBoxTraversal t;
    t.InitializeAttributes();
    octree->BuildTree(t);
    ASSERT_FALSE(octree->buildTree.getValue());
    ASSERT_NE(nullptr, octree->tree.getValue());

    SnNode* bsp = BuildBspTree(plain->children);
    ASSERT_NE(nullptr, bsp);
    bsp->AddRef();
    EXPECT_TRUE(bsp->IsA(&SnBspTree::info));

    int hits = 0;
    // Steps of 151 reach index 8909 at i = 59, below 10000, so the 60 rays aim at 60 different
    // boxes.
    for (int i = 0; i < 60; i++) {
        // Rays aimed at a box, slanted a little, and some along the other axes.
        const Point3<float>& at = places[size_t(i) * 151 % places.size()];
        const Point3<float> offset = i % 3 == 0 ? Point3<float>(300, 3, 1)
            : i % 3 == 1                        ? Point3<float>(2, 300, -1)
                                                : Point3<float>(1, 2, 300);
        // The box centre is the midpoint of the segment. An offset of 300 exceeds the world's
        // width of about 200, so both ends lie outside every box.
        const Point3<float> from = at + offset;
        const Point3<float> to = at - offset;
        const Hit expected = pick(plain, from, to);
        const Hit byOctree = pick(octree, from, to);
        const Hit byBsp = pick(bsp, from, to);
        EXPECT_EQ(expected.node, byOctree.node) << i;
        EXPECT_FLOAT_EQ(expected.distance, byOctree.distance) << i;
        EXPECT_EQ(expected.node, byBsp.node) << i;
        EXPECT_FLOAT_EQ(expected.distance, byBsp.distance) << i;
        hits += expected.node != nullptr;
    }
    // Each ray passes through its own box's centre and must hit something. Without this count,
    // picks that all missed would compare equal and pass.
    EXPECT_EQ(60, hits);
    bsp->Release();
    octree->Release();
}
