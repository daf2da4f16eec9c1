// Editing built partitions and the walks through BSP nodes besides drawing: octrees take nodes
// in and out by their boxes, a built tree group passes added and removed nodes on to its tree,
// quadtree straddlers follow the four cell slots, the Inline load walk follows the BSP viewing
// order, and a colliding volume reaches only the sides it touches.

#include <gtest/gtest.h>

#include <string>

#include "geometry/GRaySelectTraversal.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnOctTree.h"
#include "nodes/spatial/SnTreeGroup.h"
#include "player/GLoadInlinesTraversal.h"
#include "render/GBBoxTraversal.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldRegistration.h"
#include "support/ScenePick.h"
#include "support/WorldText.h"

namespace {

// Records, by its tag, the plain and ray visits that reach it; answers `answer`.
class Recorder : public SnNode {
    SN_NODE_DECLARE(Recorder);

public:
    Recorder() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
    using SnNode::Do;
    int Do(GTraversal&) override
    {
        log += tag;
        return answer;
    }
    int Do(GRaySelectTraversal&) override
    {
        log += tag;
        return answer;
    }
    char tag = '?';
    int answer = 0;
    static std::string log;
};
std::string Recorder::log;
SN_NODE_IMPLEMENT(Recorder, SnNode)

std::string box(const char* name, float x, float y, float z, float size = 1)
{
    return "DEF " + std::string(name) + " Transform { translation " + std::to_string(x) + " " +
        std::to_string(y) + " " + std::to_string(z) + " children Shape { geometry Box { size " +
        std::to_string(size) + " " + std::to_string(size) + " " + std::to_string(size) + " } } }\n";
}

// Sends list through the node's addChildren or removeChildren eventIn.
void send(SnNode* node, const char* event, std::initializer_list<SnNode*> nodes)
{
    SnMFNode list;
    for (SnNode* n : nodes)
        list.append(n);
    const int index = node->getFieldData()->getFieldIndex(event);
    ASSERT_GE(index, 0) << event;
    SnNode::sendEventIn(&list, node, short(index));
}

bool holds(SnNode* root, SnNode* wanted)
{
    if (!root)
        return false;
    if (root == wanted)
        return true;
    if (root->IsA(&SnGroup::info)) {
        const SnMFNode& children = static_cast<SnGroup*>(root)->children;
        for (int i = 0; i < children.getNum(); i++)
            if (holds(children.get1(i), wanted))
                return true;
    }
    return false;
}

}  // namespace

TEST(OctTreeEdit, NodesGoIntoTheCellsTheirBoxesLieIn)
{
    worldtext::World world;
    const std::string text = "#VRML V2.0 utf8\nDEF O OctTree { bboxSize 20 20 20 }\n"
                             "Group { children [\n" +
        box("A", 5, 5, 5) + box("B", 7, 7, 7) + box("C", -5, 5, 5) + box("S", 0, 0, 0) +
        box("F", 30, 5, 5) + "] }\n";
    ASSERT_EQ(0, world.readText(text)) << world.reporter.all();
    auto* octree = dynamic_cast<SnOctTree*>(world.def("O"));
    ASSERT_NE(nullptr, octree);
    SnNode *a = world.def("A"), *b = world.def("B"), *c = world.def("C"), *s = world.def("S");
    SnMFNode& slots = octree->children;

    send(octree, "addChildren", {a});
    EXPECT_EQ(a, slots.get1(0));  // cell 0: above the centre on every axis
    send(octree, "addChildren", {b, c, s});
    // B joins A's cell: the slot becomes a subtree holding both.
    SnNode* cell0 = slots.get1(0);
    ASSERT_NE(nullptr, cell0);
    EXPECT_EQ(TypeId(&SnOctTree::info), cell0->Id());
    EXPECT_TRUE(holds(cell0, a) && holds(cell0, b));
    EXPECT_EQ(c, slots.get1(1));  // below the centre in x
    ASSERT_EQ(9, slots.getNum());
    EXPECT_EQ(s, slots.get1(8));  // straddles every centre plane

    // A node already among the children leaves its old slot for the one its box now gives.
    world.def("C")->getField("translation")->set("-5 -5 5");
    send(octree, "addChildren", {c});
    EXPECT_EQ(nullptr, slots.get1(1));
    EXPECT_EQ(c, slots.get1(3));

    // A node beyond the declared box widens it around the same centre.
    send(octree, "addChildren", {world.def("F")});
    EXPECT_GE(octree->bboxSize.getValue().x, 61.0f);
    EXPECT_EQ(Point3<float>(0, 0, 0), octree->bboxCenter.getValue());
    EXPECT_TRUE(holds(octree, world.def("F")));

    // Removal: a direct child empties its slot; a nested one is found by its box.
    send(octree, "removeChildren", {c, a});
    EXPECT_EQ(nullptr, slots.get1(3));
    EXPECT_FALSE(holds(octree, a));
    EXPECT_TRUE(holds(octree, b));
    send(octree, "removeChildren", {s});
    EXPECT_EQ(nullptr, slots.get1(8));
    EXPECT_EQ(9, slots.getNum());  // emptied slots stay
}

