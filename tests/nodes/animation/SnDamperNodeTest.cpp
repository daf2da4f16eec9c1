// The damper nodes in worlds run by a player's follower timer: field tables, the initial motion,
// set_destination and set_value, routed parameters, parameters a world cannot run with, rotations
// along the shorter arc, point lists, and prototype instances.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AnimationTestSupport.h"
#include "nodes/animation/SnDamperNodes.h"
#include "player/GPlayer.h"
#include "render/GTraversal.h"
#include "scenegraph/SnProtoInstance.h"
#include "support/NodeTestSupport.h"
#include "support/WarningLog.h"

// Drives the damper nodes through a GPlayer's follower timer and checks what they send, when they
// start and settle, and which parameters they really run with. The DamperWorld fixture reads a
// VRML text for the player, gives the timer time 0 as its first update and then steps it by 0.1 s.
// Events go in through sendEvent and come out through a watched EventLog or the value_changed
// field, while the length of the timer's active list tells how many dampers still move. read has
// to come before def, which looks names up in the world it made. The factory test alone needs no
// world.
TEST(SnDamperFactory, EveryTypeHasItsTable)
{
    const struct {
        const char* typeName;
        const char* className;
        const char* type;
        const char* value;
    } cases[] = {
        {"ScalarDamper", "SnScalarDamper", "SFFloat", "0"},
        {"ColorDamper", "SnColorDamper", "SFColor", "0 0 0"},
        {"CoordinateDamper", "SnCoordinateDamper", "MFVec3f", "[]"},
        {"OrientationDamper", "SnOrientationDamper", "SFRotation", "0 0 1 0"},
        {"PositionDamper", "SnPositionDamper", "SFVec3f", "0 0 0"},
        {"PositionDamper2D", "SnPositionDamper2D", "SFVec2f", "0 0"},
        {"PositionDamper4D", "SnPositionDamper4D", "SFVec4f", "0 0 0 0"},
        {"TexCoordDamper2D", "SnTexCoordDamper2D", "MFVec2f", "[]"},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_TRUE(node->IsA(SnX3DDamperNode::info)) << c.typeName;
        const std::string type = c.type, value = c.value;
        // The tables differ only in the value type and its default, so one pattern with both
        // filled in serves the whole list.
        const std::string expected = "exposedField metadata SFNode = x3d\n"
                                     "eventOut isActive SFBool\n"
                                     "exposedField tau SFFloat = 1\n"
                                     "exposedField tolerance SFFloat = -1\n"
                                     "exposedField order SFInt32 = 3\n"
                                     "eventIn* set_destination " +
            type + "\neventIn* set_value " + type + "\neventOut value_changed " + type +
            "\nexposedField initialDestination " + type + " = " + value +
            "\nexposedField initialValue " + type + " = " + value + "\n";
        EXPECT_EQ(describeFieldTable(node), expected) << c.typeName;
        // Starts at a value that is neither answer, so the check shows that the call writes 1 for
        // a damper.
        int kind = -1;
        EXPECT_TRUE(IsDamperNode(GName(c.typeName)));
        EXPECT_TRUE(IsFollowerNode(GName(c.typeName), &kind));
        EXPECT_EQ(kind, 1);
        node->Release();
    }
    // For a type that is no follower the call must still write kind, as 0; the next call shows
    // that a null pointer is accepted as well.
    int kind = -1;
    EXPECT_FALSE(IsFollowerNode(GName("Transform"), &kind));
    EXPECT_EQ(kind, 0);
    EXPECT_FALSE(IsFollowerNode(GName("ScalarChaser"), nullptr));
    EXPECT_FALSE(IsDamperNode(GName("ScalarInterpolator")));
}

namespace {

class DamperWorld : public ::testing::Test {
protected:
    DamperWorld() : player(new GPlayer) { player->AddRef(); }
    ~DamperWorld() override
    {
        // The world goes first because its moving dampers leave the player's timer as they die, so
        // the player must still exist. The log is still there too, as members are destroyed after
        // this body.
        world.reset();
        player->Release();
    }
    void read(const char* body)
    {
        world.reset(new NodeTextWorld(
            NodeTextWorld::fromText((std::string("#VRML V2.0 utf8\n") + body).c_str(), player)));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(world->ok()) << world->reporter.all();
        player->followerTimer.OnTimeUpdate(0);  // the first update: elapsed 0
    }
    template <class T = SnNode> T* def(const char* name)
    {
        // The cast is unchecked: the caller must name the class that the text gives this node.
        return static_cast<T*>(world->def(name));
    }
    // Ticks the player's follower timer every 0.1 s of world time.
    void tick(int n = 1)
    {
        // The time is worked out from the running count instead of being summed, so rounding does
        // not pile up, and it goes on rising over several calls.
        for (int i = 0; i < n; ++i)
            player->followerTimer.OnTimeUpdate(++ticks * 0.1);
    }
    size_t moving() const { return player->followerTimer.getActiveList().size(); }

