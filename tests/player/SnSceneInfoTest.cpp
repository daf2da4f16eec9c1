// The scene information registry and the walks that fill it: what a small world files, the
// scheduled passes per tick, entries only the registry holds, Inline unloading, script
// housekeeping, reference loops, and the bounding-box measures.

#include "player/SnSceneInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TickNode.h"
#include "base/Ref.h"
#include "media/SnMovieTexture.h"
#include "media/SnSoundNode.h"
#include "nodes/grouping/SnGroup.h"
#include "player/GSnBBoxTraversal.h"
#include "player/GSnSceneInfoTraversal.h"
#include "player/SnInline.h"
#include "resources/GFileFormat.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "script/SnScript.h"
#include "support/NodeRef.h"
#include "support/WorldText.h"

namespace {

// The DEF names of the nodes of a list, in order ("-" for an unnamed one).
std::string Names(const SnMFNode& list)
{
    std::string names;
    for (int i = 0; i < list.getNum(); i++) {
        const SnNode* node = list.get1(i);
        const char* name = node ? node->getName().getString() : nullptr;
        names += (names.empty() ? "" : " ") + std::string(name && *name ? name : "-");
    }
    return names;
}

void Fill(SnScene* scene, SnSceneInfo& info)
{
    GSnSceneInfoTraversal walk;
    walk.InitializeAttributes();
    scene->Traverse(walk);
    info = walk.sceneInfo;
}

}  // namespace

TEST(GSnSceneInfoTraversal, FilesTheLightsSensorsViewpointsScriptsAndInlinesOfASmallWorld)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF L1 PointLight {}
Group { children [
  DEF L2 DirectionalLight {}
  DEF T1 TimeSensor {}
  DEF V1 Viewpoint {}
  Viewpoint {}
  DEF V3 Viewpoint { description "third" }
  DEF Touch TouchSensor {}
] }
Shape { appearance Appearance { material DEF L3 Material {} } geometry Box {} }
DEF S Script { field SFNode held DEF T2 TimeSensor {} }
Switch { whichChoice -1 choice DEF T3 TimeSensor {} }
DEF I Inline { url "nowhere.wrl" }
DEF F1 Fog {}
DEF F2 Fog {}
DEF Again Group { children [ USE T1 USE V1 ] }
)")) << world.reporter.all();

    SnSceneInfo info;
    Fill(world.scene, info);
    EXPECT_EQ(Names(info.lights), "L1 L2");
    ASSERT_EQ(info.lightPaths.size(), 2u);
    const SnPath& path = info.lightPaths[1];
    ASSERT_GE(path.getLength(), 2);
    EXPECT_EQ(path[path.getLength() - 1]->node.get(), world.def("L2"));
    EXPECT_EQ(info.firstLight, world.def("L1"));

    // Hidden choices and Script fields are registered too; a shared node once.
    EXPECT_EQ(Names(info.timeSensors), "T1 T2 T3");
    // The unnamed viewpoint without a description after the first is not offered.
    EXPECT_EQ(Names(info.viewpoints), "V1 V3");
    EXPECT_EQ(info.viewpointPaths.size(), 2u);
    EXPECT_EQ(info.viewpointMatrices.size(), 2u);
    EXPECT_EQ(info.firstViewpoint, world.def("V1"));
    EXPECT_EQ(Names(info.scripts), "S");
    EXPECT_EQ(Names(info.inlines), "I");
    EXPECT_EQ(info.fog.getValue(), world.def("F1"));
    // A TouchSensor is a sensor of no listed kind.
    EXPECT_EQ(info.menuSensors.getNum() + info.mouseSensors.getNum(), 0);
    EXPECT_GT(info.nodeCount, 15);
    EXPECT_TRUE(world.def("T2")->getFlags() & 0x2);
}

