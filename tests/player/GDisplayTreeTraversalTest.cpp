// The tree-view walk: what each mode lists and opens, route labels, and a caller's dictionary
// that outlives the walk.

#include "player/GDisplayTreeTraversal.h"

#include <gtest/gtest.h>

#include <string>

#include "scenegraph/SnRoute.h"
#include "support/WorldText.h"

// Walks single nodes of a parsed world with the tree-view traversal in each display mode and
// compares what Traverse returns with a table. A hand-made route is then walked with a dictionary
// owned by the test, to check the label and that the dictionary outlasts the walker.
TEST(GDisplayTreeTraversal, ModesListNamedNodesAndOpenGroupsAndLinkFreeAnchors)
{
    worldtext::World world;
    ASSERT_EQ(0, world.readText(R"(#VRML V2.0 utf8
DEF Named Shape {}
DEF Plain Group { children Shape {} }
DEF WithNamed Group { children DEF Inner Shape {} }
DEF Empty Group {}
DEF Open Anchor { children DEF InAnchor Shape {} }
DEF Link Anchor { url "x.wrl" children DEF InLink Shape {} }
DEF T TimeSensor {}
DEF I PositionInterpolator {}
ROUTE T.fraction_changed TO I.set_fraction
)")) << world.reporter.all();
    // The answer columns follow the mode list in the loop, 1 then 2 then 0: Plain expects 0 in
    // modes 1 and 2 but 1 in mode 0.
    const struct {
        const char* node;
        int mode1, mode2, mode0;
    } cases[] = {
        {"Named", 1, 0, 1}, {"Plain", 0, 0, 1}, {"WithNamed", 1, 0, 1},
        {"Empty", 0, 0, 1}, {"Open", 0, 0, 0},  {"Link", 0, 0, 0},
    };
    for (const auto& c : cases)
        for (auto [mode, answer] : {std::pair {1, c.mode1}, {2, c.mode2}, {0, c.mode0}}) {
            GDisplayTreeTraversal t;
            t.displayMode = mode;
            t.InitializeAttributes();
            EXPECT_EQ(world.def(c.node)->Traverse(t), answer) << c.node << " mode " << mode;
        }

    SnDict mine;
    {
        GDisplayTreeTraversal t(&mine);
        SnRoute route;
        route.set(world.def("T"), "fraction_changed", world.def("I"), "set_fraction", false);
        EXPECT_EQ(route.Traverse(t), 1);
        // The event names are read back from the route, so the check holds whichever spelling of
        // them the route stores.
        const std::string expected = std::string("ROUTE T.") +
            route.getFromEventName().getString() + " TO I." + route.getToEventName().getString();
        EXPECT_EQ(std::string(t.label.getString()), expected);
    }
    EXPECT_TRUE(mine.enter(1, nullptr));  // still alive after the walk
}
