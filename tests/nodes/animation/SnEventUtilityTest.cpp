// Event filters, toggles, triggers and sequencers: their field tables, and the events they send
// for events that arrive as routes deliver them.

#include <gtest/gtest.h>

#include <limits>

#include "AnimationTestSupport.h"
#include "nodes/animation/SnSequencerNode.h"
#include "nodes/animation/SnTriggerNode.h"
#include "player/GPlayer.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "support/NodeTestSupport.h"

// Sends single events into filters, toggles, triggers and sequencers and compares the text of what
// comes out. The EventUtilities fixture reads one world with a node for each case; a test finds
// its nodes by DEF name, watches their outputs, sends, and takes the log, which leaves it empty
// for the next step. gtest builds a new fixture for each test, so a toggle flipped in one is back
// at FALSE in the next. The table test makes its nodes through the factory, and the path-walk test
// at the end reads a world of its own.
TEST(SnEventUtilityFactory, EveryTypeHasItsTable)
{
    const struct {
        const char* typeName;
        const char* className;
        const char* table;
    } cases[] = {
        {"BooleanFilter", "SnBooleanFilter",
         "eventIn* set_boolean SFBool\neventOut inputTrue SFBool\neventOut inputFalse SFBool\n"
         "eventOut inputNegate SFBool\nexposedField metadata SFNode = x3d\n"},
        {"BooleanToggle", "SnBooleanToggle",
         "eventIn* set_boolean SFBool\nexposedField toggle SFBool = FALSE\n"
         "exposedField metadata SFNode = x3d\n"},
        {"BooleanTrigger", "SnBooleanTrigger",
         "eventIn* set_triggerTime SFTime\neventOut triggerTrue SFBool\n"
         "exposedField metadata SFNode = x3d\n"},
        {"IntegerTrigger", "SnIntegerTrigger",
         "eventIn* set_boolean SFBool\nexposedField integerKey SFInt32 = -1\n"
         "eventOut triggerValue SFInt32\nexposedField metadata SFNode = x3d\n"},
        {"TimeTrigger", "SnTimeTrigger",
         "eventIn* set_boolean SFBool\neventOut triggerTime SFTime\n"
         "exposedField metadata SFNode = x3d\n"},
        {"BooleanSequencer", "SnBooleanSequencer",
         "eventIn* next SFBool\neventIn* previous SFBool\neventIn* set_fraction SFFloat\n"
         "exposedField key MFFloat = []\nexposedField keyValue MFBool = []\n"
         "eventOut value SFBool\nexposedField metadata SFNode = x3d\n"},
        {"IntegerSequencer", "SnIntegerSequencer",
         "eventIn* next SFBool\neventIn* previous SFBool\neventIn* set_fraction SFFloat\n"
         "exposedField key MFFloat = []\nexposedField keyValue MFInt32 = []\n"
         "eventOut value SFInt32\nexposedField metadata SFNode = x3d\n"},
        {"NodeSequencer", "SnNodeSequencer",
         "eventIn* next SFBool\neventIn* previous SFBool\neventIn* set_fraction SFFloat\n"
         "exposedField key MFFloat = []\nexposedField keyValue MFNode = []\n"
         "eventOut value SFNode\nexposedField metadata SFNode = x3d\n"},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_TRUE(node->IsA(SnChildNode::info)) << c.typeName;
        EXPECT_EQ(describeFieldTable(node), c.table) << c.typeName;
        node->Release();
    }
}

namespace {

const char* const utilities = R"(#VRML V2.0 utf8
DEF F BooleanFilter { }
DEF T BooleanToggle { }
DEF BT BooleanTrigger { }
DEF IT IntegerTrigger { }
DEF IK IntegerTrigger { integerKey 7 }
DEF TT TimeTrigger { }
DEF B BooleanSequencer { key [ 0 0.5 ] keyValue [ TRUE FALSE ] }
DEF I IntegerSequencer { keyValue [ 1 2 3 ] }
DEF M IntegerSequencer { key [ 0 0.5 1 ] keyValue [ 7 8 ] }
DEF One IntegerSequencer { key [ 0 1 ] keyValue [ 5 ] }
DEF None IntegerSequencer { key [ 0 1 ] }
# A toggle that drives a filter: routes deliver the events.
DEF T2 BooleanToggle { }
DEF F2 BooleanFilter { }
ROUTE T2.toggle_changed TO F2.set_boolean
)";

class EventUtilities : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so player has to stay declared
    // before w, whose text is read for it.
    EventUtilities() : player(new GPlayer), w(NodeTextWorld::fromText(utilities, player))
    {
        player->AddRef();
    }
    ~EventUtilities() override { player->Release(); }
    // A world that failed to read stops the test here, before its body looks up any names.
    void SetUp() override { ASSERT_TRUE(w.ok()) << w.reporter.all(); }

    std::string fraction(const char* name, float f)
    {
        sendEvent(w.def(name), "set_fraction", SnSFFloat(f));
        // Returns everything logged since the last take, so a test must empty the log before its
        // first call.
        return log.take();
    }

    GPlayer* player;
    NodeTextWorld w;
    EventLog log;
};

}  // namespace