// Nodes a Script holds in its fields are values: their time steps are registered, but their
// lights and viewpoints are not listed and their geometry draws no warning (a loose geometry at
// the top level, which holds any node, does).
TEST(GSnSceneInfoTraversal, NodesInScriptFieldsAreValuesNotPartsOfTheScene)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF V1 Viewpoint {}
DEF S Script {
  field SFNode v DEF V2 Viewpoint { description "held" }
  field SFNode l DEF L PointLight {}
  field SFNode g Box {}
  field SFNode t DEF T TimeSensor {}
}
DEF Loose Sphere {}
)")) << world.reporter.all();
    worldtext::CollectingReporter reporter;
    GReporter* saved = GReporter::current;
    GReporter::current = &reporter;
    SnSceneInfo info;
    Fill(world.scene, info);
    GReporter::current = saved;
    EXPECT_EQ(Names(info.viewpoints), "V1");
    EXPECT_EQ(Names(info.lights), "");
    EXPECT_EQ(Names(info.timeSensors), "T");
    EXPECT_EQ(Names(info.scripts), "S");
    ASSERT_EQ(reporter.warnings.size(), 1u) << reporter.all();
    EXPECT_NE(reporter.warnings[0].find("Loose"), std::string::npos);
}

TEST(SnSceneInfo, ScheduledPassesStopAfterSixInOneTick)
{
    // Each node schedules the next when it is ticked.
    SnSceneInfo info;
    std::vector<Ref<TickNode>> chain;
    for (int i = 0; i < 10; i++)
        chain.push_back(MakeNode<TickNode>());
    for (int i = 0; i + 1 < 10; i++) {
        TickNode* next = chain[i + 1].get();
        chain[i]->onTick = [&info, next] { info.Schedule(next); };
    }
    info.RegisterTimeSensor(chain[0].get());
    EXPECT_TRUE(info.TriggerTimeSensors(1.0));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(chain[i]->ticks, i <= SnSceneInfo::maxScheduledPasses ? 1 : 0) << i;
    ASSERT_EQ(info.scheduledNodes.getNum(), 1);
    EXPECT_EQ(info.scheduledNodes.get1(0), chain[7].get());
}

TEST(SnSceneInfo, EntriesOnlyTheRegistryHoldsAreSkippedAndARebuildDuringAPassIsSafe)
{
    const int destroyedBefore = TickNode::destroyed;
    SnSceneInfo info;
    auto kept = MakeNode<TickNode>();
    info.RegisterTimeSensor(kept.get());
    info.RegisterTimeSensor(MakeNode<TickNode>().get());
    info.RegisterTimeDependent(MakeNode<TickNode>().get());
    info.TriggerTimeSensors(1.0);
    info.TriggerMedia(1.0);
    EXPECT_EQ(kept->ticks, 1);
    EXPECT_EQ(info.timeSensors.getNum(), 1);
    EXPECT_EQ(info.timeDependentNodes.getNum(), 0);
    EXPECT_EQ(TickNode::destroyed, destroyedBefore + 2);

    // The first sensor's events rebuild the registry: the pass stops at the emptied list, and a
    // sensor that only the old contents held is never ticked after it went.
    auto second = MakeNode<TickNode>();
    info.RegisterTimeSensor(second.get());
    second = nullptr;
    kept->onTick = [&info] { info.Flush(false); };
    info.TriggerTimeSensors(2.0);
    EXPECT_EQ(kept->ticks, 2);
    EXPECT_EQ(info.timeSensors.getNum(), 0);
    EXPECT_EQ(TickNode::destroyed, destroyedBefore + 3);
}

TEST(SnSceneInfo, UnloadSomeInlinesUnloadsTheLongestUnused)
{
    const struct {
        int candidates, minimum, permille;
        int unloaded;
    } cases[] = {{4, 3, 500, 2}, {2, 3, 500, 0}, {5, 0, -3000, 3}, {2, 0, -3000, 2}};
    for (const auto& c : cases) {
        SnSceneInfo info;
        std::vector<Ref<SnInline>> inlines;
        for (int i = 0; i < c.candidates; i++) {
            auto node = MakeNode<SnInline>();
            node->fileRef.state = kFileProcessed;
            node->lastUsedTime = 10.0 - i;  // the last is the longest unused
            info.RegisterInline(node.get());
            inlines.push_back(node);
        }
        // In use now: never a candidate.
        auto recent = MakeNode<SnInline>();
        recent->fileRef.state = kFileProcessed;
        recent->lastUsedTime = 50;
        info.RegisterInline(recent.get());

        EXPECT_EQ(info.UnloadSomeInlines(20.0, c.minimum, c.permille), c.unloaded)
            << c.candidates << " " << c.permille;
        EXPECT_TRUE(recent->IsLoaded());
        for (int i = 0; i < c.candidates; i++)
            EXPECT_EQ(inlines[i]->IsLoaded(), i < c.candidates - c.unloaded)
                << c.candidates << " " << c.permille << " #" << i;
    }
}

