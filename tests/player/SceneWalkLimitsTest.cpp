// The limits of one walk over a world drawn by the player: a world without loops is walked to its
// end however many visits it takes in proportion to its size; a world whose shared nodes (DEF/USE)
// would take its walks past the bound its count gives is said once, has those nodes left out and
// still runs what they hold and what follows them; a node made to hold itself is drawn once with
// one message, and a Script that holds a group around it is no loop.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/GString.h"
#include "io/GioTraversal.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "player/GWalkCountTraversal.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"
#include "view/SnWorldInfo.h"

namespace {

const char* const kRedWall = "Shape { appearance Appearance { material Material { emissiveColor "
                             "1 0 0 } } geometry Box { size 100 100 0.1 } }\n";

// A board after the world's part under test, under a moved, turned and scaled parent with a bare
// Shape after it, turned from red to blue in one second by a TimeSensor after everything.
std::string BoardAfter(const std::string& part)
{
    return "Transform { translation 1 -1 -2 rotation 0 0 1 0.2 scale 2 2 2 children [\n" + part +
        "Shape { appearance Appearance { material DEF BoardColour Material { diffuseColor 0 0 0 "
        "emissiveColor 1 0 0 } } geometry Box { size 20 20 0.1 } }\n"
        "Transform { translation 3 3 1 children Shape { geometry Box { } } }\n"
        "] }\n"
        "DEF Clock TimeSensor { cycleInterval 1 loop TRUE }\n"
        "DEF Fade ColorInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 0 1 ] }\n"
        "ROUTE Clock.fraction_changed TO Fade.set_fraction\n"
        "ROUTE Fade.value_changed TO BoardColour.set_emissiveColor\n";
}

// A plain walk over the player's world, counting its visits.
class CountingWalk : public GTraversal {
public:
    int Do(GNode* node) override
    {
        ++visits;
        return GTraversal::Do(node);
    }
    int64_t visits = 0;
};

}  // namespace

class SceneWalkLimits : public ManualClockPlayerTest {
protected:
    // The wall, lit red (black where nothing is drawn).
    bool RedInTheMiddle()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[0] > 200 && p[0] - p[1] > 30 && p[0] - p[2] > 30;
    }
    bool BlueInTheMiddle()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[2] > 200 && p[2] - p[0] > 30 && p[2] - p[1] > 30;
    }
    // Runs the clock for the given seconds in 1/60 s ticks, then draws a frame.
    void Run(double seconds)
    {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            clock.now += 1.0 / 60;
            player->OnIdle();
        }
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    // The board after the part is drawn red, and later blue, as its clock runs.
    void ExpectTheBoardDrawnAndRunning()
    {
        Run(0.05);
        EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
        Run(0.9);
        EXPECT_TRUE(BlueInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    }
    // The board after the part, shown under the walk bound (an Inline read by the walk that
    // meets it, the board's cycle starting on a whole second, the log holding this world's
    // messages alone), is drawn and runs.
    void ShowTheBoardWithin(const std::string& part, int64_t bound, int frames = 1)
    {
        log.warnings.clear();
        player->world.walkVisitBound = bound;
        player->loads.backgroundLoading = false;
        clock.now = std::ceil(clock.now) + 1;
        Show(("#VRML V2.0 utf8\n" + BoardAfter(part)).c_str(), frames);
        ASSERT_FALSE(HasFatalFailure());
        ExpectTheBoardDrawnAndRunning();
    }
    // The walk bound said once, no walk stopped on its way, and a walk of the world within the
    // bound: its visits.
    int64_t ExpectOneCutAndAWalkWithin(int64_t bound)
    {
        EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        CountingWalk walk;
        player->Traverse(walk);
        EXPECT_LE(walk.visits, bound + 100);
        return walk.visits;
    }
    MessageLog log;
};

TEST_F(SceneWalkLimits, AWorldWithoutLoopsIsDrawnToItsLastShapePastAMillionVisits)
{
    // 110,000 uses of a group of ten nodes, then the wall: 1.1 million visits in one walk, ten
    // for each reference the world holds.
    std::string world = "#VRML V2.0 utf8\nDEF S Group { children [";
    for (int i = 0; i < 9; i++)
        world += " WorldInfo { }";
    world += " ] }\nGroup { children [\n";
    for (int i = 0; i < 110000; i++)
        world += "USE S\n";
    world += kRedWall;
    world += "] }\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
}