TEST_F(EventUtilities, FilterSplitsAndNegates)
{
    log.watch(w.def("F"), {"inputTrue", "inputFalse", "inputNegate"});
    sendEvent(w.def("F"), "set_boolean", SnSFBool(true));
    sendEvent(w.def("F"), "set_boolean", SnSFBool(true));
    // The second TRUE is passed on just like the first: the filter does not hold back repeated
    // values.
    EXPECT_EQ(log.take(), "inputTrue=TRUE inputNegate=FALSE inputTrue=TRUE inputNegate=FALSE");
    sendEvent(w.def("F"), "boolean", SnSFBool(false));
    // The name without its set_ prefix reaches the same input. inputFalse carries the FALSE that
    // came in, and only inputNegate turns it round.
    EXPECT_EQ(log.take(), "inputFalse=FALSE inputNegate=TRUE");
    // An event of another type is not a boolean.
    sendEvent(w.def("F"), "set_boolean", SnSFFloat(1));
    // The float 1 is dropped and not converted to TRUE.
    EXPECT_EQ(log.take(), "");
}

TEST_F(EventUtilities, ToggleFlipsOnTrueOnly)
{
    log.watch(w.def("T"), {"toggle"});
    for (bool b : {true, false, true})
        sendEvent(w.def("T"), "set_boolean", SnSFBool(b));
    // From FALSE the first TRUE flips to TRUE, the FALSE in the middle sends nothing, and the last
    // TRUE flips back.
    EXPECT_EQ(log.take(), "toggle=TRUE toggle=FALSE");

    // Along a route: the toggle's output reaches the filter.
    log.watch(w.def("F2"), {"inputTrue", "inputFalse", "inputNegate"});
    sendEvent(w.def("T2"), "set_boolean", SnSFBool(true));
    // Only F2 is watched here, not T2, so these events can only have come over the route.
    EXPECT_EQ(log.take(), "inputTrue=TRUE inputNegate=FALSE");
    sendEvent(w.def("T2"), "set_boolean", SnSFBool(true));
    EXPECT_EQ(log.take(), "inputFalse=FALSE inputNegate=TRUE");
    // The exposed toggle is also set directly.
    sendEvent(w.def("T2"), "set_toggle", SnSFBool(true));
    // Two flips had brought the toggle back to FALSE; setting it sends the new value on over the
    // route as a flip does.
    EXPECT_EQ(log.take(), "inputTrue=TRUE inputNegate=FALSE");
}

TEST_F(EventUtilities, TriggersSendTheirValues)
{
    log.watch(w.def("BT"), {"triggerTrue"});
    for (double t : {0.0, -5.0, 12.0})
        sendEvent(w.def("BT"), "set_triggerTime", SnSFTime(t));
    // The time itself is not looked at: zero and negative times trigger as well.
    EXPECT_EQ(log.take(), "triggerTrue=TRUE triggerTrue=TRUE triggerTrue=TRUE");

    log.watch(w.def("IT"), {"triggerValue"});
    log.watch(w.def("IK"), {"triggerValue"});
    sendEvent(w.def("IT"), "set_boolean", SnSFBool(false));
    sendEvent(w.def("IK"), "set_boolean", SnSFBool(true));
    sendEvent(w.def("IK"), "set_boolean", SnSFBool(false));
    // IT sends its default key, -1. A FALSE triggers as much as a TRUE, so the boolean's value
    // does not matter either.
    EXPECT_EQ(log.take(), "triggerValue=-1 triggerValue=7 triggerValue=7");

    log.watch(w.def("TT"), {"triggerTime"});
    // The time sent is the player's current one; the boolean event brings none along.
    player->setTime(42.5);
    sendEvent(w.def("TT"), "set_boolean", SnSFBool(false));
    EXPECT_EQ(log.take(), "triggerTime=42.5");

    // Without a player the time is 0.
    SnNode* lone = newNodeByTypeName("TimeTrigger");
    // Made by the factory and not by reading a world, so this node has no player to ask.
    log.watch(lone, {"triggerTime"});
    sendEvent(lone, "set_boolean", SnSFBool(true));
    EXPECT_EQ(log.take(), "triggerTime=0");
    lone->Release();
}