    GPlayer* player;
    std::unique_ptr<NodeTextWorld> world;
    EventLog log;
    int ticks = 0;
};

}  // namespace

TEST_F(DamperWorld, InitialMotionSendsNoStartButAnEnd)
{
    read("DEF D ScalarDamper { initialValue 0 initialDestination 10 }");
    auto* d = def<SnScalarDamper>("D");
    log.watch(d, {"isActive"});
    EventCounter* values = new EventCounter;
    d->value_changed.addConnection(values, false);
    // The initial value and destination differ, so the damper is on the timer without any event
    // having been sent to it.
    EXPECT_EQ(moving(), 1u);
    tick();
    EXPECT_EQ(values->count, 1);
    EXPECT_GT(d->value_changed.getValue(), 0);
    EXPECT_LT(d->value_changed.getValue(), 10);
    // Thirty seconds against a tau of 1 are ample to settle. The comparison with 10 can then be
    // exact, because a settled damper holds the destination itself and not a value close to it.
    tick(300);
    EXPECT_EQ(d->value_changed.getValue(), 10);
    EXPECT_EQ(log.take(), "isActive=FALSE");
    EXPECT_EQ(moving(), 0u);
    const int sent = values->count;
    tick(3);
    EXPECT_EQ(values->count, sent);  // settled: nothing more
}

TEST_F(DamperWorld, DestinationValueAndRoutedParameters)
{
    // Both key values of the interpolator are 0, so whatever fraction it gets, it sends 0 along
    // the route to tau.
    read(R"(DEF D PositionDamper { initialValue 1 1 1 initialDestination 1 1 1 }
DEF Tau ScalarInterpolator { key [ 0 1 ] keyValue [ 0 0 ] }
ROUTE Tau.value_changed TO D.tau
)");
    auto* d = def<SnPositionDamper>("D");
    log.watch(d, {"isActive", "value_changed"});
    // Value and destination are equal, so the damper never joined the timer.
    EXPECT_EQ(moving(), 0u);

    // The current destination again: nothing.
    sendEvent(d, "set_destination", SnSFVec3f(1, 1, 1));
    EXPECT_EQ(log.take(), "");

    // set_value at rest: isActive TRUE, then the value at once.
    sendEvent(d, "set_value", SnSFVec3f(0, 0, 0));
    EXPECT_EQ(log.take(), "isActive=TRUE value_changed=0 0 0");
    tick();
    EXPECT_GT(d->value_changed.getValue().x, 0);

    // A routed tau of 0 makes the next tick jump, while the node's field keeps its value.
    sendEvent(def("Tau"), "set_fraction", SnSFFloat(0.5f));
    EXPECT_EQ(d->tau.getValue(), 1);
    // Drops the value_changed event of the tick above, so that the next take holds only what the
    // jump sends.
    log.take();
    tick();
    // The final value goes out before isActive turns FALSE, both within one tick.
    EXPECT_EQ(log.take(), "value_changed=1 1 1 isActive=FALSE");

    // Changing order or the initial values afterwards leaves the motion alone.
    d->order.setValue(0);
    // The damper rests at 1 1 1; if this field were read again, it would set off for 5 5 5 and
    // show up in the log and on the active list.
    d->initialDestination.setValue(Point3<float>(5, 5, 5));
    tick();
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(moving(), 0u);
}

TEST_F(DamperWorld, ParametersTheEngineCannotRunWithAreMended)
{
    // Has to exist before read, since the warnings come while the world is loaded.
    WarningLog warnings;
    read(R"(DEF High ScalarDamper { order 9 initialDestination 1 }
DEF Low ScalarDamper { order -3 initialDestination 1 }
DEF Back ScalarDamper { tau -2 initialDestination 1 }
)");
    EXPECT_TRUE(warnings.said("ScalarDamper High: order 9 is outside 0 to 5; 5 is used"))
        << warnings.all();
    EXPECT_TRUE(warnings.said("order -3 is outside 0 to 5; 0 is used")) << warnings.all();
    EXPECT_TRUE(warnings.said("ScalarDamper Back: tau -2 is below 0; 0 is used")) << warnings.all();
    // The damper member holds the values in use, limited to 0 to 5 for order and to 0 or more for
    // tau, while the node's fields keep what was read.
    EXPECT_EQ(def<SnScalarDamper>("High")->damper.order, 5);
    EXPECT_EQ(def<SnScalarDamper>("Low")->damper.order, 0);
    EXPECT_EQ(def<SnScalarDamper>("Back")->damper.tau, 0);
    EXPECT_EQ(def<SnScalarDamper>("High")->order.getValue(), 9);  // the field as read

    // All three run and settle; a routed negative tau is mended the same way.
    tick(400);
    EXPECT_EQ(moving(), 0u);
    for (const char* name : {"High", "Low", "Back"})
        EXPECT_EQ(def<SnScalarDamper>(name)->value_changed.getValue(), 1) << name;
    // Until now High ran with the default tau of 1, so the 0 below can only come from this event.
    sendEvent(def("High"), "tau", SnSFFloat(-1));
    EXPECT_EQ(def<SnScalarDamper>("High")->damper.tau, 0);
}

