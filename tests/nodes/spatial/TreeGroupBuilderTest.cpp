// The tree group's background build: frames go on while the worker partitions, the frame that
// finds it done installs the tree, and a tree group destroyed mid-build leaves the worker to
// finish alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <Poco/Event.h>

#include "base/GName.h"
#include "nodes/spatial/GOctTreeBuilder.h"
#include "nodes/spatial/SnTreeGroup.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"

namespace {

// Lays 200 boxes in rows of 20, with x from -10 to 9, y from -5 to 4 and z from 0 to -6; box 47
// stands at -3 -3 -5. The parameter text goes in as it is, so an empty one leaves a node with
// children only.
std::string boxesWorld(const char* group, const char* parameter)
{
    std::string text = "#VRML V2.0 utf8\nViewpoint { position 0 0 30 }\nDEF G " +
        std::string(group) + " { " + parameter + " children [\n";
    for (int i = 0; i < 200; i++)
        text += "Transform { translation " + std::to_string((i % 20) - 10) + " " +
            std::to_string((i / 20) - 5) + " " + std::to_string(-(i % 7)) +
            " children Shape { appearance Appearance { material Material { diffuseColor 0.2 0.9 "
            "0.4 } } geometry Box { size 0.5 0.5 0.5 } } }\n";
    return text + "] }\n";
}

// Holds every background build before it starts until released.
struct HeldBuilds {
    // Must be constructed before the Show that starts the build, or the worker may run without
    // meeting the gate.
    HeldBuilds() { GOctTreeBuilder::holdForTest = &gate; }
    ~HeldBuilds()
    {
        // The gate opens before the pointer is cleared, so a worker already waiting on it is let
        // go.
        gate.set();
        GOctTreeBuilder::holdForTest = nullptr;
    }
    // With manual reset the event stays set, so the destructor's set() after a test's own changes
    // nothing.
    Poco::Event gate {Poco::Event::EVENT_MANUALRESET};
};

class TreeGroupBuilderTest : public OffscreenPlayerTest {
protected:
    std::vector<Rgba> Picture()
    {
        std::vector<Rgba> pixels;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    void Frame() { ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap)); }
};

}  // namespace

TEST_F(TreeGroupBuilderTest, FramesGoOnWhileTheWorkerBuilds)
{
    Show(boxesWorld("Group", "").c_str());
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Rgba> plain = Picture();

    HeldBuilds held;
    Show(boxesWorld("TreeGroup", "parameter \"async\"").c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnTreeGroup*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    // This shared pointer keeps the job alive once the group has dropped it.
    std::shared_ptr<GOctTreeBuilder> job = group->currentBuilder();
    ASSERT_NE(nullptr, job);
    // The worker is held: frames keep coming and draw no tree yet.
    for (int i = 0; i < 3; i++) {
        Frame();
        EXPECT_EQ(SnTreeGroup::RUNNING, group->buildState());
        EXPECT_TRUE(group->buildTree.getValue());
        EXPECT_EQ(nullptr, group->tree.getValue());
    }
    held.gate.set();
    // Waiting first makes sure the next frame finds a finished job; straight after set() the
    // worker could still be running. The tree appears only with that frame.
    job->done.wait();
    Frame();
    EXPECT_EQ(SnTreeGroup::BUILT, group->buildState());
    EXPECT_FALSE(group->buildTree.getValue());
    EXPECT_NE(nullptr, group->tree.getValue());
    EXPECT_EQ(nullptr, group->currentBuilder());
    Frame();
    EXPECT_EQ(plain, Picture());
}

TEST_F(TreeGroupBuilderTest, AGroupDestroyedMidBuildLeavesTheWorkerToFinish)
{
    // Declared outside the block so that it outlives both the gate and the group.
    std::shared_ptr<GOctTreeBuilder> job;
    {
        HeldBuilds held;
        Show(boxesWorld("TreeGroup", "parameter [\"async\" \"clearChildren\"]").c_str());
        ASSERT_FALSE(HasFatalFailure());
        auto* group = dynamic_cast<SnTreeGroup*>(player->getWorld()->getNode(GName("G")));
        ASSERT_NE(nullptr, group);
        job = group->currentBuilder();
        ASSERT_NE(nullptr, job);
        // Another world replaces this one while the worker is held.
        Show("#VRML V2.0 utf8\nGroup {}\n");
        ASSERT_FALSE(HasFatalFailure());
    }
    // Leaving the block opened the gate through held's destructor. Inside it, this wait would
    // never return.
    job->done.wait();
    // Nodes in the result show that the worker partitioned the scene although its world had been
    // replaced.
    EXPECT_FALSE(job->result.nodes.empty());
}

TEST_F(TreeGroupBuilderTest, SynchronousBuildClearsChildrenWhenAsked)
{
    Show(boxesWorld("TreeGroup", "parameter \"clearChildren\"").c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnTreeGroup*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    // Without "async" the tree is in place when Show returns, so nothing waits here. The children
    // list is empty while the tree remains.
    EXPECT_EQ(0, group->children.getNum());
    EXPECT_NE(nullptr, group->tree.getValue());
    EXPECT_FALSE(group->buildTree.getValue());
}