TEST_F(EventUtilities, SequencersStepWithoutBlending)
{
    log.watch(w.def("B"), {"value"});
    // 0.25 lies between the keys 0 and 0.5 and gives the value of the lower one; a key's own value
    // starts exactly at the key. Fractions outside the keys give the first or the last value.
    EXPECT_EQ(fraction("B", 0.25f), "value=TRUE");
    EXPECT_EQ(fraction("B", 0.5f), "value=FALSE");
    EXPECT_EQ(fraction("B", 1), "value=FALSE");
    EXPECT_EQ(fraction("B", -1), "value=TRUE");
    EXPECT_EQ(fraction("B", 0.25f), "value=TRUE");

    // Without keys the values share 0 to 1 evenly; negative fractions mirror.
    log.watch(w.def("I"), {"value"});
    // Three values sit at 0, 0.5 and 1, so the fraction times 2, cut to a whole number, is the
    // index: 0.49 gives 0.98 and index 0, 0.99 gives 1.98 and index 1. A NaN finds no value, so
    // nothing is sent.
    const struct {
        float fraction;
        const char* sent;
    } even[] = {{0.49f, "value=1"}, {0.5f, "value=2"},
                {0.99f, "value=2"}, {1, "value=3"},
                {-0.5f, "value=2"}, {std::numeric_limits<float>::quiet_NaN(), ""}};
    for (const auto& c : even)
        EXPECT_EQ(fraction("I", c.fraction), c.sent) << c.fraction;

    // More keys than values: only as many keys as values take part.
    log.watch(w.def("M"), {"value"});
    // Key 1 has no value to go with it, so 0.5 is the last key that counts and 8 holds from there
    // on.
    EXPECT_EQ(fraction("M", 0.9f), "value=8");
    EXPECT_EQ(fraction("M", 1), "value=8");
    EXPECT_EQ(fraction("M", 0.2f), "value=7");

    log.watch(w.def("One"), {"value"});
    EXPECT_EQ(fraction("One", 0.3f), "value=5");
    // With a single value the fraction makes no difference, even far outside the keys.
    EXPECT_EQ(fraction("One", 7), "value=5");
    log.watch(w.def("None"), {"value"});
    // Without values there is nothing to send.
    EXPECT_EQ(fraction("None", 0.3f), "");

    // next and previous are accepted and change nothing.
    sendEvent(w.def("I"), "next", SnSFBool(true));
    sendEvent(w.def("I"), "previous", SnSFBool(true));
    EXPECT_EQ(log.take(), "");
    // Still the 2 sent for -0.5, as the NaN after it left the field alone.
    EXPECT_EQ(static_cast<SnIntegerSequencer*>(w.def("I"))->value.getValue(), 2);
}

namespace {

// Records each node a path walk visits, with the element index its parent's path level shows.
class PathRecorder : public GPathTraversal {
public:
    int Do(GNode* node) override
    {
        // Written before the base class goes on to the children, so a parent comes before them in
        // the text. The cast relies on every node in the walk being an SnNode.
        visits += static_cast<SnNode*>(node)->GetType();
        // The node a walk starts from has no parent level, so currentPath is null there and no
        // index is written.
        if (currentPath)
            visits += "@" + std::to_string(currentPath->index);
        visits += " ";
        return GPathTraversal::Do(node);
    }
    std::string visits;
};

}  // namespace

TEST(SnNodeSequencer, SendsNodesAndLetsEveryNodeWalksReachThem)
{
    GPlayer* player = new GPlayer;
    player->AddRef();
    {
        // The world lives in an inner block, so its nodes are gone before the player is released.
        NodeTextWorld w = NodeTextWorld::fromText(R"(#VRML V2.0 utf8
DEF S NodeSequencer { key [ 0 0.5 ] keyValue [ DEF A Group { } DEF B Transform { } ] }
)",
                                                  player);
        ASSERT_TRUE(w.ok()) << w.reporter.all();
        auto* s = static_cast<SnNodeSequencer*>(w.def("S"));
        sendEvent(s, "set_fraction", SnSFFloat(0.75f));
        EXPECT_EQ(s->value.getValue(), w.def("B"));
        sendEvent(s, "set_fraction", SnSFFloat(0.1f));
        EXPECT_EQ(s->value.getValue(), w.def("A"));
        // Sending has to mark the field as set, not merely change the node it points to.
        EXPECT_FALSE(s->value.isDefaultValue());

        // A path walk that visits every node enters keyValue, each node with its index; one
        // that does not visits none of them.
        PathRecorder all;
        all.traverseAll = true;
        s->Traverse(all);
        EXPECT_EQ(all.visits, "NodeSequencer Group@0 Transform@1 ");
        // Each level added on the way down has been taken off again once the walk is back at its
        // start.
        EXPECT_EQ(all.currentPath, nullptr);
        // Leaves traverseAll at its default, so the walk stops at the sequencer itself.
        PathRecorder some;
        s->Traverse(some);
        EXPECT_EQ(some.visits, "NodeSequencer ");
    }
    player->Release();
}
