// Interpolators in a world read from text: fractions arrive along routes from a driving
// ScalarInterpolator whose keys equal its values, so that it passes each fraction on exactly.

#include <gtest/gtest.h>

#include <limits>

#include "nodes/animation/SnListInterpolators.h"
#include "nodes/animation/SnValueInterpolators.h"
#include "nodes/grouping/SnTransform.h"
#include "player/GPlayer.h"
#include "support/NodeTestSupport.h"

namespace {

// Each test parses this one text into a new world, sets a fraction on Clock and reads the results
// straight from the nodes Clock is routed to. Every tick reaches all of those nodes, so a value
// read later is the one left by the last tick, and a counter sees only the ticks made after it was
// connected. The tests cover keyed, keyless and mismatched lists, then the blends of each value
// type. The last three tests leave the shared world aside: they set up a node routed to itself, a
// single node without keys, and a route chain that ends in transforms driven by a player's timer.
const char* const world = R"(#VRML V2.0 utf8
DEF Clock ScalarInterpolator {
  key      [ -1 -0.75 0 0.25 0.4 0.5 0.7 0.75 1 2 ]
  keyValue [ -1 -0.75 0 0.25 0.4 0.5 0.7 0.75 1 2 ]
}
DEF S ScalarInterpolator { key [ 0 1 ] keyValue [ 10 20 ] }
DEF E ScalarInterpolator { keyValue [ 0 10 20 ] }
DEF M ScalarInterpolator { key [ 0 0.5 1 ] keyValue [ 1 2 ] }
DEF Empty ScalarInterpolator { key [ 0 1 ] }
DEF P PositionInterpolator { key [ 0 0.5 1 ] keyValue [ 0 0 0, 2 4 6, 4 4 4 ] }
DEF C ColorInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 0 1 ] }
DEF O OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 1, 0 1 0 7.2832 ] }
DEF K CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1, 2 2 2, 4 4 4, 9 9 9 ] }
DEF K3 CoordinateInterpolator { key [ 0 1 2 ] keyValue [ 1 1 1, 2 2 2 ] }
DEF K0 CoordinateInterpolator { keyValue [ 0 0 0, 2 2 2, 4 4 4 ] }
DEF N NormalInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 1 0 ] }
DEF One Coordinate2Interpolator { key [ 0 1 ] keyValue [ 3 4 ] }
ROUTE Clock.value_changed TO S.set_fraction
ROUTE Clock.value_changed TO E.set_fraction
ROUTE Clock.value_changed TO M.set_fraction
ROUTE Clock.value_changed TO Empty.set_fraction
ROUTE Clock.value_changed TO P.set_fraction
ROUTE Clock.value_changed TO C.set_fraction
ROUTE Clock.value_changed TO O.set_fraction
ROUTE Clock.value_changed TO K.set_fraction
ROUTE Clock.value_changed TO K3.set_fraction
ROUTE Clock.value_changed TO K0.fraction
ROUTE Clock.value_changed TO N.set_fraction
ROUTE Clock.value_changed TO One.set_fraction
)";

class InterpolatorWorld : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no value, counter or default flag carries over
    // from one test to the next.
    InterpolatorWorld() : w(NodeTextWorld::fromText(world)) { }
    // A fatal failure in SetUp keeps gtest from running the test body, so a text that fails to
    // parse stops here, before a test looks up nodes by name.
    void SetUp() override { ASSERT_TRUE(w.ok()) << w.reporter.all(); }

    // The cast is unchecked, so T must be the class behind the type named in the world text. For
    // instance, the Coordinate2Interpolator called One is an SnCoordinateInterpolator2D.
    template <class T> T* node(const char* name) { return static_cast<T*>(w.def(name)); }
    // Counts the events that leave the named node's output from now on.
    EventCounter* count(const char* name)
    {
        auto* counter = new EventCounter;
        w.def(name)->getEventOut("value_changed")->addConnection(counter, false);
        return counter;
    }
    // Use only fractions that are keys of Clock. At a key Clock sends the stored value itself,
    // while between two keys it would send a blend that may differ in the last bits. A new
    // fraction goes into both key and keyValue, at the same place.
    void tick(float fraction)
    {
        // The field lives on the stack, so the pointer passed on is good only for the length of
        // this call.
        SnSFFloat f(fraction);
        node<SnScalarInterpolator>("Clock")->set_fraction(&f);
    }

    NodeTextWorld w;
};

}  // namespace