// Worlds built of shared nodes three and two levels deep: 20,000 seats, and 3,000 trees of one
// model of 100 branches, each a few million visits.
TEST_F(SceneWalkLimits, SharedWorldsAreDrawnWholeWithTheClockAfterThemRunning)
{
    std::string stadium = "Transform { translation 0 0 -50 children [\n"
                          "Switch { whichChoice -1 choice [\n"
                          "DEF Leg Shape { appearance DEF Look Appearance { material Material { "
                          "diffuseColor 0 0 1 } } }\n"
                          "DEF Seat Transform { children [ Shape { appearance USE Look geometry "
                          "Box { size 0.5 0.1 0.5 } }\n";
    for (int i = 0; i < 6; i++)
        stadium += "Transform { translation " + std::to_string(i % 2) + " 0 " +
            std::to_string(i / 2) + " children USE Leg }\n";
    stadium += "] }\nDEF Row Group { children [\n";
    for (int i = 0; i < 50; i++)
        stadium += "Transform { translation " + std::to_string(i) + " 0 0 children USE Seat }\n";
    stadium += "] }\nDEF Section Group { children [\n";
    for (int i = 0; i < 20; i++)
        stadium += "Transform { translation 0 " + std::to_string(i) + " " + std::to_string(i) +
            " children USE Row }\n";
    stadium += "] } ] }\n";
    for (int i = 0; i < 20; i++)
        stadium += "Transform { translation " + std::to_string(i % 10 * 55 - 275) + " " +
            std::to_string(i / 10 * 25 - 60) + " 0 children USE Section }\n";
    stadium += "] }\n";

    std::string forest = "Transform { translation 0 0 -50 children [\n"
                         "Switch { whichChoice -1 choice [ DEF Tree Group { children [\n";
    for (int i = 0; i < 100; i++)
        forest += "Transform { translation 0 " + std::to_string(i) +
            " 0 children Group { children Shape { appearance Appearance { material Material { "
            "} textureTransform TextureTransform { } } } } }\n";
    forest += "] } ] }\n";
    for (int i = 0; i < 3000; i++)
        forest += "Transform { translation " + std::to_string(i % 100 * 2 - 100) + " 0 " +
            std::to_string(-i / 100 * 2) + " children USE Tree }\n";
    forest += "] }\n";

    const struct {
        const char* name;
        std::string part;
        int64_t visits;  // at least
    } cases[] = {{"stadium", stadium, 600000}, {"forest", forest, 1800000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        clock.now = std::ceil(clock.now) + 1;  // the board's cycle starts on a whole second
        Show(("#VRML V2.0 utf8\n" + BoardAfter(c.part)).c_str());
        ASSERT_FALSE(HasFatalFailure());
        ExpectTheBoardDrawnAndRunning();
        EXPECT_GE(player->world.walkVisits, c.visits);
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();
    }
}

TEST_F(SceneWalkLimits, SixtyLevelsOfSharedNodesAreLeftOutWithOneMessageWhateverElseIsHeld)
{
    // A million references held elsewhere in the process change nothing.
    SnMFNode elsewhere;
    const Ref<SnNode> held = new SnWorldInfo;
    for (int i = 0; i < 1000000; i++)
        elsewhere.append(held);
    // Sixty groups each holding the one before twice: 2^60 ways down. A TimeSensor inside the
    // fortieth, the board after them.
    std::string levels = "DEF A0 Group { children WorldInfo { } }\n";
    for (int i = 1; i <= 60; i++)
        levels += "DEF A" + std::to_string(i) + " Group { children [ USE A" +
            std::to_string(i - 1) + " USE A" + std::to_string(i - 1) +
            (i == 40 ? " DEF Deep TimeSensor { loop TRUE }" : "") + " ] }\n";
    constexpr int64_t kBound = 100000;
    player->world.walkVisitBound = kBound;
    Show(("#VRML V2.0 utf8\n" + BoardAfter(levels)).c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheBoardDrawnAndRunning();

    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    EXPECT_EQ(log.count("2305843009213693951 or more node visits, more than 100000"), 1)
        << log.all();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
    // Work, not time: a whole walk stays within the bound (and a visit for each node held once).
    CountingWalk walk;
    player->Traverse(walk);
    EXPECT_LE(walk.visits, kBound + 100);
    EXPECT_GT(walk.visits, kBound / 2 / GWalkCountTraversal::kGroupWeight);  // groups, weighed
    // The sensor inside the part left out is filed, and runs.
    SnNode* deep = player->getWorld()->getNode(GName("Deep"));
    ASSERT_NE(nullptr, deep);
    ASSERT_NE(nullptr, player->sceneInfo);
    EXPECT_GE(player->sceneInfo->timeSensors.find(deep), 0);
    auto* fraction = dynamic_cast<SnSFFloat*>(deep->getEventOut("fraction_changed"));
    ASSERT_NE(nullptr, fraction);
    const float before = fraction->getValue();
    Run(0.25);
    EXPECT_NE(before, fraction->getValue());

    // Counted once per change of the structure, and said once.
    const int counts = player->world.walkCounts;
    Run(0.1);
    Run(0.1);
    EXPECT_EQ(player->world.walkCounts, counts);
    auto* a3 = dynamic_cast<SnGroupingNode*>(player->getWorld()->getNode(GName("A3")));
    ASSERT_NE(nullptr, a3);
    a3->children.append(new SnWorldInfo);
    Run(0.1);
    EXPECT_EQ(player->world.walkCounts, counts + 1);
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
}

TEST_F(SceneWalkLimits, AGroupMadeToHoldItselfIsDrawnOnceWithOneMessage)
{
    std::string world = "#VRML V2.0 utf8\nDEF G Group { children ";
    world += kRedWall;
    world += "}\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnGroupingNode*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    // Past every refusal, as a fault elsewhere might do it.
    group->children.append(group);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk met Group G inside itself (a loop of nodes)"), 1) << log.all();
    EXPECT_EQ(log.count("Scene walk stopped"), 0) << log.all();
    group->children.deleteAll();
}

TEST_F(SceneWalkLimits, AScriptHoldingTheGroupAroundItIsNoLoop)
{
    std::string world = "#VRML V2.0 utf8\nDEF G Group { children [ ";
    world += kRedWall;
    world += "DEF S Script { field SFNode g USE G url \"javascript: function initialize() { }\" } "
             "] }\n";
    Show(world.c_str(), 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
    // The writer, inside G when it reaches the Script, still writes the Script's hold on it.
    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(player->getWorld(), kFormatVrml, nullptr, text));
    EXPECT_NE(std::string(text.getString()).find("field SFNode g USE G"), std::string::npos)
        << text.getString();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
}

namespace {

// Sixty groups each holding the one before twice (2^60 ways down), A0 holding leaf.
std::string FanOut(const std::string& leaf, int levels = 60)
{
    std::string text = "DEF A0 Group { children [ " + leaf + " ] }\n";
    for (int i = 1; i <= levels; i++)
        text += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + " ] }\n";
    return text;
}

}  // namespace

// Three copies of one shared part past the bound: the walk cut leaves out the use that does not
// fit, not the part at every use.
TEST_F(SceneWalkLimits, CopiesOfASharedPartThatFitAreDrawnAndTheRestLeftOut)
{
    // B: a red box and 10 uses of a group of 70 uses of a group of 10 WorldInfo, some 12,000
    // weighed visits; defined in a hidden choice, used by three Transforms side by side, with a
    // bare Shape after them.
    std::string world = "#VRML V2.0 utf8\nTransform { translation 1 -1 -2 rotation 0 0 1 0.2 "
                        "scale 2 2 2 children [\nSwitch { whichChoice -1 choice [ DEF W Group { "
                        "children [";
    for (int i = 0; i < 10; i++)
        world += " WorldInfo { }";
    world += " ] } DEF G Group { children [";
    for (int i = 0; i < 70; i++)
        world += " USE W";
    world += " ] } DEF B Group { children [ Shape { appearance Appearance { material Material { "
             "diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { size 3 3 3 } }";
    for (int i = 0; i < 10; i++)
        world += " USE G";
    world += " ] } ] }\n";
    for (int i = 0; i < 3; i++)
        world +=
            "Transform { translation " + std::to_string(4 * i - 4) + " 0 -20 children USE B }\n";
    world += "Transform { translation 8 8 -20 children Shape { geometry Box { } } }\n] }\n";
    auto redPixels = [this] {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> px(size_t(kSize) * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int red = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            red += px[i] > 200 && px[i + 1] < 60 && px[i + 2] < 60;
        return red;
    };
    // All three drawn under a bound they fit, two of them under one that holds two.
    int drawn[2][2] = {};
    for (int bounded = 0; bounded < 2; bounded++) {
        SCOPED_TRACE(bounded);
        log.warnings.clear();
        player->world.walkVisitBound = bounded ? 30000 : 100000;
        player->world.walkAmplification = 0;  // the bound alone
        Show(world.c_str());
        ASSERT_FALSE(HasFatalFailure());
        drawn[bounded][0] = redPixels();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));  // culled from here on
        drawn[bounded][1] = redPixels();
        EXPECT_GT(player->world.walkVisits, 30000);
        EXPECT_EQ(log.count("The scene's walks would make "), bounded) << log.all();
        EXPECT_EQ(log.count("the walks leave out 1 of their uses"), bounded) << log.all();
    }
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        EXPECT_GT(drawn[0][frame], 150);
        EXPECT_GT(drawn[1][frame], drawn[0][frame] * 55 / 100);
        EXPECT_LT(drawn[1][frame], drawn[0][frame] * 78 / 100);
    }
}

// Nodes only a Script's fields hold are no part of any walk that draws.
TEST_F(SceneWalkLimits, AScriptHoldingAPartAddsNothingToTheCount)
{
    // A green wall before the board and a fan-out of 2^14 ways down (each level also held by
    // the part itself), some 100,000 visits.
    const std::string part =
        "DEF PART Group { children [ Transform { translation 0 0 1 children Shape { appearance "
        "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box "
        "{ "
        "size 100 100 "
        "0.1 } } }\n" +
        FanOut("WorldInfo { }", 14) + "] }\n";
    // The part's count, and a bound it fits with half that again to spare.
    Show(("#VRML V2.0 utf8\n" + BoardAfter(part)).c_str());
    ASSERT_FALSE(HasFatalFailure());
    const int64_t alone = player->world.walkVisits;
    EXPECT_GT(alone, 100000);
    int64_t visits[2] = {};
    for (int script = 0; script < 2; script++) {
        SCOPED_TRACE(script);
        log.warnings.clear();
        player->world.walkVisitBound = alone * 3 / 2;  // the Script doubling it would pass it
        Show(("#VRML V2.0 utf8\n" +
              BoardAfter(part + (script ? "Script { field SFNode part USE PART }\n" : "")))
                 .c_str());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        EXPECT_TRUE(p[1] > 200 && p[0] < 60 && p[2] < 60) << Text(p);
        EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();
        visits[script] = player->world.walkVisits;
    }
    EXPECT_EQ(visits[0], alone);
    EXPECT_EQ(visits[1], visits[0] + 1);  // the Script's own visit
}