TEST(SnSceneInfo, ScriptHousekeepingWindowsAndShutdowns)
{
    const struct {
        int scripts, least, most;
    } windows[] = {{0, 9, 10}, {30, 9, 10}, {65, 9, 10}, {100, 15, 16}, {600, 90, 109}};
    for (const auto& w : windows)
        for (int r : {0, 1, 7, 12345}) {
            const int size = SnSceneInfo::ShutdownWindow(w.scripts, r);
            EXPECT_GE(size, w.least) << w.scripts;
            EXPECT_LE(size, w.most) << w.scripts;
        }

    static std::vector<SnNode*> shutDown;
    const SnSceneInfo::ScriptCalls saved = SnSceneInfo::scriptCalls;
    SnSceneInfo::scriptCalls.state = [](SnNode*) { return int(SnSceneInfo::scriptInitialized); };
    SnSceneInfo::scriptCalls.shutdown = [](SnNode* s) { shutDown.push_back(s); };
    {
        SnSceneInfo info;
        auto inScene = MakeNode<SnScript>();
        SnNode* gone = new SnScript;
        info.RegisterScript(inScene.get());
        info.RegisterScript(gone);
        info.ScriptsCheckShutdown(0, -1);
        ASSERT_EQ(shutDown.size(), 1u);
        EXPECT_EQ(shutDown[0], gone);
        EXPECT_EQ(Names(info.scripts), "-");
        EXPECT_EQ(info.scripts.get1(0), inScene.get());
        // Queued for shutdown while the world still holds it: called once.
        info.scriptsToShutdown.append(inScene.get());
        EXPECT_EQ(info.ScriptsCallShutdown(), 1);
        EXPECT_EQ(shutDown.size(), 2u);
        EXPECT_EQ(info.ScriptsCallShutdown(), 0);
    }
    SnSceneInfo::scriptCalls = saved;
}

// After a frame the sounds that no render pass drew fall silent; entries only the registry
// holds are dropped. Without a sound device no emitter plays, so pausing changes no state.
TEST(SnSceneInfo, SoundsNoPassDrewFallSilentAndPauseReachesTheMedia)
{
    SnSceneInfo info;
    EXPECT_FALSE(info.MuteUnrenderedSounds(0));
    auto drawn = MakeNode<SnSound>();
    auto hidden = MakeNode<SnSound>();
    info.RegisterSoundNode(drawn.get());
    info.RegisterSoundNode(hidden.get());
    info.RegisterSoundNode(new SnSound2);
    drawn->MarkRendered(5);
    hidden->MarkRendered(4);
    EXPECT_TRUE(info.MuteUnrenderedSounds(5));
    EXPECT_TRUE(drawn->RenderedSince(5));
    EXPECT_FALSE(hidden->RenderedSince(0)) << "muted: no longer counted as drawn";
    EXPECT_EQ(info.soundNodes.getNum(), 2);
    EXPECT_TRUE(info.MuteUnrenderedSounds(6));
    EXPECT_FALSE(drawn->RenderedSince(0));

    auto movie = MakeNode<SnMovieTexture>();
    info.RegisterMovieTexture(movie.get());
    for (bool on : {true, false}) {
        SnSFBool pause(on);
        EXPECT_EQ(0, info.PauseMedia(pause));
    }
    EXPECT_EQ(drawn->getEmitterState(), SnSoundNode::emitterNone);
    EXPECT_EQ(info.movieTextures.getNum(), 1);
}

TEST(SnSceneInfo, CheckNodesWithLoopsBreaksOnlyLoopsNothingElseHolds)
{
    const int destroyedBefore = TickNode::destroyed;
    SnMFNode loops;
    {
        // a -> b -> a, with a TickNode below b to see the pair go.
        auto a = MakeNode<SnGroup>();
        auto b = MakeNode<SnGroup>();
        a->children.append(b.get());
        b->children.append(a.get());
        b->children.append(MakeNode<TickNode>().get());
        loops.append(a.get());
    }
    // c -> d -> c, but c is also held from outside.
    auto c = MakeNode<SnGroup>();
    {
        auto d = MakeNode<SnGroup>();
        c->children.append(d.get());
        d->children.append(c.get());
    }
    loops.append(c.get());

    SnSceneInfo::CheckNodesWithLoops(loops);
    EXPECT_EQ(TickNode::destroyed, destroyedBefore + 1);
    ASSERT_EQ(loops.getNum(), 1);
    EXPECT_EQ(loops.get1(0), c.get());
    EXPECT_EQ(c->children.getNum(), 1);
    c->children.get1(0)->flushNodeFields();  // the test's own loop ends here
}