TEST_F(InterpolatorWorld, ScalarAtKeysBetweenAndBeyond)
{
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.all();
    auto* s = node<SnScalarInterpolator>("S");
    EventCounter* events = count("S");
    // S maps 0..1 onto 10..20, so 0.25 gives 10 + 0.25 * 10 = 12.5, while -1 and 2 are held at the
    // end values. The fractions 2 and 1 stand side by side so that 20 is sent twice running.
    const struct {
        float fraction, value;
    } cases[] = {{0.25f, 12.5f}, {-1, 10}, {2, 20}, {1, 20}, {0, 10}, {0.5f, 15}};
    for (const auto& c : cases) {
        tick(c.fraction);
        EXPECT_FLOAT_EQ(s->value.getValue(), c.value) << c.fraction;
    }
    EXPECT_EQ(events->count, 6);  // also when the value repeats
    EXPECT_FALSE(s->value.isDefaultValue());
    // The depth must be back at 0 once a tick is over, or the node would still look as if it were
    // in the middle of an evaluation.
    EXPECT_EQ(s->evaluationDepth, 0);
}

TEST_F(InterpolatorWorld, NoKeysSpreadsTheValuesEvenly)
{
    auto* e = node<SnScalarInterpolator>("E");
    const struct {
        float fraction, value;
    } cases[] = {{0.75f, 15}, {-0.75f, 15}, {1, 20}, {0, 0}, {2, 20}};
    for (const auto& c : cases) {
        tick(c.fraction);
        EXPECT_FLOAT_EQ(e->value.getValue(), c.value) << c.fraction;
    }
}

TEST_F(InterpolatorWorld, MismatchedCountsReadNothingOutOfRange)
{
    // More keys than values: only the first two keys take part.
    auto* m = node<SnScalarInterpolator>("M");
    // The values 1 and 2 belong to the keys 0 and 0.5, and 0.25 lies halfway between them. From
    // 0.5 on the last value holds, so 0.7 gives 2; taking the key 1 into account would need a
    // third value.
    tick(0.25f);
    EXPECT_FLOAT_EQ(m->value.getValue(), 1.5f);
    tick(0.7f);
    EXPECT_FLOAT_EQ(m->value.getValue(), 2);
    tick(2);
    EXPECT_FLOAT_EQ(m->value.getValue(), 2);

    // No keyValue: no event at all.
    EventCounter* none = count("Empty");
    tick(0.5f);
    EXPECT_EQ(none->count, 0);
    EXPECT_TRUE(node<SnScalarInterpolator>("Empty")->value.isDefaultValue());

    // Five points over two keys: slices of two, point 4 never used.
    auto* k = node<SnCoordinateInterpolator>("K");
    tick(0.5f);
    ASSERT_EQ(k->value.getNum(), 2);
    // Five points over two keys make 5 / 2 = 2 points a key: points 0 and 1 for the first, 2 and 3
    // for the second. Halfway, the first pair gives (0 + 2) / 2 = 1 and the second (1 + 4) / 2 =
    // 2.5.
    EXPECT_EQ(k->value[0], Point3<float>(1, 1, 1));
    EXPECT_EQ(k->value[1], Point3<float>(2.5f, 2.5f, 2.5f));
    tick(2);
    ASSERT_EQ(k->value.getNum(), 2);
    EXPECT_EQ(k->value[1], Point3<float>(4, 4, 4));

    // Fewer points than keys: every fraction sends an empty list.
    auto* k3 = node<SnCoordinateInterpolator>("K3");
    EventCounter* k3Events = count("K3");
    // Two points over three keys leave 2 / 3 = 0 points a key. The fractions try the first key, a
    // place between keys, the middle key and the last key, since each of these could read a point
    // that is not there.
    for (float f : {0.f, 0.5f, 1.f, 2.f})
        tick(f);
    EXPECT_EQ(k3->value.getNum(), 0);
    EXPECT_EQ(k3Events->count, 4);
}