// An Inline in a part the walks leave out is still loaded, as what is left out is still filed
// and run, without a preload: its Script runs.
TEST_F(SceneWalkLimits, AnInlineInALeftOutPartIsLoadedAndItsScriptRuns)
{
    {
        std::ofstream inner(dir + "/inner.wrl");
        inner << "#VRML V2.0 utf8\nScript { url \"vrmlscript: function initialize() { "
                 "print('inner script ran'); }\" }\n";
    }
    player->world.walkVisitBound = 100000;
    player->loads.backgroundLoading = false;  // read by the walk that loads it
    Show(("#VRML V2.0 utf8\n" + BoardAfter(FanOut("Inline { url \"inner.wrl\" }"))).c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    for (int i = 0; i < 20 && host.printed.empty(); i++)
        Run(0.1);
    ASSERT_EQ(host.printed.size(), 1u) << log.all();
    EXPECT_EQ(host.printed[0], "inner script ran\n");
}

// What a script makes, what a prototype instance expands and what an Inline takes in is counted
// before it is walked, and cut as a world read is: said once, and the walks after stay within
// the bound.
TEST_F(SceneWalkLimits, NodesAScriptMakesOrAPrototypeExpandsAreCountedBeforeTheyAreWalked)
{
    constexpr int64_t kBound = 100000;
    player->world.walkVisitBound = kBound;
    Show(("#VRML V2.0 utf8\n" + BoardAfter("")).c_str());
    ASSERT_FALSE(HasFatalFailure());
    const std::string fan = FanOut(
        "Transform { translation 5 5 0 children Shape { geometry Box { size 0.1 0.1 0.1 } } }");
    for (int call = 0; call < 3; call++) {
        std::unique_ptr<SnMFNode> nodes(
            player->createVrmlFromString(fan.c_str(), player->GetHomeUrl(), "test", false, false));
        ASSERT_NE(nullptr, nodes);
        // What fits, and what is left out once.
        EXPECT_LE(player->requests.preparedVisits, kBound + 100) << call;
    }
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();

    log.warnings.clear();
    clock.now = std::ceil(clock.now) + 1;
    Show(("#VRML V2.0 utf8\nPROTO Fan [ ] { Group { children [\n" + fan + "] } }\n" +
          BoardAfter("Fan { }\n"))
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheBoardDrawnAndRunning();
    ExpectOneCutAndAWalkWithin(kBound);

    // The same for the world an Inline takes in.
    {
        std::ofstream inner(dir + "/fan.wrl");
        inner << "#VRML V2.0 utf8\n" << fan;
    }
    log.warnings.clear();
    clock.now = std::ceil(clock.now) + 1;     // the board's cycle starts on a whole second
    player->loads.backgroundLoading = false;  // taken in by the walk that meets it
    Show(("#VRML V2.0 utf8\n" + BoardAfter("Inline { url \"fan.wrl\" }\n")).c_str());
    ASSERT_FALSE(HasFatalFailure());
    player->LoadAllInlines(true);
    ExpectTheBoardDrawnAndRunning();
    ExpectOneCutAndAWalkWithin(kBound);
}

// Expansions are counted one after another as the walk meets them: hundreds of instances of a few
// nodes before and after one whose expansion fans out are all drawn, and only the fan's shared
// part is left out, said once.
TEST_F(SceneWalkLimits, AFanAmongManySmallInstancesIsCutAloneAndSaidOnce)
{
    constexpr int64_t kBound = 100000;
    player->world.walkVisitBound = kBound;
    const std::string box = "Shape { geometry Box { size 0.1 0.1 0.1 } }";
    const std::string fan = FanOut("Transform { translation 5 5 0 children " + box + " }");
    std::string dots;
    for (int i = 0; i < 300; i++)
        dots += "Dot { at " + std::to_string(40 + i % 7) + " 40 0 }\n";
    Show(("#VRML V2.0 utf8\n"
          "PROTO Dot [ field SFVec3f at 0 0 0 ] { Transform { translation IS at children " +
          box + " } }\nPROTO Fan [ ] { Group { children [\n" + fan + "] } }\n" +
          BoardAfter(dots + "Fan { }\n" + dots))
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheBoardDrawnAndRunning();
    const int64_t walk = ExpectOneCutAndAWalkWithin(kBound);
    EXPECT_GE(walk, 600 * 4) << "every small instance's expansion is walked";
}

// Drawn shapes weigh far more than passed groups: a shared world of many boxes is cut where its
// frame would take long, said once; as many boxes the file holds one by one are drawn, unsaid.
TEST_F(SceneWalkLimits, ManySharedDrawnBoxesAreCutAndAsManyHeldOnceAreNot)
{
    // 20,000 boxes: 200 rows of one row of 100, or 20,000 in the file. Some 80,000 visits, well
    // under the bound, but 20,000 boxes drawn weigh more.
    const std::string box = "Shape { appearance Appearance { material Material { emissiveColor "
                            "1 0 0 } } geometry Box { size 0.2 0.2 0.2 } }";
    std::string shared = "Transform { translation -10 -10 -60 children [ Switch { whichChoice -1 "
                         "choice [ DEF Row Group { children [\n";
    std::string flat = "Transform { translation -10 -10 -60 children [\n";
    for (int i = 0; i < 100; i++)
        shared += "Transform { translation " + std::to_string(i * 0.3) + " 0 0 children " +
            (i ? "USE B" : "DEF B " + box) + " }\n";
    shared += "] } ] }\n";
    for (int j = 0; j < 200; j++) {
        shared +=
            "Transform { translation 0 " + std::to_string(j * 0.1) + " 0 children USE Row }\n";
        for (int i = 0; i < 100; i++)
            flat += "Transform { translation " + std::to_string(i * 0.3) + " " +
                std::to_string(j * 0.1) + " 0 children " + box + " }\n";
    }
    shared += "] }\n";
    flat += "] }\n";
    constexpr int64_t kBound = 1000000;
    for (const bool isShared : {true, false}) {
        SCOPED_TRACE(isShared);
        log.warnings.clear();
        player->world.walkVisitBound = kBound;
        player->world.walkAmplification = 10;  // the file holds a 170th of the shared world's work
        Show(("#VRML V2.0 utf8\n" + BoardAfter(isShared ? shared : flat)).c_str(), 2);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(player->world.walkVisits, 20000 * GWalkCountTraversal::kShapeWeight);
        EXPECT_EQ(log.count("The scene's walks would make "), isShared ? 1 : 0) << log.all();
        CountingWalk walk;
        player->Traverse(walk);
        // A box takes five visits (its Transform, the Shape, its Appearance, Material and Box).
        if (isShared)
            EXPECT_LT(walk.visits, 20000 * 5 * 2 / 3);
        else
            EXPECT_GT(walk.visits, 20000 * 5);
    }
}

// A change of structure is counted again only where it lies, per world, and the count it gives
// is the one a whole count gives, cuts included.
TEST_F(SceneWalkLimits, AChangeOfStructureIsCountedAgainOnlyWhereItLies)
{
    // 100,000 hidden nodes beside a small group and a material.
    std::string world = "#VRML V2.0 utf8\nSwitch { whichChoice -1 choice [\n";
    for (int i = 0; i < 1000; i++) {
        world += "Group { children [";
        for (int k = 0; k < 99; k++)
            world += " WorldInfo { }";
        world += " ] }\n";
    }
    world += "] }\nDEF Small Group { children [ Shape { appearance Appearance { material DEF Look "
             "Material { } } geometry Box { } } ] }\n";
    player->world.walkVisitBound = 50000;
    player->world.walkAmplification = 0;  // the bound alone
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* small = dynamic_cast<SnGroupingNode*>(player->getWorld()->getNode(GName("Small")));
    auto* look = player->getWorld()->getNode(GName("Look"));
    ASSERT_NE(nullptr, small);
    ASSERT_NE(nullptr, look);
    GWalkCountCache& cache = player->world.walkCache;
    EXPECT_GT(cache.entered, 100000);
    // A whole count of the world as it is now, without the cache.
    auto wholeCount = [this] {
        SnNode* roots[] = {player->getWorld(), nullptr};
        GWalkCountTraversal count;
        count.InitializeAttributes();
        return count.Count(roots, 2);
    };
    const Ref<SnNode> shared = small->children.get1(0);
    int64_t visits[2] = {};
    for (int tick = 0; tick < 6; tick++) {
        SCOPED_TRACE(tick);
        const int counts = player->world.walkCounts;
        // A colour changes nothing the count sees; a child added or removed is counted again
        // along its way up, a few nodes.
        look->getField("diffuseColor")->set(tick % 2 ? "1 0 0" : "0 1 0");
        Run(1.0 / 60);
        EXPECT_EQ(player->world.walkCounts, counts);
        if (tick % 2)
            small->children.deleteElement(small->children.getNum() - 1);
        else
            small->children.append(shared);
        small->children.OnChanged();
        Run(1.0 / 60);
        EXPECT_EQ(player->world.walkCounts, counts + 1);
        EXPECT_LT(cache.entered, 10);
        if (tick >= 2) {
            EXPECT_EQ(player->world.walkVisits, visits[tick % 2]);
        }
        visits[tick % 2] = player->world.walkVisits;
    }
    // The shared box: a drawn shape and three leaves.
    EXPECT_EQ(visits[0], visits[1] + GWalkCountTraversal::kShapeWeight + 4);
    EXPECT_EQ(player->world.walkVisits, wholeCount());
    EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();

    // Past the bound (eight uses of a group of 10,000 uses added): the cuts a whole count
    // gives, which a world read with the same nodes gives too.
    std::string fan = "Group { children [ DEF W WorldInfo { }";
    for (int i = 1; i < 10000; i++)
        fan += " USE W";
    fan += " ] }";
    std::unique_ptr<SnMFNode> nodes(
        player->createVrmlFromString(("DEF Ten Group { children [ " + fan + " ] }").c_str(),
                                     player->GetHomeUrl(), "test", false, false));
    ASSERT_NE(nullptr, nodes);
    ASSERT_EQ(nodes->getNum(), 1);
    for (int i = 0; i < 8; i++)
        small->children.append(nodes->get1(0));
    small->children.OnChanged();
    Run(1.0 / 60);
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    CountingWalk changed;
    player->Traverse(changed);
    const int64_t changedVisits = player->world.walkVisits;
    EXPECT_EQ(changedVisits, wholeCount());
    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(player->getWorld(), kFormatVrml, nullptr, text));
    log.warnings.clear();
    Show(("#VRML V2.0 utf8\n" + std::string(text.getString())).c_str());
    ASSERT_FALSE(HasFatalFailure()) << log.all();
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    EXPECT_EQ(player->world.walkVisits, changedVisits);
    CountingWalk read;
    player->Traverse(read);
    EXPECT_EQ(read.visits, changed.visits);
}

namespace {

const char* const kGreen =
    "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } }";
const char* const kRed =
    "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }";

std::string Repeat(const std::string& text, int n)
{
    std::string all;
    for (int i = 0; i < n; i++)
        all += text;
    return all;
}

// Levels, each two uses of the one before, over A0 holding leaf (2^levels ways down to it).
std::string Fan(const std::string& leaf, int levels)
{
    std::string text = "DEF A0 Transform { translation 0.001 0 0 children [ " + leaf + " ] }\n";
    for (int i = 1; i <= levels; i++)
        text += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + " ] }\n";
    return text;
}

// n Transforms in a square, each holding a use of one of two shared box Shapes, the last tenth
// red; seen whole from the front.
std::string Grid(int n)
{
    std::string text = "Switch { whichChoice -1 choice [ DEF G Shape { appearance " +
        std::string(kGreen) + " geometry Box { size 0.8 0.8 0.8 } } DEF R Shape { appearance " +
        kRed + " geometry Box { size 0.8 0.8 0.8 } } ] }\n";
    const int w = int(std::sqrt(n));
    for (int i = 0; i < n; i++)
        text += "Transform { translation " + std::to_string(i % w - w / 2) + " " +
            std::to_string(i / w - n / w / 2) + " 0 children USE " + (i >= n - n / 10 ? "R" : "G") +
            " }\n";
    return text;
}

// n boxes in columns, each its own Shape and Box, the columns' Appearances (two, shared)
// alternating.
std::string Columns(int n, int columns)
{
    std::string text = "Switch { whichChoice -1 choice [ Shape { appearance DEF A " +
        std::string(kGreen) + " } Shape { appearance DEF B " + kRed + " } ] }\n";
    const int rows = n / columns;
    for (int i = 0; i < n; i++)
        text += "Transform { translation " + std::to_string(i % columns - columns / 2.0 + 0.5) +
            " " + std::to_string((i / columns - rows / 2.0) * columns * 1.0 / rows) +
            " 0 scale 0.9 " + std::to_string(columns * 1.0 / rows) +
            " 1 children Shape { appearance USE " + (i % columns % 2 ? "B" : "A") +
            " geometry Box { size 1 1 1 } } }\n";
    return text;
}

// Seats of four boxes in rows of 40, sections of 25 rows: seat, row and section each shared.
std::string Stadium(int seats)
{
    std::string text = "Switch { whichChoice -1 choice [ DEF Seat Group { children [\n"
                       "Shape { appearance DEF Look " +
        std::string(kGreen) +
        " geometry Box { size 0.8 0.1 0.8 } }\n"
        "Transform { translation 0 0.4 -0.4 children Shape { appearance USE Look geometry Box { "
        "size 0.8 0.8 0.1 } } }\n"
        "Transform { translation -0.35 -0.25 0 children Shape { appearance USE Look geometry Box "
        "{ size 0.1 0.5 0.1 } } }\n"
        "Transform { translation 0.35 -0.25 0 children Shape { appearance USE Look geometry Box "
        "{ size 0.1 0.5 0.1 } } } ] }\nDEF Row Group { children [\n";
    for (int i = 0; i < 40; i++)
        text += "Transform { translation " + std::to_string(i) + " 0 0 children USE Seat }\n";
    text += "] } DEF Section Group { children [\n";
    for (int i = 0; i < 25; i++)
        text += "Transform { translation 0 " + std::to_string(i) + " " + std::to_string(-i) +
            " children USE Row }\n";
    text += "] } ] }\n";
    for (int i = 0; i < seats / 1000; i++)
        text += "Transform { translation " + std::to_string(i % 10 * 44 - 220) + " " +
            std::to_string(i / 10 * 28 - 100) + " 0 children USE Section }\n";
    return text;
}

// Trees, each an LOD of three shared levels (12 cylinders, 4 cones and a box near), far away.
std::string Forest(int trees)
{
    std::string text = "Switch { whichChoice -1 choice [ DEF Near Group { children [\n";
    for (int i = 0; i < 12; i++)
        text += "Transform { translation 0 " + std::to_string(i * 0.5) +
            " 0 children Shape { appearance USE Bark geometry Cylinder { radius 0.2 height 1 } } "
            "}\n";
    for (int i = 0; i < 4; i++)
        text += "Transform { translation 0 " + std::to_string(6 + i) +
            " 0 children Shape { appearance USE Bark geometry Cone { bottomRadius 2 height 2 } } "
            "}\n";
    text += "Shape { appearance USE Bark geometry Box { size 0.5 0.5 0.5 } } ] }\n"
            "DEF Mid Group { children [ Shape { appearance USE Bark geometry Cylinder { radius 0.2 "
            "height 6 } }\nTransform { translation 0 7 0 children Shape { appearance USE Bark "
            "geometry Cone { bottomRadius 2 height 4 } } } ] }\n"
            "DEF Far Transform { translation 0 4 0 children Shape { appearance USE Bark geometry "
            "Box { size 3 8 3 } } } ] }\n";
    text = "Switch { whichChoice -1 choice Shape { appearance DEF Bark " + std::string(kGreen) +
        " } }\n" + text;
    const int w = int(std::sqrt(trees));
    for (int i = 0; i < trees; i++)
        text += "Transform { translation " + std::to_string((i % w - w / 2) * 6) + " 0 " +
            std::to_string(-i / w * 6) +
            " children LOD { range [ 50 200 ] level [ USE Near USE Mid USE Far ] } }\n";
    return text;
}

// An IndexedFaceSet of n by n quads over a square of the size given, in the xy plane.
std::string Mesh(int n, double size)
{
    std::string text = "IndexedFaceSet { solid FALSE coord Coordinate { point [";
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
            text += " " + std::to_string(i * size / n) + " " + std::to_string(j * size / n) + " 0,";
    text += " ] } coordIndex [";
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const int a = j * (n + 1) + i;
            text += " " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                std::to_string(a + n + 2) + " " + std::to_string(a + n + 1) + " -1";
        }
    return text + " ] }";
}

// n Transforms in a square, each holding a use of one of two Shapes of one shared mesh defined
// in a hidden choice (a library), the last tenth red. The mesh is smooth, drawn from arrays: a
// flat one goes corner by corner, some five times slower under the sanitizers, where on a busy
// two-core machine its frame passes the second the time limit allows and is cut as it should be.
std::string Library(int n)
{
    std::string mesh = Mesh(40, 0.8);
    mesh.insert(mesh.find('{') + 1, " creaseAngle 3.2");
    std::string text = "Switch { whichChoice -1 choice [ DEF G Shape { appearance " +
        std::string(kGreen) + " geometry DEF M " + mesh + " } DEF R Shape { appearance " + kRed +
        " geometry USE M } ] }\n";
    const int w = int(std::sqrt(n));
    for (int i = 0; i < n; i++)
        text += "Transform { translation " + std::to_string(i % w - w / 2) + " " +
            std::to_string(i / w - n / w / 2) + " 0 children USE " + (i >= n - n / 10 ? "R" : "G") +
            " }\n";
    return text;
}

// Pixels of the last frame lit green and lit red.
std::pair<int, int> GreenAndRed(GPlayer* player, int size)
{
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    std::vector<unsigned char> px(size_t(size) * size * 4);
    gl->glReadBuffer(GL_BACK);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int green = 0, red = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        green += px[i + 1] > 100 && px[i] < 60 && px[i + 2] < 60;
        red += px[i] > 100 && px[i + 1] < 60 && px[i + 2] < 60;
    }
    return {green, red};
}

}  // namespace

