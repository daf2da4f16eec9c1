// The viewpoint-animation script: its ends, its field-of-view blend, a centre that stays on the
// view axis, and the plain blend that GCameraValue::InterpolateTarget falls back to.

#include "nodes/animation/CInterpolatorAsVrmlScript.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/math/Rotation.h"
#include "player/GPlayer.h"
#include "scenegraph/SnDB.h"
#include "support/WorldText.h"
#include "view/GCameraValue.h"

namespace {

// Runs the player's view interpolation through whole steps and compares the resulting views with
// both ends, with worked values and with the plain blend in GCameraValue. The fixture borrows the
// script from a new GPlayer; Step hands it both views and the centre, then the fraction, and reads
// the view back. A collecting reporter is the current one throughout a test, and teardown requires
// it to be empty. The last test goes in through GCameraValue instead, to show when the script is
// used.
Quaternation Turn(float x, float y, float z, float angle)
{
    Quaternation q;
    q.SetAxisRotation(x, y, z, angle);
    return q;
}

// Compares orientations by where they send a vector, since q and -q differ in their components yet
// turn v alike.
Point3<float> Turned(const Quaternation& q, const Point3<float>& v)
{
    Vector3t<float> axis;
    double angle;
    q.GetAxisRotation(axis, angle);
    return RotateOnly(RotationAxisMatrix(axis, angle), v);
}

// The tolerance holds for each component by itself, so with the default two points may lie about
// 0.0017 apart.
void ExpectNear(const Point3<float>& a, const Point3<float>& b, float tolerance = 1e-3f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

class ViewpointAnimationScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        // The reporter is exchanged before the player is made, so messages from building the
        // player and its script are collected too.
        previous = GReporter::current;
        GReporter::current = &reporter;
        player = new GPlayer;
        player->AddRef();
        script = player->getInterpolateTargetScript();
        // A fatal failure here skips the test body, but gtest still runs TearDown, which releases
        // the player and restores the reporter.
        ASSERT_TRUE(script && script->IsReady());
    }
    void TearDown() override
    {
        player->Term();
        player->Release();
        // The compiled-in text reads and runs without a message.
        EXPECT_EQ("", reporter.all());
        // The reporter is a member of the fixture, so the global pointer must stop naming it
        // before the fixture is destroyed.
        GReporter::current = previous;
    }

    struct View {
        Point3<float> position;
        Quaternation orientation;
        float fov;
    };
    View Step(const View& from, const View& to, const Point3<float>& centre, float f)
    {
        // Both ends and the centre go in before the fraction, so that the fraction is evaluated
        // against this step's values and not the last one's.
        script->setFrom(from.position, from.orientation, from.fov);
        script->setDest(to.position, to.orientation, to.fov);
        script->setCenter(centre);
        script->set_fraction(f);
        View now {};
        script->getCurr(&now.position, &now.orientation, &now.fov);
        return now;
    }

    worldtext::CollectingReporter reporter;
    GReporter* previous = nullptr;
    GPlayer* player = nullptr;
    CInterpolatorAsVrmlScript* script = nullptr;
};

TEST_F(ViewpointAnimationScript, EndsAreTheViewsAndEqualViewsStay)
{
    const View a {{0, 0, 10}, Turn(0, 1, 0, 0), 0.785398f};
    const View b {{20, 3, 0}, Turn(0, 1, 0, 1.5707964f), 0.5f};
    const Point3<float> centre(0, 0, 0);
    for (float f : {0.0f, 1.0f}) {
        SCOPED_TRACE(f);
        const View& end = f == 0 ? a : b;
        const View now = Step(a, b, centre, f);
        ExpectNear(now.position, end.position);
        // The turned -z axis is the viewing direction.
        ExpectNear(Turned(now.orientation, {0, 0, -1}), Turned(end.orientation, {0, 0, -1}));
        EXPECT_NEAR(now.fov, end.fov, 1e-5);
    }
    // b looks along -x from height 3, so the centre lies 3 units off its view axis; with equal
    // ends the view must stay put all the same.
    for (float f : {0.0f, 0.3f, 0.5f, 1.0f}) {
        SCOPED_TRACE(f);
        const View now = Step(b, b, centre, f);
        ExpectNear(now.position, b.position);
        ExpectNear(Turned(now.orientation, {0, 1, 0}), Turned(b.orientation, {0, 1, 0}));
        EXPECT_NEAR(now.fov, b.fov, 1e-5);
    }
}