TEST_F(InterpolatorWorld, VectorColourAndRotationBlends)
{
    tick(0.25f);
    // P has a key at 0.5, so 0.25 is halfway through the first span, from (0, 0, 0) to (2, 4, 6),
    // and 0.75 halfway through the second, from (2, 4, 6) to (4, 4, 4). The halves are exact in
    // floats, so no tolerance is needed.
    EXPECT_EQ(node<SnPositionInterpolator>("P")->value.getValue(), Point3<float>(1, 2, 3));
    tick(0.75f);
    EXPECT_EQ(node<SnPositionInterpolator>("P")->value.getValue(), Point3<float>(3, 4, 5));

    // Red to blue through the hue midpoint: green.
    tick(0.5f);
    // Red has hue 0 and blue 240 degrees, which puts the middle at 120, green. A blend of the red,
    // green and blue parts would give the purple (0.5, 0, 0.5) instead.
    const Point3<float> green = node<SnColorInterpolator>("C")->value.getValue();
    EXPECT_NEAR(green.x, 0, 1e-5);
    EXPECT_NEAR(green.y, 1, 1e-5);
    EXPECT_NEAR(green.z, 0, 1e-5);

    // The same rotation plus a full turn: no turn is made on the way.
    for (float f : {0.25f, 0.5f, 0.75f}) {
        tick(f);
        const Rotation r = node<SnOrientationInterpolator>("O")->value.getValue();
        // The end angle 7.2832 is 1 plus a full turn of 6.2832. Blending the bare angles would
        // give 4.14 at the halfway point instead of 1. Absolute values are compared because a
        // rotation stays the same when both axis and angle change sign.
        EXPECT_NEAR(std::fabs(r.angle), 1, 1e-3) << f;
        EXPECT_NEAR(std::fabs(r.y), 1, 1e-3) << f;
    }

    auto* n = node<SnNormalInterpolator>("N");
    tick(0.5f);
    ASSERT_EQ(n->value.getNum(), 1);
    // The result has unit length: 0.7071 is 1 / sqrt(2), while the plain mean of the two normals
    // would be (0.5, 0.5, 0).
    EXPECT_NEAR(n->value[0].x, 0.70710678f, 1e-6);
    EXPECT_NEAR(n->value[0].y, 0.70710678f, 1e-6);

    // No keys over three points: one point, the blend of the frames around the fraction.
    auto* k0 = node<SnCoordinateInterpolator>("K0");
    tick(0.5f);
    // Without keys each point is a frame of its own, at 0, 0.5 and 1. The fraction 0.5 therefore
    // meets the middle point, 2, and 0.75 lies halfway from 2 to 4.
    ASSERT_EQ(k0->value.getNum(), 1);
    EXPECT_EQ(k0->value[0], Point3<float>(2, 2, 2));
    tick(0.75f);
    EXPECT_EQ(k0->value[0], Point3<float>(3, 3, 3));

    // One point: that point, on every fraction.
    auto* one = node<SnCoordinateInterpolator2D>("One");
    EventCounter* oneEvents = count("One");
    tick(0.25f);
    tick(1);
    // One point over two keys would come to no points a key, as with K3, yet a single point is
    // sent as it is and not as an empty list.
    ASSERT_EQ(one->value.getNum(), 1);
    EXPECT_EQ(one->value[0], Point2d<float>(3, 4));
    EXPECT_EQ(oneEvents->count, 2);
}