// Worlds whose files hold their work are drawn whole without a message however long their walks:
// instanced grids and shared appearances (a reference in the file for each box drawn), stadiums
// and forests (shared three levels deep: a few thousand times their file, within the bound; a
// forest's frame weighs the levels it draws, far away the coarsest).
TEST_F(SceneWalkLimits, InstancedGridsSharedAppearancesStadiumsAndForestsAreDrawnWhole)
{
    const struct {
        const char* name;
        std::string part;
        const char* view;
        int64_t bound;  // lowered for the grids, so that they pass it at a tenth of their size
        int64_t least, most;  // a frame's work
        double red;           // the share of the lit pixels drawn red
        int lit;              // pixels at least
    } cases[] = {
        {"grid", Grid(12000), "Viewpoint { position 0 0 260 }", 1000000, 1000000,
         GWalkCountTraversal::kSaturated, 0.1, 650},
        {"columns", Columns(12000, 8), "Viewpoint { position 0 0 14 }", 1000000, 1000000,
         GWalkCountTraversal::kSaturated, 0.5, 1000},
        // The mesh's values weigh for the frames that draw its uses, wherever it is defined.
        {"library", Library(500), "Viewpoint { position 0 0 35 }", 1000000, 2000000,
         GWalkCountTraversal::kSaturated, 0.1, 900},
        // Lowered for the stadium with its seats, a third as many: as near the bound as 60,000.
        {"stadium", Stadium(20000), "Viewpoint { position 0 0 600 }", GTraversal::kWalkVisits / 3,
         20000000 / 3, GTraversal::kWalkVisits / 3, 0, 200},
        // The far box of each tree, some 120 each.
        {"forest", Forest(2500), "Viewpoint { position 0 50 700 }", GTraversal::kWalkVisits,
         2500 * 100, 2500 * 200, 0, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        player->world.walkVisitBound = c.bound;
        Show(("#VRML V2.0 utf8\n" + std::string(c.view) + "\n" + c.part).c_str(), 2);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        EXPECT_GT(player->world.walkVisits, c.least);
        EXPECT_LT(player->world.walkVisits, c.most);
        const auto [green, red] = GreenAndRed(player, kSize);
        EXPECT_GT(green + red, c.lit);
        const double share = double(red) / std::max(green + red, 1);
        EXPECT_NEAR(share, c.red, 0.05) << green << " green, " << red << " red";
    }
}

// Small files that make far more work than they hold are cut with one message wherever the
// fan-out lies, and no walk goes past what its count gave it: frames, and the walks through every
// choice (the box measure of a fresh world, the registration, an Inline's load).
TEST_F(SceneWalkLimits, FanOutsAreCutWithOneMessageAndEveryWalkStaysWithinTheBound)
{
    constexpr int64_t kBound = 1000000;
    const std::string box =
        "Shape { appearance " + std::string(kRed) + " geometry Box { size 0.01 0.01 0.01 } }";
    const std::string hiddenFan = "Switch { whichChoice -1 choice [ " + Fan(box, 40) + " ] }\n";
    {
        std::ofstream inner(dir + "/fan.wrl");
        inner << "#VRML V2.0 utf8\n" << hiddenFan;
    }
    std::string made;
    for (int i = 1; i <= 40; i++)
        made += " DEF A" + std::to_string(i) + " Group { children [ " +
            (i == 1 ? "Shape { geometry Box { size 0.01 0.01 0.01 } }"
                    : "USE A" + std::to_string(i - 1)) +
            " " + (i == 1 ? "" : "USE A" + std::to_string(i - 1)) + " ] }";
    // A fan-out a frame draws is cut and said; one in the choices no frame draws is walked
    // there once, quietly.
    const struct {
        const char* name;
        std::string part;
        int said = 1;
    } cases[] = {
        {"drawn", Fan(box, 20)},
        {"in a hidden choice", hiddenFan, 0},
        {"in the choices whichChoice 0 hides",
         "Switch { whichChoice 0 choice [ Shape { geometry Box { size 0.01 0.01 0.01 } } " +
             Fan(box, 22) + " ] }\n",
         0},
        {"in a prototype's body",
         "PROTO Fan [ ] { Group { children [ " + Fan(box, 60) + " ] } } Fan { }\n"},
        {"in an Inline", "Inline { url \"fan.wrl\" }\n", 0},
        // What no frame draws buys a frame nothing: 20 uses of a long Text, shapes each held
        // once (weighing far more than they hold), in a hidden choice.
        {"beside a long Text used 20 times in a hidden choice",
         "Switch { whichChoice -1 choice [ Shape { geometry DEF T Text { string \"" +
             std::string(1000, 'x') + "\" } } " + Repeat("Shape { geometry USE T } ", 19) +
             "] }\n" + Fan(box, 20)},
        {"beside shapes each held once in a hidden choice",
         "Switch { whichChoice -1 choice [ " + Repeat("Shape { geometry Box { } }\n", 10000) +
             "] }\n" + Fan(box, 20)},
        {"in a hidden choice beside shapes each held once",
         "Switch { whichChoice -1 choice [ " + Repeat("Shape { geometry Box { } }\n", 10000) +
             Fan(box, 20) + "] }\n",
         0},
        {"made by a script each tick",
         "DEF Holder Group { }\nDEF Tick TimeSensor { loop TRUE }\n"
         "DEF Maker Script { directOutput TRUE field SFNode holder USE Holder eventIn SFTime tick "
         "url \"javascript: function tick(t) { holder.addChildren = "
         "Browser.createVrmlFromString('Switch { whichChoice -1 choice [" +
             made +
             " ] } Group { children USE A40 }'); }\" }\n"
             "ROUTE Tick.time TO Maker.tick\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowTheBoardWithin(c.part, kBound));
        // The fan-out is in the world (the Inline read, the script's nodes added), and counted.
        EXPECT_GT(player->world.walkAllWork, kBound * 100);
        EXPECT_EQ(log.count("The scene's walks would make "), c.said) << log.all();
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        CountingWalk frame;
        player->Traverse(frame);
        EXPECT_LE(frame.visits, kBound);
        CountingWalk everyChoice;
        everyChoice.traverseAll = true;
        player->Traverse(everyChoice);
        EXPECT_LE(everyChoice.visits, 2 * kBound) << everyChoice.visits;
        ASSERT_EQ(0, player->UpdateBoundingBox(false) < 0);
    }
}

// A cut leaves a Shape out with its appearance and geometry, or keeps it whole: boxes each held
// once, more than the bound holds, are drawn in their own column's colour (a shared part after
// them is cut), at the root and under a moved, turned and scaled parent, in the first frame and
// culled after.
TEST_F(SceneWalkLimits, ACutNeverDrawsAShapeWithoutItsAppearance)
{
    constexpr int kColumns = 8, kRows = 40;
    std::string columns = "Switch { whichChoice -1 choice [ Shape { appearance DEF A " +
        std::string(kGreen) + " } Shape { appearance DEF B " + kRed + " } ] }\n";
    for (int i = 0; i < kColumns * kRows; i++)
        columns += "Transform { translation " + std::to_string(i % kColumns - 3.5) + " " +
            std::to_string((i / kColumns - kRows / 2 + 0.5) * 0.2) +
            " 0 children Shape { appearance USE " + (i % kColumns % 2 ? "B" : "A") +
            " geometry Box { size 0.9 0.2 0.1 } } }\n";
    // A part after them, cut: 2^14 shared boxes far behind.
    const std::string after = "Transform { translation 0 0 -200 children [ " +
        Fan("Shape { appearance Appearance { material Material { emissiveColor 0 0 1 } } "
            "geometry Box { size 0.01 0.01 0.01 } }",
            14) +
        " ] }\n";
    const struct {
        const char* name;
        const char* transform;
    } cases[] = {
        {"at the root", ""},
        {"under a moved, turned and scaled parent",
         "translation 0.5 -0.5 -2 rotation 0 0 1 0.1 scale 0.9 1.2 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        player->world.walkVisitBound = 20000;  // half the boxes' work
        player->world.walkAmplification = 0;   // the bound alone
        Show(("#VRML V2.0 utf8\nViewpoint { position 0 0 12 }\nTransform { " +
              std::string(c.transform) + " children [\n" + columns + after +
              "Transform { translation 5 5 0 children Shape { geometry Box { } } }\n] }\n")
                 .c_str());
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
        for (int frame = 0; frame < 2; frame++) {
            SCOPED_TRACE(frame);
            if (frame)
                DrawAsWindow();
            // Each column's middle, through the parent, seen from 12 away with a 45 degree view.
            const bool moved = *c.transform != 0;
            for (int k = 0; k < kColumns; k++)
                for (const double y : {-2.0, 0.0, 2.0}) {
                    double x = k - 3.5, yy = y, z = 0;
                    if (moved) {
                        const double sx = x * 0.9, sy = yy * 1.2;
                        x = sx * std::cos(0.1) - sy * std::sin(0.1) + 0.5;
                        yy = sx * std::sin(0.1) + sy * std::cos(0.1) - 0.5;
                        z = -2;
                    }
                    const double half = (12 - z) * std::tan(M_PI / 8);
                    const int px = int(kSize / 2 + kSize / 2 * x / half);
                    const int py = int(kSize / 2 + kSize / 2 * yy / half);
                    const Rgba p = Pixel(px, py);
                    const bool red = k % 2;
                    EXPECT_GT(p[red ? 0 : 1], 150) << k << " " << y << ": " << Text(p);
                    EXPECT_LT(p[red ? 1 : 0], 60) << k << " " << y << ": " << Text(p);
                }
        }
    }
}

// A world whose cut comes and goes with a Switch's choice says it once; a change each tick in
// a cut world is counted where it lies, as in an uncut one; a geometry list a script grows is a
// change, counted again and cut, said once.
TEST_F(SceneWalkLimits, ChangesInACutWorldAreCountedWhereTheyLieAndTheCutSaidOnce)
{
    constexpr int64_t kBound = 1000000;
    player->world.walkVisitBound = kBound;
    // A Script flips the choice between a fan-out and a box each tick.
    Show(("#VRML V2.0 utf8\n" +
          BoardAfter("DEF Choice Switch { whichChoice 0 choice [ " +
                     Fan("Shape { geometry Box { size 0.01 0.01 0.01 } }", 60) +
                     " Shape { geometry Box { size 0.01 0.01 0.01 } } ] }\n"
                     "DEF Flip Script { directOutput TRUE field SFNode sw USE Choice field "
                     "SFInt32 n 0 eventIn SFTime tick url \"javascript: function tick(t) { n = 1 "
                     "- n; sw.whichChoice = n; }\" }\nDEF Tick TimeSensor { loop TRUE }\n"
                     "ROUTE Tick.time TO Flip.tick\n"))
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    const int counts = player->world.walkCounts;
    for (int tick = 0; tick < 30; tick++)
        Run(1.0 / 60);
    EXPECT_GT(player->world.walkCounts, counts + 20) << log.all();
    // The fan-out lies in the choices the Switch hides: walked there once, quietly.
    EXPECT_EQ(log.count("The scene's walks would make "), 0) << log.all();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();

    // 2,000 boxes each held once and the fan-out drawn; a box added to a small group each tick.
    log.warnings.clear();
    std::string boxes;
    for (int i = 0; i < 2000; i++)
        boxes += "Transform { translation " + std::to_string(i % 50) + " " +
            std::to_string(i / 50) + " -100 children Shape { geometry Box { } } }\n";
    Show(("#VRML V2.0 utf8\n" + boxes + Fan("Shape { geometry Box { size 0.01 0.01 0.01 } }", 60) +
          "DEF Small Group { }\n")
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    auto* small = dynamic_cast<SnGroupingNode*>(player->getWorld()->getNode(GName("Small")));
    ASSERT_NE(nullptr, small);
    GWalkCountCache& cache = player->world.walkCache;
    EXPECT_GT(cache.entered, 2000 * 3);
    const Ref<SnNode> box = new SnWorldInfo;
    for (int tick = 0; tick < 4; tick++) {
        SCOPED_TRACE(tick);
        const int before = player->world.walkCounts;
        small->children.append(box);
        Run(1.0 / 60);
        EXPECT_EQ(player->world.walkCounts, before + 1);
        EXPECT_LT(cache.entered, 10);  // the group, the scene: not the boxes
        EXPECT_LT(player->world.walkUsesMet, 10) << player->world.walkUsesMet;  // nor selected
        CountingWalk frame;
        player->Traverse(frame);
        EXPECT_LE(frame.visits, kBound + 2000 * 5);
    }
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();

    // A point set of two points used 1,000 times, grown to 50,000 points by a script: two
    // hundred times the bound, which keeps what a frame draws of it small.
    log.warnings.clear();
    ASSERT_EQ(player->world.walkVisitBound, kBound);
    std::string points = "Switch { whichChoice -1 choice DEF P Shape { appearance Appearance { "
                         "material Material { emissiveColor 1 1 1 } } geometry PointSet { coord "
                         "DEF C Coordinate { point [ 0 0 0, 0.01 0 0 ] } } } }\n";
    for (int i = 0; i < 1000; i++)
        points += "Transform { translation " + std::to_string(i % 40 * 0.1) + " " +
            std::to_string(i / 40 * 0.1) + " -10 children USE P }\n";
    points += "DEF Grow Script { eventIn SFTime tick eventOut MFVec3f grown url \"javascript: "
              "function tick(t) { if (grown.length == 0) grown[49999] = new SFVec3f(0, 0, 0); }\" "
              "}\nDEF Tick TimeSensor { loop TRUE }\nROUTE Tick.time TO Grow.tick\n"
              "ROUTE Grow.grown TO C.set_point\n";
    Show(("#VRML V2.0 utf8\n" + points).c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LT(player->world.walkVisits, 1000 * 200);
    Run(0.2);
    auto* coordinate = player->getWorld()->getNode(GName("C"));
    ASSERT_NE(nullptr, coordinate);
    auto* grown = dynamic_cast<SnMField*>(coordinate->getField("point"));
    ASSERT_NE(nullptr, grown);
    ASSERT_EQ(grown->getNum(), 50000);
    EXPECT_GT(player->world.walkVisits, kBound * 100);
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    CountingWalk frame;
    player->Traverse(frame);
    EXPECT_LE(frame.visits, kBound / GWalkCountTraversal::kShapeWeight * 5);
    Run(0.2);
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
}

// The count files each reference once, by parent: a node under many parents is entered once and
// its parents kept with it, however many.
TEST_F(SceneWalkLimits, ANodeUnderManyParentsIsCountedOnceWithItsParents)
{
    constexpr int kParents = 20000;
    std::string world = "#VRML V2.0 utf8\nSwitch { whichChoice -1 choice DEF W WorldInfo { } }\n";
    for (int i = 0; i < kParents; i++)
        world += "Group { children [ USE W USE W ] }\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    const GWalkCountCache& cache = player->world.walkCache;
    const SnNode* w = player->getWorld()->getNode(GName("W"));
    const GWalkCountCache::Record* record = cache.Find(w);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(record->references, 2u * kParents + 1);
    ASSERT_NE(nullptr, record->moreParents);
    EXPECT_EQ(record->moreParents->size(), size_t(kParents));  // the Switch first
    EXPECT_LT(cache.entered, kParents + 10);
    // The world as written: each reference once (a Group's two uses of W, the Group, the
    // Switch's), and what the scene node holds (its URL).
    EXPECT_GE(cache.written, 3 * kParents + 2);
    EXPECT_LT(cache.written, 3 * kParents + 2 + 500);
    // The parents let go of it: it leaves the table.
    auto* scene = player->getWorld();
    scene->children.deleteAll();
    scene->children.OnChanged();
    Run(1.0 / 60);
    EXPECT_EQ(nullptr, cache.Find(w));
    EXPECT_LT(cache.records.size(), 5u);
}

// An LOD is weighed by the level it draws: a forest of shared levels whose near levels make far
// more work than the file holds is drawn whole from far, and cut only as far as the near levels
// drawn pass the bound once the viewer walks in.
TEST_F(SceneWalkLimits, AForestOfSharedLODTreesIsWeighedByTheLevelsItDraws)
{
    std::string leaves = "Group { children [ DEF Leaf Shape { appearance " + std::string(kGreen) +
        " geometry Box { size 0.1 0.1 0.1 } }";
    for (int i = 1; i < 200; i++)
        leaves +=
            " Transform { translation " + std::to_string(i * 0.005) + " 0 0 children USE Leaf }";
    leaves += " ] }";
    const struct {
        const char* name;
        std::string near;
    } cases[] = {
        {"a fine mesh",
         "Shape { appearance " + std::string(kGreen) + " geometry " + Mesh(40, 1) + " }"},
        {"200 uses of one leaf", leaves},
    };
    constexpr int64_t kBound = 1000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 400 trees 2 apart under a moved, turned and scaled parent, seen from 80 away.
        std::string world = "#VRML V2.0 utf8\nDEF View Viewpoint { position 0 1 80 }\n"
                            "Switch { whichChoice -1 choice [ DEF Near Transform { children " +
            c.near + " } DEF Far Shape { appearance " + kGreen +
            " geometry Box { size 1.8 8 1.8 } } ] }\n"
            "Transform { translation 1 0.5 -1 rotation 0 1 0 0.05 scale 1.1 1 1 children [\n";
        for (int i = 0; i < 400; i++)
            world += "Transform { translation " + std::to_string((i % 20 - 10) * 2) + " 0 " +
                std::to_string(-(i / 20) * 2) +
                " children LOD { range [ 30 ] level [ USE Near USE Far ] } }\n";
        world += "] }\nTransform { translation 30 30 -100 children Shape { geometry Box { } } }\n";
        // From far, without a bound and with one the near levels pass.
        int64_t drawn[2] = {};
        int green[2] = {};
        for (int bounded = 0; bounded < 2; bounded++) {
            SCOPED_TRACE(bounded);
            log.warnings.clear();
            player->world.walkVisitBound = bounded ? kBound : GTraversal::kWalkVisits;
            player->world.walkAmplification = 30;
            Show(world.c_str(), 2);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_LT(player->world.walkVisits, 400 * 200);  // the far boxes
            EXPECT_GT(player->world.walkAllWork, 2 * kBound);
            // Nothing a frame draws is left out.
            EXPECT_EQ(player->world.walkDrawnReach, player->world.walkVisits);
            drawn[bounded] = player->world.walkDrawnReach;
            green[bounded] = GreenAndRed(player, kSize).first;
        }
        EXPECT_EQ(drawn[1], drawn[0]);
        EXPECT_EQ(green[1], green[0]);
        EXPECT_GT(green[0], 20);
        // Walked in among the trees: near levels drawn until they pass the bound, said once.
        SnNode* view = player->getWorld()->getNode(GName("View"));
        ASSERT_NE(nullptr, view);
        view->getField("position")->set("0 1 -20");
        for (int frame = 0; frame < 3; frame++)
            Run(1.0 / 60);
        EXPECT_GT(player->world.walkVisits, kBound);
        EXPECT_LE(player->world.walkDrawnReach, kBound + 400 * 200);
        EXPECT_GT(player->world.walkDrawnReach, kBound / 2);
        EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        EXPECT_GT(player->world.walkDrawnReach, drawn[1] * 2);
    }
}

// A cut keeps the uses of shared nodes that draw nothing themselves wherever their parent is
// kept: a shared light beside a box held once, after a fan-out and boxes held once have spent
// the budget, lights it.
TEST_F(SceneWalkLimits, ASharedLightBesideAKeptShapeLightsItInACutWorld)
{
    player->world.walkVisitBound = 1000000;
    const std::string world = "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
                              "Switch { whichChoice -1 choice DEF Sun DirectionalLight { "
                              "direction 0 0 -1 } }\n" +
        Fan("Shape { appearance " + std::string(kRed) + " geometry Box { size 0.01 0.01 0.01 } }",
            20) +
        "Transform { translation 0 0 -50 children [ " +
        Repeat("Shape { geometry Box { size 0.01 0.01 0.01 } } ", 1000) + "] }\n" +
        "Transform { translation 0.5 0.3 -2 rotation 0 1 0 0.3 scale 1.5 1 1 children [ USE Sun "
        "Shape { appearance Appearance { material Material { diffuseColor 0 1 0 } } geometry Box "
        "{ size 1 1 1 } } ] }\n"
        "Transform { translation 3 3 -5 children Shape { geometry Box { } } }\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    // The box's middle, seen from 12 away with a 45 degree view, in the first frame and after.
    const double half = 12 * std::tan(M_PI / 8);
    const int px = int(kSize / 2 + kSize / 2 * 0.5 / half);
    const int py = int(kSize / 2 + kSize / 2 * 0.3 / half);
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        if (frame)
            DrawAsWindow();
        const Rgba p = Pixel(px, py);
        EXPECT_GT(p[1], 100) << Text(p);
        EXPECT_LT(p[0], 60) << Text(p);
    }
}

// A count that saturates is past every bound, for every walk: fan-outs of 2^56 to 2^60 whose
// levels are defined where no frame draws them and whose top is used once where it is drawn
// load and draw with one message, every walk within what its count gave it.
TEST_F(SceneWalkLimits, ASaturatedCountIsPastEveryBoundWhereverTheLevelsLie)
{
    constexpr int64_t kBound = 1000000;
    const std::string box =
        "Shape { appearance " + std::string(kRed) + " geometry Box { size 0.01 0.01 0.01 } }";
    const auto hidden = [&](int levels) {
        return "Switch { whichChoice -1 choice [ " + Fan(box, levels) + " ] }\n" +
            "Transform { translation 0.2 0 0 children USE A" + std::to_string(levels) + " }\n";
    };
    {
        std::ofstream inner(dir + "/hidden.wrl");
        inner << "#VRML V2.0 utf8\n" << hidden(60);
    }
    const struct {
        const char* name;
        std::string part;
    } cases[] = {
        {"2^56 in a Switch", hidden(56)},
        {"2^58 in a Switch", hidden(58)},
        {"2^60 in a Switch", hidden(60)},
        {"in a Group inside a hidden choice",
         "Switch { whichChoice -1 choice [ Group { children [ " + Fan(box, 60) +
             " ] } ] }\nTransform { translation 0.2 0 0 children USE A60 }\n"},
        {"inlined by another world", "Inline { url \"hidden.wrl\" }\n"},
        {"in the LOD level drawn",
         "Switch { whichChoice -1 choice [ " + Fan(box, 60) +
             " ] }\nLOD { range [ 1000 ] level [ USE A60 Shape { geometry Box { } } ] }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowTheBoardWithin(c.part, kBound, 2));
        EXPECT_EQ(player->world.walkAllWork, GWalkCountTraversal::kSaturated);
        ExpectOneCutAndAWalkWithin(kBound);
        CountingWalk everyChoice;
        everyChoice.traverseAll = true;
        player->Traverse(everyChoice);
        EXPECT_LE(everyChoice.visits, kBound + 1000) << everyChoice.visits;
        ASSERT_EQ(0, player->UpdateBoundingBox(false) < 0);
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
    }
}

// What no frame's drawing reads buys a frame nothing: a drawn fan-out past the bound is cut
// alike beside 200,000 characters of a WorldInfo, of metadata or of a Script's text.
TEST_F(SceneWalkLimits, BytesNoFrameReadsBuyAFrameNothing)
{
    constexpr int64_t kBound = 1000000;
    const std::string text(200000, 'x');
    const struct {
        const char* name;
        std::string padding;
    } cases[] = {
        {"nothing", ""},
        {"a WorldInfo", "WorldInfo { info \"" + text + "\" }\n"},
        {"metadata", "Group { metadata MetadataString { value \"" + text + "\" } }\n"},
        {"a Script's text",
         "Script { url \"javascript: function initialize() { var a = '" + text + "'; }\" }\n"},
        {"a geometry's metadata",
         "Transform { translation 0 0 -50 children Shape { geometry Box { size 0.01 0.01 0.01 "
         "metadata MetadataString { value \"" +
             text + "\" } } } }\n"},
    };
    int64_t visits = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        player->world.walkVisitBound = kBound;
        clock.now = std::ceil(clock.now) + 1;
        Show(("#VRML V2.0 utf8\n" + c.padding +
              BoardAfter(Fan("Shape { geometry Box { size 0.01 0.01 0.01 } }", 14)))
                 .c_str());
        ASSERT_FALSE(HasFatalFailure());
        ExpectTheBoardDrawnAndRunning();
        const int64_t walked = ExpectOneCutAndAWalkWithin(kBound);
        if (visits < 0)
            visits = walked;
        EXPECT_NEAR(double(walked), double(visits), 10);
    }
}

// No world whose frame weighs about two seconds of drawing here or less is cut by the count:
// 400 and 500 uses of a model of 1,000 boxes, and 100 of one of 4,000, counted as loaded. A
// quarter of each world's uses is loaded, under a quarter of the bound and of the amplification:
// the count weighs uses alike, so that each stands to them as the whole world to the defaults.
TEST_F(SceneWalkLimits, InstancedGridsOfAboutTwoSecondsAreNeverCutByTheCount)
{
    constexpr int kShare = 4;
    static_assert(GTraversal::kWalkAmplification % kShare == 0);
    const int64_t bound = GTraversal::kWalkVisits / kShare;
    const struct {
        int uses, boxes;
    } cases[] = {{400, 1000}, {500, 1000}, {100, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.uses) + " x " + std::to_string(c.boxes));
        log.warnings.clear();
        player->world.walkVisitBound = bound;
        player->world.walkAmplification = GTraversal::kWalkAmplification / kShare;
        std::string world = "#VRML V2.0 utf8\nSwitch { whichChoice -1 choice [ DEF Model Group "
                            "{ children [\n";
        for (int i = 0; i < c.boxes; i++)
            world += "Transform { translation " + std::to_string(i % 100) + " " +
                std::to_string(i / 100) + " 0 children Shape { appearance " + kGreen +
                " geometry Box { size 0.8 0.8 0.8 } } }\n";
        world += "] } ] }\n";
        for (int j = 0; j < c.uses / kShare; j++)
            world += "Transform { translation " + std::to_string(j % 20 * 100) + " " +
                std::to_string(j / 20 * 50) + " -10 children USE Model }\n";
        Load(world.c_str());
        ASSERT_FALSE(HasFatalFailure());
        player->GetSceneInfo();
        EXPECT_GT(player->world.walkVisits, bound / 2);
        EXPECT_LT(player->world.walkVisits, bound);
        EXPECT_TRUE(player->world.walkMarked.empty());
        EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
    }
}

// Uses a frame draws are never left out to pay for levels no frame draws: a forest of 20 rows,
// each a use of one row of 20 LOD trees whose near levels (200 uses of a leaf each) take the
// walks through every level far past the bound, is drawn whole from far, as the same trees
// written one by one are, without a message.
TEST_F(SceneWalkLimits, AForestOfSharedRowsIsDrawnWholeAndSaysNothing)
{
    std::string near = "DEF Near Group { children [ DEF Leaf Shape { appearance " +
        std::string(kGreen) + " geometry Sphere { radius 0.1 } }";
    for (int i = 1; i < 200; i++)
        near += " Transform { translation 0 " + std::to_string(i * 0.01) + " 0 children USE Leaf }";
    near += " ] }";
    const std::string library = "Switch { whichChoice -1 choice [ " + near +
        " DEF Far Shape { appearance " + kGreen + " geometry Box { size 1.2 6 1.2 } } ] }\n";
    const auto tree = [](int i) {
        return "Transform { translation " + std::to_string(i * 2 - 20) +
            " 0 0 children LOD { range [ 20 ] level [ USE Near USE Far ] } }\n";
    };
    std::string shared = "DEF Row Group { children [\n", own;
    for (int i = 0; i < 20; i++)
        shared += tree(i);
    shared += "] }\n";
    for (int r = 1; r < 20; r++)
        shared += "Transform { translation 0 0 " + std::to_string(-r * 3) + " children USE Row }\n";
    for (int r = 0; r < 20; r++) {
        own += "Transform { translation 0 0 " + std::to_string(-r * 3) + " children [\n";
        for (int i = 0; i < 20; i++)
            own += tree(i);
        own += "] }\n";
    }
    int lit[2] = {};
    for (int shares = 0; shares < 2; shares++) {
        SCOPED_TRACE(shares ? "shared rows" : "trees one by one");
        log.warnings.clear();
        player->world.walkVisitBound = 1000000;
        Show(("#VRML V2.0 utf8\nViewpoint { position 0 4 60 }\nTransform { translation 1 -2 0 "
              "rotation 0 1 0 0.1 scale 1.2 1 1 children [\n" +
              library + (shares ? shared : own) +
              "] }\nTransform { translation -30 10 0 children Shape { geometry Box { } } }\n")
                 .c_str(),
             2);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(player->world.walkAllWork, 1000000 * 10);
        EXPECT_TRUE(player->world.walkMarked.empty());
        EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        lit[shares] = GreenAndRed(player, kSize).first;
        CountingWalk everyChoice;
        everyChoice.traverseAll = true;
        player->Traverse(everyChoice);
        EXPECT_LT(everyChoice.visits, 20000) << everyChoice.visits;
    }
    EXPECT_GT(lit[0], 500);
    EXPECT_EQ(lit[1], lit[0]);
}
