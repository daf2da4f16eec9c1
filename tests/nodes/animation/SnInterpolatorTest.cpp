// Interpolators: the two key searches, the field tables made through the node factory, and
// evaluation driven along routes in a world read from text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nodes/animation/SnListInterpolators.h"
#include "nodes/animation/SnValueInterpolators.h"
#include "scenegraph/SnConnectionBase.h"
#include "support/NodeTestSupport.h"

namespace {

// Counts the events of the field it is attached to.
class SharedEventCounter : public SnConnectionBase {
public:
    explicit SharedEventCounter(int& n) : count(n) { }
    int OnTrigger(SnField*) override
    {
        ++count;
        return 0;
    }
    // The count belongs to whoever made the connection and has to outlive it, as each event writes
    // through this reference.
    int& count;
};

// Calls the input directly, without a route, so the node has evaluated when this returns. The node
// must be an interpolator, since the cast is unchecked.
void sendFraction(SnNode* node, float f)
{
    SnSFFloat fraction(f);
    static_cast<SnInterpolatorNode*>(node)->set_fraction(&fraction);
}

}  // namespace

TEST(SnInterpolatorFindKey, KeyedSearch)
{
    // The key 0.5 appears twice, at indices 1 and 2, as for a value that jumps: a hit on it gives
    // the first, while 0.6 blends on from the second.
    const float keys[] = {0, 0.5f, 0.5f, 1};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Result 1 means a blend between two neighbours: 0.6 lies between indices 2 and 3 with t =
    // (0.6 - 0.5) / (1 - 0.5) = 0.2. With 0, at or before the first key, and with 2, on a later
    // key or past the end, lower and upper are the same and t is 0.
    const struct {
        float fraction;
        int n, result, lower, upper;
        float t;
    } cases[] = {
        {-1, 4, 0, 0, 0, 0},      {0, 4, 0, 0, 0, 0},       {0.5f, 4, 2, 1, 1, 0},
        {0.6f, 4, 1, 2, 3, 0.2f}, {0.4f, 4, 1, 0, 1, 0.8f}, {1, 4, 2, 3, 3, 0},
        {7, 4, 2, 3, 3, 0},       {nan, 4, 2, 1, 1, 0},     {0, 1, 0, 0, 0, 0},
        {0.3f, 1, 2, 0, 0, 0},    {nan, 3, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // No valid answer is -9, so an output that the search forgets to write fails the checks.
        int lower = -9, upper = -9;
        float t = -9;
        EXPECT_EQ(SnInterpolatorNode::findKey(c.fraction, c.n, keys, lower, upper, t), c.result)
            << c.fraction << " over " << c.n;
        EXPECT_EQ(lower, c.lower) << c.fraction;
        EXPECT_EQ(upper, c.upper) << c.fraction;
        EXPECT_NEAR(t, c.t, 1e-6) << c.fraction;
    }
}

TEST(SnInterpolatorFindKey, EvenlySpacedSearch)
{
    // The fraction is scaled by n - 1: 0.75 over 3 gives 1.5, so indices 1 and 2 with t 0.5. Here
    // a result of 2 does mean a blend, unlike in the keyed search, and 0 means none. 1e30 must be
    // capped before it becomes an integer, which could not hold it; a NaN gives index -1, for no
    // value.
    const struct {
        float fraction;
        int n, result, lower, upper;
        float t;
    } cases[] = {
        {0.25f, 3, 1, 0, 1, 0.5f}, {-0.25f, 3, 1, 0, 1, 0.5f},
        {1, 3, 0, 2, 2, 0},        {7, 3, 0, 2, 2, 0},
        {0.75f, 3, 2, 1, 2, 0.5f}, {0.6f, 1, 0, 0, 0, 0},
        {1e30f, 3, 0, 2, 2, 0},    {std::numeric_limits<float>::quiet_NaN(), 3, 0, -1, -1, 0},
    };
    for (const auto& c : cases) {
        int lower = -9, upper = -9;
        float t = -9;
        EXPECT_EQ(SnInterpolatorNode::findKey(c.fraction, c.n, lower, upper, t), c.result)
            << c.fraction << " over " << c.n;
        EXPECT_EQ(lower, c.lower) << c.fraction;
        EXPECT_EQ(upper, c.upper) << c.fraction;
        EXPECT_NEAR(t, c.t, 1e-6) << c.fraction;
    }
}

TEST(SnInterpolatorFactory, EveryTypeHasItsTable)
{
    // Two type names, CoordinateInterpolator2D and Coordinate2Interpolator, lead to the same class
    // and so to the same table.
    const struct {
        const char* typeName;
        const char* className;
        const char* keyValue;
        const char* value;
        const char* valueDefault;
    } cases[] = {
        {"ScalarInterpolator", "SnScalarInterpolator", "MFFloat", "SFFloat", "0"},
        {"ColorInterpolator", "SnColorInterpolator", "MFColor", "SFColor", "0 0 0"},
        {"PositionInterpolator", "SnPositionInterpolator", "MFVec3f", "SFVec3f", "0 0 0"},
        {"PositionInterpolator2D", "SnPositionInterpolator2D", "MFVec2f", "SFVec2f", "0 0"},
        {"OrientationInterpolator", "SnOrientationInterpolator", "MFRotation", "SFRotation",
         "0 0 1 0"},
        {"CoordinateInterpolator", "SnCoordinateInterpolator", "MFVec3f", "MFVec3f", "[]"},
        {"CoordinateInterpolator2D", "SnCoordinateInterpolator2D", "MFVec2f", "MFVec2f", "[]"},
        {"Coordinate2Interpolator", "SnCoordinateInterpolator2D", "MFVec2f", "MFVec2f", "[]"},
        {"NormalInterpolator", "SnNormalInterpolator", "MFVec3f", "MFVec3f", "[]"},
    };
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.typeName);
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_TRUE(node->IsA(SnInterpolatorNode::info)) << c.typeName;
        EXPECT_TRUE(node->IsA(SnChildNode::info)) << c.typeName;
        const std::string expected = std::string("eventIn* set_fraction SFFloat\n") +
            "exposedField key MFFloat = []\n" + "exposedField keyValue " + c.keyValue + " = []\n" +
            "eventOut value " + c.value + "\n" + "exposedField metadata SFNode = x3d\n";
        EXPECT_EQ(describeFieldTable(node), expected) << c.typeName;
        GString text;
        // The table shows no default for an output, so the starting value is read from the field
        // as text.
        node->getField("value")->get(text);
        EXPECT_STREQ(text.getString(), c.valueDefault) << c.typeName;
        // The output answers to its VRML97 name, the input to its short one.
        EXPECT_EQ(node->getEventOut("value_changed"), node->getField("value")) << c.typeName;
        EXPECT_GE(node->getFieldData()->getEventInIndex(node, "fraction", false), 0);
        // A new node is not in the middle of an evaluation, so the depth has to start at 0.
        EXPECT_EQ(static_cast<SnInterpolatorNode*>(node)->evaluationDepth, 0);
        node->Release();
    }
}