TEST(SnInterpolatorLoop, OutputRoutedToItsOwnInputEvaluatesOnce)
{
    NodeTextWorld w = NodeTextWorld::fromText(R"(#VRML V2.0 utf8
DEF L ScalarInterpolator { key [ 0 1 ] keyValue [ 1 0 ] }
ROUTE L.value_changed TO L.set_fraction
)");
    ASSERT_TRUE(w.ok()) << w.reporter.all();
    auto* l = static_cast<SnScalarInterpolator*>(w.def("L"));
    auto* counter = new EventCounter;
    l->value.addConnection(counter, false);
    // L turns f into 1 - f, so following the loop would feed 0.75 back in after 0.25 and overwrite
    // the first result. One event for each fraction, three in all, shows that the output is not
    // evaluated again.
    for (float f : {0.25f, 0.f, 1.f}) {  // blended, first-key and last-key paths
        SnSFFloat fraction(f);
        l->set_fraction(&fraction);
        EXPECT_FLOAT_EQ(l->value.getValue(), 1 - f) << f;
        EXPECT_EQ(l->evaluationDepth, 0);
    }
    EXPECT_EQ(counter->count, 3);
}

TEST(SnInterpolatorNaN, NotANumberSendsNothingWithoutKeys)
{
    SnNode* node = newNodeByTypeName("ScalarInterpolator");
    auto* s = static_cast<SnScalarInterpolator*>(node);
    // Only keyValue is filled, so the node takes the path that spreads values evenly, where the
    // fraction itself decides which values are read. NaN fails every ordered comparison, so checks
    // against 0 and 1 alone would not stop it.
    s->keyValue.set("[ 0 10 20 ]");
    auto* counter = new EventCounter;
    s->value.addConnection(counter, false);
    SnSFFloat nan(std::numeric_limits<float>::quiet_NaN());
    s->set_fraction(&nan);
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(s->evaluationDepth, 0);
    // A node from newNodeByTypeName is released without an AddRef, unlike the player below, which
    // is made with new.
    node->Release();
}

TEST(SnAnimationChain, FractionsAndTicksMoveATransform)
{
    GPlayer* player = new GPlayer;
    // The world made in the inner block uses this player. The block ends before the Release below,
    // so the world is gone while the test still holds its reference.
    player->AddRef();
    {
        NodeTextWorld w = NodeTextWorld::fromText(R"(#VRML V2.0 utf8
DEF Box Transform { children Shape { geometry Box { } } }
DEF Path PositionInterpolator { key [ 0 1 ] keyValue [ -2 0 0, 2 0 0 ] }
ROUTE Path.value_changed TO Box.set_translation
DEF Lift Transform { }
DEF Follow PositionDamper { tau 0.2 }
ROUTE Path.value_changed TO Follow.set_destination
ROUTE Follow.value_changed TO Lift.translation
)",
                                                  player);
        ASSERT_TRUE(w.ok()) << w.reporter.all();
        auto* box = static_cast<SnTransform*>(w.def("Box"));
        auto* lift = static_cast<SnTransform*>(w.def("Lift"));
        auto* path = static_cast<SnPositionInterpolator*>(w.def("Path"));
        const struct {
            float fraction, x;
        } cases[] = {{0, -2}, {0.25f, -1}, {1, 2}};
        for (const auto& c : cases) {
            SnSFFloat f(c.fraction);
            path->set_fraction(&f);
            EXPECT_EQ(box->translation.getValue(), Point3<float>(c.x, 0, 0)) << c.fraction;
        }
        // The damper follows the last destination as the player's clock runs.
        player->followerTimer.OnTimeUpdate(0);
        // Sixty steps of 0.1 bring the clock to 6, which is 30 times the tau of 0.2. The
        // comparison after the loop is exact, so the damper has to end on the destination itself
        // and not merely close to it.
        for (int i = 1; i <= 60; ++i)
            player->followerTimer.OnTimeUpdate(i / 10.0);
        EXPECT_EQ(lift->translation.getValue(), Point3<float>(2, 0, 0));
        // Once it has arrived, the damper must leave the timer's active list, or it would go on
        // being updated at every tick.
        EXPECT_TRUE(player->followerTimer.getActiveList().empty());
    }
    player->Release();
}