TEST(OctTreeEdit, BuiltTreeGroupPassesEditsOnToItsTree)
{
    worldtext::World world;
    // A 4 x 4 x 4 grid of boxes 4 apart: each octant of the top octree holds a nested one.
    std::string text = "#VRML V2.0 utf8\nDEF T TreeGroup { children [\n";
    for (int i = 0; i < 64; i++)
        text += box(("B" + std::to_string(i)).c_str(), float(i % 4) * 4, float(i / 4 % 4) * 4,
                    float(i / 16) * 4);
    text += "] }\nGroup { children [" + box("N", 40, 1, 1) + "] }\n";
    ASSERT_EQ(0, world.readText(text)) << world.reporter.all();
    auto* group = dynamic_cast<SnTreeGroup*>(world.def("T"));
    ASSERT_NE(nullptr, group);
    GBBoxTraversal t;
    t.InitializeAttributes();
    group->BuildTree(t);
    ASSERT_FALSE(group->buildTree.getValue());

    // The distance of the nearest hit along -z through x, y; -1 for none.
    auto pickAt = [&](float x, float y) {
        ScenePick p(group, Point3<float>(x + 0.1f, y + 0.2f, 50), Point3<float>(x, y, -50),
                    GRaySelectTraversal::PICK_RAY);
        GHitInfo* hit = p.t.GetHit();
        return hit ? hit->distance : -1.0f;
    };
    SnNode* added = world.def("N");
    EXPECT_EQ(-1.0f, pickAt(40, 1));
    send(group, "addChildren", {added});
    EXPECT_NE(-1, group->children.find(added));
    EXPECT_NE(-1.0f, pickAt(40, 1));  // placed, and not culled by the boxes of the build

    // The box at 12 12 12 lies in a nested octree; once removed, the ray meets the one behind.
    const float before = pickAt(12, 12);
    EXPECT_NEAR(37.5f, before, 0.1f);
    send(group, "removeChildren", {world.def("B63")});
    EXPECT_NEAR(before + 4, pickAt(12, 12), 0.1f);
    EXPECT_EQ(-1, group->children.find(world.def("B63")));
}

// Straddlers follow the four quadrant slots even when the last quadrant is empty; without
// straddlers that slot is left out.
TEST(OctTreeEdit, QuadtreeStraddlersFollowTheFourCellSlots)
{
    worldtext::World world;
    const std::string text = "#VRML V2.0 utf8\nDEF G Group { children [\n" +
        std::string("Transform { translation 5 0 5 children DEF P0 Shape { geometry Box { size 1 "
                    "2 1 } } }\n") +
        "Transform { translation -5 0 5 children Shape { geometry Box { size 1 2 1 } } }\n" +
        "Transform { translation 5 0 -5 children Shape { geometry Box { size 1 2 1 } } }\n" +
        box("S", 0.1f, 0, 0, 2) + "] }\n";
    ASSERT_EQ(0, world.readText(text)) << world.reporter.all();
    auto* plain = dynamic_cast<SnGroup*>(world.def("G"));
    ASSERT_NE(nullptr, plain);
    GBBoxTraversal t;
    t.InitializeAttributes();
    Ref<SnNode> built(BuildOctTree(t, plain->children, 3));
    auto* inner = dynamic_cast<SnTreeGroup*>(built.get());
    ASSERT_NE(nullptr, inner);
    auto* quadtree = dynamic_cast<SnQuadTree*>(inner->tree.getValue());
    ASSERT_NE(nullptr, quadtree);
    ASSERT_EQ(5, quadtree->children.getNum());
    EXPECT_EQ(nullptr, quadtree->children.get1(3));
    EXPECT_EQ(world.def("S"), quadtree->children.get1(4));
}