TEST_F(DamperWorld, OrientationFollowsTheShorterArcAndSettles)
{
    read(R"(DEF O OrientationDamper { initialValue 0 1 0 0 initialDestination 0 1 0 1.57 })");
    auto* o = def<SnOrientationDamper>("O");
    float last = 0;
    for (int i = 0; i < 5; ++i) {
        tick();
        const Rotation r = o->value_changed.getValue();
        // Start and goal share the y axis, so a step may change the angle but must not tilt the
        // axis.
        EXPECT_NEAR(r.y, 1, 1e-5);
        // Strict growth from 0 shows that the very first tick already turns, and that the five
        // ticks neither stall nor swing back.
        EXPECT_GT(r.angle, last);
        last = r.angle;
    }
    tick(300);
    EXPECT_NEAR(o->value_changed.getValue().angle, 1.57, 1e-4);
    EXPECT_EQ(moving(), 0u);

    // The same rotation a full turn on, -q of the current one: settles on the next tick
    // instead of ticking forever.
    log.watch(o, {"isActive"});
    // A full turn adds pi to the half angle, which flips the sign of every quaternion component.
    // Measured without regard to sign, the distance to the goal is 0; measured plainly, it would
    // never shrink to the tolerance.
    sendEvent(o, "set_destination", SnSFRotation(0, 1, 0, 1.57f + 2 * float(M_PI)));
    EXPECT_EQ(log.take(), "isActive=TRUE");
    tick();
    EXPECT_EQ(log.take(), "isActive=FALSE");
    EXPECT_EQ(moving(), 0u);

    // The identity is sent as 0 0 1 0.
    sendEvent(o, "set_value", SnSFRotation(0, 1, 0, 0));
    // A turn by 0 leaves no axis in the quaternion, so the y axis that was sent in does not come
    // back.
    EXPECT_EQ(o->value_changed.getValue(), Rotation(0, 0, 1, 0));
}

TEST_F(DamperWorld, PointListsGrowAtOnce)
{
    read(R"(DEF C CoordinateDamper {
  initialValue [ 1 1 1, 2 2 2, 3 3 3 ]
  initialDestination [ 1 1 1, 2 2 2, 3 3 3, 4 4 4, 5 5 5 ]
}
DEF T TexCoordDamper2D { initialDestination [ 1 0, 0 1 ] })");
    auto* c = def<SnCoordinateDamper>("C");
    tick();
    ASSERT_EQ(c->value_changed.getNum(), 5);
    // The fifth point has no initial value, yet it neither stays away nor jumps to its goal: after
    // one tick it is on its way between 0 and 5.
    EXPECT_GT(c->value_changed[4].x, 0);
    EXPECT_LT(c->value_changed[4].x, 5);
    tick(400);
    EXPECT_EQ(c->value_changed[4], Point3<float>(5, 5, 5));
    auto* t = def<SnTexCoordDamper2D>("T");
    // Without an initialValue the list starts empty and still takes the length of the destination.
    ASSERT_EQ(t->value_changed.getNum(), 2);
    EXPECT_EQ(t->value_changed[1], Point2d<float>(0, 1));
}

TEST_F(DamperWorld, EachPrototypeInstanceMovesOnItsOwn)
{
    read(R"(PROTO Mover [ field SFFloat to 1 ] {
  ScalarDamper { initialDestination IS to }
}
DEF A Mover { to 2 }
DEF B Mover { to 3 }
)");
    // Instances expand when a traversal first reaches them.
    GTraversal expand;
    // The expanded dampers have to end up on this player's timer, or the ticks below would not
    // reach them.
    expand.player = player;
    expand.Do(def("A"));
    expand.Do(def("B"));
    // The damper is the first node of the expanded body, hence index 0.
    auto* a = static_cast<SnScalarDamper*>(def<SnProtoInstance>("A")->getNodes().get1(0));
    auto* b = static_cast<SnScalarDamper*>(def<SnProtoInstance>("B")->getNodes().get1(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Were the body shared, both names would lead to one damper, which could not settle at 2 and
    // at 3.
    ASSERT_NE(a, b);
    tick(400);
    EXPECT_EQ(a->value_changed.getValue(), 2);
    EXPECT_EQ(b->value_changed.getValue(), 3);
}

TEST_F(DamperWorld, AMovingDamperThatGoesLeavesTheTimer)
{
    read("DEF D ColorDamper { initialDestination 1 0 0 }");
    EXPECT_EQ(moving(), 1u);
    // Destroys the damper in mid-motion; an entry left on the list would make the next tick call a
    // dead receiver.
    world.reset();
    EXPECT_EQ(moving(), 0u);
    tick();  // nothing left to reach
}
