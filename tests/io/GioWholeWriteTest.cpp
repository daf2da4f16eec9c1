// The scene writer writes every node of a world, however many times it is used: a write enters
// each node once and names it where it is met again, so no walk limit cuts it short.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/AStream.h"
#include "base/Ref.h"
#include "io/GioTraversal.h"
#include "player/SnScene.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFNode.h"
#include "tools/ProbeReporter.h"
#include "tools/ProbeWorld.h"

namespace {

class GioWholeWrite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SnDB::createFactories(); }
    static void TearDownTestSuite() { SnDB::deleteFactories(); }

    Ref<SnScene> Read(const std::string& path)
    {
        Ref<SnScene> scene(new SnScene);
        ProbeReporter reporter;
        GString message;
        if (!ProbeReadWorld(path.c_str(), reporter, scene.get(), message)) {
            ADD_FAILURE() << path << ": " << message.getString();
            return nullptr;
        }
        return scene;
    }
};

// A clock that runs ten seconds at every reading: a walk past its limit stops at its next look.
double racingClock()
{
    static double now = 0;
    return now += 10;
}

}  // namespace

// A group of one WorldInfo and 60,000 uses of it, then a DEF LAST after the group; written by a
// writer handed a walk's visit limit (scaled down from the 16 million of the player's walks) and
// a racing clock: every use and LAST read back, in each encoding, and the writer's visits are the
// file's, once in its dry run for declarations and once written.
TEST_F(GioWholeWrite, EveryUseOfAWorldOfManyUsesIsWrittenAndReadsBack)
{
    constexpr int kUses = 60000;
    const std::string base = testing::TempDir() + "orvane-whole-write-" + std::to_string(getpid());
    {
        std::ofstream world(base + ".wrl");
        world << "#VRML V2.0 utf8\nGroup { children [ DEF A WorldInfo { }\n";
        for (int i = 0; i < kUses; i++)
            world << "USE A\n";
        world << "] }\nDEF LAST Transform { }\n";
    }
    const Ref<SnScene> scene = Read(base + ".wrl");
    ASSERT_TRUE(scene);
    const struct {
        GFileFormat format;
        const char* extension;
    } encodings[] = {
        {kFormatVrml, ".out.wrl"}, {kFormatX3DClassic, ".out.x3dv"}, {kFormatX3D, ".out.x3d"}};
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.extension);
        const std::string out = base + e.extension;
        int64_t visits = 0;
        {
            GioTraversal writer(out.c_str(), "w");
            ASSERT_TRUE(writer.isWriting());
            writer.SetFormat(e.format);
            writer.nodeVisitLimit = 1000;
            writer.clock = racingClock;
            writer.WriteScene(scene.get(), nullptr);
            EXPECT_EQ(writer.getStream()->Close(), 0);
            EXPECT_FALSE(writer.nodeVisitsStopped);
            visits = writer.nodeVisits;
        }
        EXPECT_LE(visits, 2 * (kUses + 3) + 2);
        const Ref<SnScene> back = Read(out);
        ASSERT_TRUE(back);
        const SnMFNode& roots = back->getChildren();
        ASSERT_EQ(roots.getNum(), 2);
        auto* children = dynamic_cast<SnMFNode*>(roots.get1(0)->getField("children"));
        ASSERT_NE(children, nullptr);
        ASSERT_EQ(children->getNum(), kUses + 1);
        int same = 0;
        for (int i = 0; i < children->getNum(); i++)
            same += children->get1(i) == children->get1(0);
        EXPECT_EQ(same, kUses + 1);
        EXPECT_STREQ(children->get1(0)->GetType(), "WorldInfo");
        EXPECT_STREQ(roots.get1(1)->getName().getString(), "LAST");
        std::remove(out.c_str());
    }
    std::remove((base + ".wrl").c_str());
}