TEST_F(ViewpointAnimationScript, FieldOfViewBlendsThroughTheArctangent)
{
    const Point3<float> centre(0, 0, 0);
    const View a {{0, 0, 10}, Turn(0, 1, 0, 0), 0.5f};
    const View b {{0, 0, 10}, Turn(0, 1, 0, 0), 1.0f};
    // The factor 1.7 turns 0.5 and 1 into 0.85 and 1.7; their arctangents, 0.7045 and 1.0391,
    // average 0.8718, whose tangent 1.1896 divided by 1.7 gives 0.69978. A linear blend would give
    // 0.75.
    const double expected = std::tan((std::atan(0.85) + std::atan(1.7)) / 2) / 1.7;
    EXPECT_NEAR(Step(a, b, centre, 0.5f).fov, expected, 1e-5);
    EXPECT_NEAR(expected, 0.69978, 1e-5);
    const View same {{0, 0, 10}, Turn(0, 1, 0, 0), 0.785398f};
    for (float f : {0.25f, 0.5f, 0.75f})
        EXPECT_NEAR(Step(same, same, centre, f).fov, 0.785398f, 1e-5) << f;
}

// Both views look at the centre from different distances and sides: the in-between views keep
// looking at it, where a plain blend of position and orientation looks past it.
TEST_F(ViewpointAnimationScript, ACentreAheadOfBothViewsStaysOnTheViewAxis)
{
    const Point3<float> centre(1, 2, 3);
    // a stands 10 in front of the centre looking along -z, b stands 20 to its right looking along
    // -x, so both look straight at it.
    const View a {centre + Point3<float>(0, 0, 10), Turn(0, 1, 0, 0), 0.785398f};
    const View b {centre + Point3<float>(20, 0, 0), Turn(0, 1, 0, 1.5707964f), 0.785398f};
    for (float f : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        SCOPED_TRACE(f);
        const View now = Step(a, b, centre, f);
        const Point3<float> toCentre = (centre - now.position).Normalized();
        ExpectNear(toCentre, Turned(now.orientation, {0, 0, -1}).Normalized());
    }
    GCameraValue from, to, plain;
    from.position = a.position;
    from.orientation = a.orientation;
    to.position = b.position;
    to.orientation = b.orientation;
    // With a null script the plain blend runs: the position halves to centre + (10, 0, 5) and the
    // heading to 45 degrees, which leaves a cosine of about 0.949 to the centre, under the 0.99
    // below.
    plain.InterpolateTarget(from, to, centre, 0.5f, nullptr);
    const Point3<float> look = Turned(plain.orientation, {0, 0, -1}).Normalized();
    EXPECT_LT(look.Dot((centre - plain.position).Normalized()), 0.99f);
}

TEST_F(ViewpointAnimationScript, InterpolateTargetUsesTheScriptUnlessLinear)
{
    GCameraValue a, b, viaScript, plain, linear;
    a.position = Point3<float>(0, 0, 10);
    a.fieldOfView = b.fieldOfView = 0.785398f;
    a.width = 2, a.height = 2, a.perspective = 1;
    b.position = Point3<float>(20, 0, 0);
    b.orientation = Turn(0, 1, 0, 1.5707964f);
    b.width = 4, b.height = 6, b.perspective = 0;
    // Differs from the centre passed to the call, so that overwriting the member would show.
    viaScript.center = Point3<float>(7, 7, 7);
    viaScript.InterpolateTarget(a, b, Point3<float>(0, 0, 0), 0.5f, script);
    plain.Interpolate(a, b, 0.5f);
    // The motion about the centre differs from the straight blend; the projection values blend
    // linearly either way and the centre member is left alone.
    EXPECT_GT((viaScript.position - plain.position).Length(), 1.0f);
    EXPECT_FLOAT_EQ(3, viaScript.width);
    EXPECT_FLOAT_EQ(4, viaScript.height);
    EXPECT_FLOAT_EQ(0.5f, viaScript.perspective);
    ExpectNear(viaScript.center, Point3<float>(7, 7, 7));
    // The flag is set on the destination alone; it outweighs the script that is still passed, and
    // the result takes it over.
    b.linear = true;
    linear.InterpolateTarget(a, b, Point3<float>(0, 0, 0), 0.5f, script);
    ExpectNear(linear.position, plain.position);
    EXPECT_TRUE(linear.linear);
}

}  // namespace