TEST(GFindNodeLoopsTraversal, FindsANodeInsideItsOwnSubtreeAndStops)
{
    auto root = MakeNode<SnGroup>();
    auto a = MakeNode<SnGroup>();
    auto b = MakeNode<SnGroup>();
    root->children.append(a.get());
    a->children.append(b.get());
    b->children.append(a.get());
    b->children.append(a.get());  // twice: listed once

    SnMFNode loops;
    GFindNodeLoopsTraversal t;
    t.loops = &loops;
    t.InitializeAttributes();
    root->Traverse(t);
    EXPECT_EQ(t.nodeDepth, 0);
    ASSERT_EQ(loops.getNum(), 1);
    EXPECT_EQ(loops.get1(0), a.get());
    EXPECT_TRUE(a->getFlags() & SnNode::onReferenceLoop);
    EXPECT_FALSE(b->getFlags() & SnNode::onReferenceLoop);
    b->children.deleteAll();
}

// The loop walk enters every node-valued field, a prototype instance's and a shape's too: a
// Script held in one of them that holds the node back closes a loop.
TEST(GFindNodeLoopsTraversal, FindsLoopsThroughPrototypeAndShapeFields)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
PROTO Holder [ exposedField SFNode held NULL ] { Group { } }
DEF H Holder { held DEF S Script { field SFNode back NULL } }
DEF SH Shape { }
DEF T Script { field SFNode back NULL }
)")) << world.reporter.all();
    auto* appearance = static_cast<SnSFNode*>(world.def("SH")->getField("appearance"));
    ASSERT_NE(nullptr, appearance);
    appearance->set(world.def("T"), false);
    for (const char* loop : {"H", "SH"}) {
        SnNode* owner = world.def(loop);
        SnNode* script = world.def(loop == std::string("H") ? "S" : "T");
        ASSERT_NE(nullptr, owner);
        ASSERT_NE(nullptr, script);
        auto* back = static_cast<SnSFNode*>(script->getField("back"));
        ASSERT_NE(nullptr, back);
        back->set(owner, false);

        SnMFNode loops;
        GFindNodeLoopsTraversal t;
        t.loops = &loops;
        t.InitializeAttributes();
        owner->Traverse(t);
        EXPECT_EQ(Names(loops), loop);
        EXPECT_TRUE(owner->getFlags() & SnNode::onReferenceLoop) << loop;
        back->set(nullptr, false);
    }
    appearance->set(nullptr, false);
}

TEST(GSnBBoxTraversal, FullAndCachedMeasuresOfSwitchesDeclaredBoxesAndTransforms)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF Off Switch { whichChoice -1 choice Shape { geometry Box {} } }
DEF Declared Switch { whichChoice 0 choice Group {
  bboxCenter 0 0 0 bboxSize 2 2 2
  children Shape { geometry Box { size 6 6 6 } } } }
DEF Moved Transform { translation 5 0 0 scale 2 1 1 children Shape { geometry Box {} } }
)")) << world.reporter.all();
    const struct {
        const char* node;
        bool cached;
        bool found;
        float minX, maxX;
    } cases[] = {
        {"Off", false, true, -1, 1},      {"Off", true, false, 0, 0},
        {"Declared", false, true, -3, 3}, {"Declared", true, true, -1, 1},
        {"Moved", false, true, 3, 7},     {"Moved", true, true, 3, 7},
    };
    for (const auto& c : cases) {
        BBox3<float> box;
        SnNode* node = world.def(c.node);
        const bool found = c.cached ? GSnBBoxTraversal::MeasureCached(node, box)
                                    : GSnBBoxTraversal::Measure(node, box);
        ASSERT_EQ(found, c.found) << c.node << " cached " << c.cached;
        if (found) {
            EXPECT_FLOAT_EQ(box.min.x, c.minX) << c.node << " cached " << c.cached;
            EXPECT_FLOAT_EQ(box.max.x, c.maxX) << c.node << " cached " << c.cached;
        }
    }
    SnMFNode empty;
    BBox3<float> box;
    EXPECT_FALSE(GSnBBoxTraversal::Measure(empty, box));
}
