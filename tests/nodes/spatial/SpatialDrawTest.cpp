// Spatial partitions drawn by the player: a BSP group or tree group draws what its plain group
// draws while visiting fewer shapes for a view that sees part of it, and zones draw their
// children only while the viewer is in them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/GName.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/spatial/SnBspGroup.h"
#include "nodes/spatial/SnBspTree.h"
#include "nodes/spatial/SnTreeGroup.h"
#include "nodes/spatial/SnZone.h"
#include "player/SnScene.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "support/OffscreenPlayer.h"

namespace {

// Counts the render visits that reach it, and those that arrive with view tests still on.
class VisitCounter : public SnNode {
    SN_NODE_DECLARE(VisitCounter);

public:
    VisitCounter() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
    using SnNode::Do;
    int Do(GglRenderTraversal& t) override
    {
        visits++;
        tested += t.viewCulling;
        return 0;
    }
    static int visits;
    static int tested;
};
int VisitCounter::visits = 0;
int VisitCounter::tested = 0;
SN_NODE_IMPLEMENT(VisitCounter, SnNode)

// A row of coloured boxes along the viewing direction, most of them behind the viewer; `group`
// names the grouping node that holds them, `order` the BSP ordering mode set before it.
std::string rowWorld(const char* group, int order, int boxes = 40, const char* eye = "0 0 -40")
{
    std::string text = "#VRML V2.0 utf8\nViewpoint { position " + std::string(eye) +
        " }\n"
        "Group { children [ DrawOp { op [40 " +
        std::to_string(order) + "] } DEF G " + group + " { children [\n";
    for (int i = 0; i < boxes; i++) {
        const int z = 60 - 3 * i;
        text += "DEF T" + std::to_string(i) + " Transform { translation " +
            std::to_string((i % 3) - 1) + " " + std::to_string((i % 2) * 0.5) + " " +
            std::to_string(z) + " children Shape { appearance Appearance { " +
            "material Material { diffuseColor " + std::to_string((i % 4) / 3.0) + " " +
            std::to_string((i % 5) / 4.0) + " 0.5 } } geometry Box { size 1 0.6 1 } } }\n";
    }
    return text + "] } ] }\n";
}

class SpatialDrawTest : public OffscreenPlayerTest {
protected:
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        ASSERT_TRUE(player->SetOption("viewCulling", "TRUE"));
    }
    std::vector<Rgba> Picture()
    {
        std::vector<Rgba> pixels;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    template <class T> T* Node(const char* name)
    {
        return dynamic_cast<T*>(player->getWorld()->getNode(GName(name)));
    }
    // Puts a visit counter beside the shape of each of the first n Transforms T0 ...
    void CountVisits(int n)
    {
        for (int i = 0; i < n; i++) {
            auto* t = dynamic_cast<SnTransform*>(
                player->getWorld()->getNode(GName(("T" + std::to_string(i)).c_str())));
            ASSERT_NE(nullptr, t);
            t->children.append(new VisitCounter);
        }
        VisitCounter::visits = 0;
    }
    int Frame()
    {
        VisitCounter::visits = 0;
        VisitCounter::tested = 0;
        player->world.firstFramePending = false;  // as the window does after its first frame
        EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        return VisitCounter::visits;
    }
    int Lit(const std::vector<Rgba>& picture)
    {
        int lit = 0;
        for (const Rgba& p : picture)
            lit += (p[0] + p[1] + p[2]) > 0;
        return lit;
    }
};

}  // namespace

TEST_F(SpatialDrawTest, BspGroupDrawsLikeItsPlainGroupAndVisitsFewerShapes)
{
    for (int order : {1, 2}) {
        SCOPED_TRACE("ordering mode " + std::to_string(order));
        Show(rowWorld("Group", order).c_str());
        ASSERT_FALSE(HasFatalFailure());
        CountVisits(40);
        const int plainVisits = Frame();
        const std::vector<Rgba> plain = Picture();

        Show(rowWorld("BspGroup", order).c_str());
        ASSERT_FALSE(HasFatalFailure());
        CountVisits(40);
        const int bspVisits = Frame();
        const std::vector<Rgba> bsp = Picture();

        auto* group = dynamic_cast<SnBspGroup*>(player->getWorld()->getNode(GName("G")));
        ASSERT_NE(nullptr, group);
        EXPECT_NE(nullptr, dynamic_cast<SnBspTree*>(group->bspTree.getValue()));
        EXPECT_GT(Lit(plain), 200);
        EXPECT_EQ(plain, bsp);
        EXPECT_EQ(40, plainVisits);
        EXPECT_LT(bspVisits, plainVisits / 2) << bspVisits;
        std::printf("ordering %d: plain group visited %d shapes, BSP group %d\n", order,
                    plainVisits, bspVisits);
        EXPECT_GT(bspVisits, 0);
    }
}

TEST_F(SpatialDrawTest, TreeGroupDrawsLikeItsPlainGroupAndVisitsFewerShapes)
{
    Show(rowWorld("Group", 1).c_str());
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Rgba> plain = Picture();

    Show(rowWorld("TreeGroup", 1).c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnTreeGroup*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    EXPECT_FALSE(group->buildTree.getValue());
    EXPECT_NE(nullptr, group->tree.getValue());
    EXPECT_EQ(plain, Picture());
    CountVisits(40);
    const int visits = Frame();
    EXPECT_LT(visits, 30);
    EXPECT_GT(visits, 0);
    EXPECT_EQ(plain, Picture());
}

// A BSP group never culls by its box, but wholly in view its shapes need no tests of their own;
// a box gone stale (a shape moved away) only draws what the view then clips.
TEST_F(SpatialDrawTest, BspGroupWhollyInViewSparesItsShapesTheirViewTests)
{
    const char* kSide = "40 0 46.5 orientation 0 1 0 1.5708";  // the first ten boxes, side on
    for (int order : {0, 1}) {
        SCOPED_TRACE("ordering mode " + std::to_string(order));
        Show(rowWorld("Group", order, 10, kSide).c_str());
        ASSERT_FALSE(HasFatalFailure());
        CountVisits(10);
        EXPECT_EQ(10, Frame());
        EXPECT_EQ(10, VisitCounter::tested);
        const std::vector<Rgba> plain = Picture();
        ASSERT_NE(nullptr, Node<SnTransform>("T0"));
        Node<SnTransform>("T0")->translation.setValue(Point3<float>(900, 0, 0));
        Frame();
        const std::vector<Rgba> plainMoved = Picture();

        Show(rowWorld("BspGroup", order, 10, kSide).c_str());
        ASSERT_FALSE(HasFatalFailure());
        CountVisits(10);
        EXPECT_EQ(10, Frame());
        EXPECT_EQ(0, VisitCounter::tested);
        EXPECT_GT(Lit(plain), 20);
        EXPECT_EQ(plain, Picture());
        Node<SnTransform>("T0")->translation.setValue(Point3<float>(900, 0, 0));
        Frame();
        EXPECT_EQ(plainMoved, Picture());

        // Seen from inside the row the group crosses the view: every shape is tested again.
        Show(rowWorld("BspGroup", order).c_str());
        ASSERT_FALSE(HasFatalFailure());
        CountVisits(40);
        const int visits = Frame();
        EXPECT_GT(visits, 0);
        EXPECT_EQ(visits, VisitCounter::tested);
    }
}