TEST(SnInterpolatorBlend, OrientationAndColourHalfway)
{
    SnNode* o = newNodeByTypeName("OrientationInterpolator");
    auto* orientation = static_cast<SnOrientationInterpolator*>(o);
    orientation->key.set("[ 0 1 ]");
    // The second angle is just short of a half turn, so the shorter arc still runs by way of +y;
    // at a full half turn both ways would be equally long.
    orientation->keyValue.set("[ 0 1 0 0, 0 1 0 3.14159 ]");
    sendFraction(o, 0.5f);
    const Rotation r = orientation->value.getValue();
    EXPECT_NEAR(r.angle * r.y, 1.5708, 1e-4);  // about +y, or -angle about -y
    EXPECT_NEAR(std::fabs(r.y), 1, 1e-5);
    o->Release();

    // Hue blended as a plain number: red (0) to magenta (0.833) passes green halfway.
    SnNode* c = newNodeByTypeName("ColorInterpolator");
    auto* colour = static_cast<SnColorInterpolator*>(c);
    colour->key.set("[ 0 1 ]");
    colour->keyValue.set("[ 1 0 0, 1 0 1 ]");
    sendFraction(c, 0.5f);
    const Point3<float> v = colour->value.getValue();
    // Half of 0.833 is 0.4167, or 150 degrees: full green with blue halfway up towards cyan at
    // 180. The shorter way round the colour circle would instead pass 330 degrees, which is 1 0
    // 0.5.
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 1, 1e-5);
    EXPECT_NEAR(v.z, 0.5, 1e-5);
    c->Release();
}
