// Edits at run time that would make a node contain itself (a script's stores and events, routes):
// each is refused, with one message for each field however often it is tried, in every kind of
// field that holds nodes, and the world keeps drawing.

#include <gtest/gtest.h>

#include <string>

#include "player/SnScene.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

// The tests count messages by this piece of text, so it has to stay in step with the wording of
// the refusal itself.
const char* const kRefused = "would make the node contain itself; refused";

// A world of a white box filling the view in front of the nodes given, with a Script whose
// initialize runs code with the nodes named in fields (name: DEF name).
std::string World(const std::string& nodes, const std::string& fields, const std::string& code,
                  const std::string& more = "")
{
    // The box comes first and faces the viewer, so whatever the edit does to the nodes behind it,
    // the centre of the view stays white as long as frames are drawn. The code sits inside a
    // double-quoted url string, so it cannot hold plain double quotes. `more` follows the Script
    // because a ROUTE can name S only after its DEF.
    return "#VRML V2.0 utf8\nShape { geometry Box { size 10 10 0.1 } }\n" + nodes +
        "\nDEF S Script { directOutput TRUE " + fields +
        " url \"javascript: function initialize() { " + code + " }\" }\n" + more;
}

}  // namespace

class SelfContainingEdits : public OffscreenPlayerTest {
protected:
    MessageLog log;
};

TEST_F(SelfContainingEdits, EachIsRefusedOnceAndTheWorldDraws)
{
    // Each case closes a loop in another way. In "two ways back", H first takes G twice, which is
    // allowed; giving H to G would then close the loop along both links, yet that is one store
    // into one field and so one message.
    const struct {
        const char* name;
        std::string world;
        // Messages expected, not attempts: BspTree stores into two fields, front and back, and
        // gives 2, while the live children list is written twice through the same field of T and
        // gives 1. The last case gives 0, since a Script's own field may hold a group and
        // re-adding a present child closes no loop.
        int refused;
    } cases[] = {
        {"PostProcessing in its own children",
         World("DEF P PostProcessing { children Shape { geometry Sphere { } } }",
               "field SFNode p USE P", "p.children = new MFNode(p.children[0], p);"),
         1},
        {"Layer3D under the group it is in",
         World("DEF G Group { children DEF L Layer3D { children Shape { geometry Sphere { } } } }",
               "field SFNode g USE G field SFNode l USE L", "l.addChildren = new MFNode(g);"),
         1},
        {"GroupAntiAlias in itself",
         World("DEF A GroupAntiAlias { children Shape { geometry Sphere { } } }",
               "field SFNode a USE A", "a.addChildren = new MFNode(a);"),
         1},
        {"two ways back between plain Groups",
         World("DEF G Group { children Shape { geometry Sphere { } } } DEF H Group { }",
               "field SFNode g USE G field SFNode h USE H",
               "h.children = new MFNode(g, g); g.addChildren = new MFNode(h);"),
         1},
        {"BspTree front and back",
         World("DEF B BspTree { front Shape { geometry Sphere { } } }", "field SFNode b USE B",
               "b.front = b; b.back = b;"),
         2},
        {"stores into a live children list",
         World(
             "DEF G Group { children DEF T Transform { children Shape { geometry Sphere { } } } }",
             "field SFNode g USE G field SFNode t USE T",
             "var c = t.children; c[0] = g; t.children[0] = t;"),
         1},
        {"a route",
         World("DEF G Group { children DEF T Transform { } }",
               "field SFNode g USE G eventOut MFNode out", "out = new MFNode(g);",
               "ROUTE S.out TO T.addChildren"),
         1},
        {"a Script holding its own group, and a plain edit",
         World("DEF G Group { children Shape { geometry Sphere { } } }",
               "field SFNode g USE G field SFNode me NULL",
               "me = g; g.addChildren = new MFNode(g.children[0]); g.removeChildren = new "
               "MFNode(g);"),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log lives as long as the test, so without this a case would also count the messages
        // of those before it.
        log.warnings.clear();
        Show(c.world.c_str(), 3);
        EXPECT_EQ(log.count(kRefused), c.refused) << log.all();
        EXPECT_EQ(Text(Pixel(kSize / 2, kSize / 2)), "255 255 255");
    }
}

TEST_F(SelfContainingEdits, AnEditRepeatedEveryTickIsSaidOnce)
{
    // Top already holds G, so adding Top to G is refused on every tick. The counter goes up before
    // the edit, so it counts attempts. Here the box is inside G itself, and the white pixel at the
    // end shows that G kept its child.
    const char* world = "#VRML V2.0 utf8\n"
                        "DEF Top Group { children DEF G Group { children Shape { geometry Box { "
                        "size 10 10 0.1 } } } }\n"
                        "DEF T TimeSensor { loop TRUE }\n"
                        "DEF S Script { directOutput TRUE field SFNode top USE Top field SFNode g "
                        "USE G field SFInt32 ticks 0 eventIn SFTime tick url \"javascript: "
                        "function tick(v) { ticks = ticks + 1; g.addChildren = new MFNode(top); "
                        "}\" }\n"
                        "ROUTE T.time TO S.tick\n";
    Show(world);
    // A fatal failure inside Show returns from Show alone; without this check the test would go on
    // to use a world that may not be there.
    ASSERT_FALSE(HasFatalFailure());
    auto* ticks =
        dynamic_cast<SnSFInt32*>(player->getWorld()->getNode(GName("S"))->getField("ticks"));
    ASSERT_NE(nullptr, ticks);
    // Ends at ten ticks, or after 200 rounds if the clock or the script has stopped, so a failure
    // cannot hang the test; the check after the loop tells the two apart.
    for (int i = 0; i < 200 && ticks->getValue() < 10; ++i) {
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    EXPECT_GE(ticks->getValue(), 10);
    EXPECT_EQ(log.count(kRefused), 1) << log.all();
    // With the total above also 1, the single refusal is the one that names this node and eventIn.
    EXPECT_EQ(log.count("Group G.addChildren"), 1) << log.all();
    EXPECT_EQ(Text(Pixel(kSize / 2, kSize / 2)), "255 255 255");
}