TEST(BspTreeWalks, LoadWalkFollowsTheViewingOrderAndStopsWhenLoadsPileUp)
{
    Ref<SnBspTree> split(new SnBspTree);
    split->plane.setValue(Rotation(1, 0, 0, 0));
    Recorder* sides[3] = {new Recorder, new Recorder, new Recorder};
    const char tags[] = "FOB";
    SnSFNode* fields[3] = {&split->front, &split->overlap, &split->back};
    for (int i = 0; i < 3; i++) {
        sides[i]->tag = tags[i];
        fields[i]->set(sides[i], false);
    }
    struct Case {
        int mode;
        float eyeX;
        int started;
        int stopAt;  // the side answering -10, or -1
        const char* visits;
        int answer;
    } cases[] = {
        {0, -10, 0, -1, "FOB", 0},  // mode 0: the stored order, whatever the eye
        {1, 10, 0, -1, "FOB", 0},   // eye in front: the far (behind) side first
        {1, -10, 0, -1, "BOF", 0},
        {2, 10, 0, -1, "BOF", 0},  // mode 2: the near side first
        {1, 10, 0, 0, "F", SnBspTree::kStop},
        {0, 10, 0, 0, "FOB", 0},               // mode 0 does not stop
        {1, 10, 6, -1, "", SnBspTree::kStop},  // more than five loads under way
        {1, 10, 5, -1, "FOB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.eyeX) + " " +
                     std::to_string(c.started));
        GLoadInlinesTraversal t;
        t.InitializeAttributes();
        t.partitionValue = c.mode;
        t.eye = Point3<float>(c.eyeX, 0, 0);
        t.requestsStarted = c.started;
        for (int i = 0; i < 3; i++)
            sides[i]->answer = i == c.stopAt ? SnBspTree::kStop : 0;
        Recorder::log.clear();
        EXPECT_EQ(c.answer, split->Traverse(t));
        EXPECT_EQ(c.visits, Recorder::log);
    }
}

TEST(BspTreeWalks, ACollidingVolumeReachesOnlyTheSidesItTouches)
{
    Ref<SnBspTree> split(new SnBspTree);
    split->plane.setValue(Rotation(1, 0, 0, -2));  // x = 2
    const char tags[] = "FOB";
    SnSFNode* fields[3] = {&split->front, &split->overlap, &split->back};
    for (int i = 0; i < 3; i++) {
        auto* side = new Recorder;
        side->tag = tags[i];
        fields[i]->set(side, false);
    }
    struct Case {
        BBox3<float> volume;
        const char* visits;
    } cases[] = {
        {BBox3<float>(Point3<float>(4, 0, 0), Point3<float>(6, 1, 1)), "OB"},
        {BBox3<float>(Point3<float>(-6, 0, 0), Point3<float>(-4, 1, 1)), "FO"},
        {BBox3<float>(Point3<float>(1, 0, 0), Point3<float>(3, 1, 1)), "FOB"},
    };
    for (const Case& c : cases) {
        GRaySelectTraversal t;
        t.mode = GRaySelectTraversal::COLLIDE_VOLUME;
        t.collisionVolume = &c.volume;
        t.InitializeAttributes();
        Recorder::log.clear();
        split->Traverse(t);
        EXPECT_EQ(c.visits, Recorder::log);
    }
}
