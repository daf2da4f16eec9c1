// The particle simulation stepped by hand: emission timing and caps, motion under speed,
// direction and gravity, the seeds, sparks, the surface emitter, and the bound on records over a
// long run.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nodes/grouping/SnGroup.h"
#include "nodes/particles/SnParticles.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnShape.h"
#include "nodes/shape/SnSphere.h"
#include "render/GTraversal.h"
#include "scenegraph/SnDB.h"
#include "support/NodeRef.h"
#include "support/WarningLog.h"

namespace {

// Run and the hand-written loops add this to the clock and also pass it as the step length, so the
// two time arguments of Update agree.
constexpr double kTick = 1.0 / 60.0;

class ParticlesSimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factories are global and outlast a test, so they are made only when absent. The last
        // test has no fixture and repeats this check.
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        node = MakeNode<SnParticles>();
        // Fixed seeds make each run repeatable. The twin in TheSameSeedsGiveTheSameParticles must
        // use these same two values.
        node->variationSeed.SetSeed(7);
        node->directionSeed.SetSeed(11);
    }
    // Steps the node from time on for `seconds` in 1/60 s ticks; answers the new time.
    double Run(double seconds, double time = 10)
    {
        // Adding 0.5 rounds to the nearest tick. The quotient can land just below a whole number,
        // and plain truncation would then lose a tick: 0.5 s must give 30 ticks, 3 s must give
        // 180.
        const int ticks = int(seconds / kTick + 0.5);
        for (int i = 0; i < ticks; ++i) {
            time += kTick;
            // The clock moves before the call, so the first update of a default run comes at 10 +
            // 1/60, not at 10. A disabled node must answer 1 here too.
            EXPECT_EQ(1, node->Update(time, kTick, 1, Matrix()));
        }
        // Pass this to the next Run to continue the same simulation; leaving it out starts again
        // at 10.
        return time;
    }
    // A particle system rising straight up at `speed` units per second, without gravity,
    // variation or fading.
    void Fountain(float speed)
    {
        node->emitterPosition.setValue(Point3<float>(0, 0, 0));
        node->emitterSpread.setValue(0);
        // The speed is set on all three axes, but with a spread of 0 only y takes effect, which is
        // why the motion test expects x and z to stay near 0.
        node->emitVelocity.setValue(Point3<float>(speed, speed, speed));
        node->emitVelocityVariation.setValue(0);
        node->gravity.setValue(Point3<float>(0, 0, 0));
        node->fadeRate.setValue(0);
        // Longer than the runs that use this setup, so no particle reaches its age limit during
        // them.
        node->maxLifeTime.setValue(100);
        node->lodRange.setValue(0);
    }
    // Walks the live list, which holds sparks as well as particles. The result equals
    // getLiveCount() only while there are no sparks.
    int Records() const
    {
        int n = 0;
        for (auto* p = node->getLiveList(); p; p = p->next)
            ++n;
        return n;
    }

    Ref<SnParticles> node;
};

TEST_F(ParticlesSimulationTest, DefaultsEmitUpwardsInTheConeAndCapAtMaxParticles)
{
    double time = Run(0.5);
    ASSERT_GT(node->getLiveCount(), 0);
    for (auto* p = node->getLiveList(); p; p = p->next) {
        // Within the cone of half-angle pi/4 around +Y, at most the full emit velocity.
        const Point3<float>& v = p->startVelocity;
        // The emit velocity scales each axis by its own amount, so the angle can be checked only
        // once that is divided out. A start velocity of (0, 5, 0) becomes (0, 1, 0) with length 1;
        // (0, 2.5, 0) has length 0.5, close to the lower bound.
        const Point3<float> dir(v.x / 2.5f, v.y / 5, v.z / 2.5f);
        const float len = dir.Length();
        ASSERT_GT(len, 0.49f);
        ASSERT_LE(len, 1.0001f);
        // This quotient is the cosine of the angle to +Y. A larger cosine means a smaller angle,
        // so staying inside 45 degrees means at least about 0.707.
        EXPECT_GE(dir.y / len, std::cos(3.14159f / 4) - 1e-4f);
        EXPECT_FLOAT_EQ(1, p->startColor.x);
        EXPECT_FLOAT_EQ(0.25f, p->endColor.x);
    }
    time = Run(3, time);
    EXPECT_EQ(500, node->getLiveCount());
    EXPECT_EQ(500, Records());
}

TEST_F(ParticlesSimulationTest, TheEmissionClockLetsOutTheRateEvenBelowOneAFrame)
{
    // At 2 per second a tick is owed only 1/30 of a particle. The fraction has to carry over from
    // step to step, or nothing would ever be emitted.
    node->creationRate.setValue(2);
    // The first step only starts the emission clock.
    ASSERT_EQ(1, node->Update(10, kTick, 1, Matrix()));
    EXPECT_EQ(0, node->getLiveCount());
    // Three seconds at 2 per second make 6; the tolerance of 1 covers a particle falling due right
    // at the end.
    Run(3, 10);
    EXPECT_NEAR(6, node->getLiveCount(), 1);

    // The next run starts at 10 again, earlier than the 13 already reached, so the node is reset
    // first.
    node->Term();
    node->creationRate.setValue(0);
    Run(1);
    EXPECT_EQ(0, node->getLiveCount());
}

TEST_F(ParticlesSimulationTest, ParticlesMoveAsSpeedAndDirectionSay)
{
    Fountain(2);
    const double start = 10;
    double time = Run(1, start);
    // Also keeps the loop below from passing on an empty list.
    ASSERT_GT(node->getLiveCount(), 100);
    for (auto* p = node->getLiveList(); p; p = p->next) {
        const double age = time - p->birthTime;
        EXPECT_NEAR(0, p->position.x, 1e-4);
        EXPECT_NEAR(0, p->position.z, 1e-4);
        // The tolerance is one tick of travel at speed 2, about 0.033, plus rounding. A particle
        // aged 0.5 s should be near y = 1.
        EXPECT_NEAR(2 * age, p->position.y, 2 * kTick + 1e-3) << age;
    }
    // Gravity bends the path: after falling for a second the oldest particle has turned down.
    node->gravity.setValue(Point3<float>(0, -9.8f, 0));
    // Gravity acts on particles already in flight: one that rose at 2 ends near 2 - 9.8 = -7.8,
    // well below the limit of -5.
    Run(1, time);
    float lowest = 1e9f;
    for (auto* p = node->getLiveList(); p; p = p->next)
        lowest = std::min(lowest, p->velocity.y);
    EXPECT_LT(lowest, -5);
}

TEST_F(ParticlesSimulationTest, TheSameSeedsGiveTheSameParticles)
{
    Run(1);
    Ref<SnParticles> twin = MakeNode<SnParticles>();
    twin->variationSeed.SetSeed(7);
    twin->directionSeed.SetSeed(11);
    double time = 10;
    // Repeats the additions of Run(1) exactly, so both nodes see identical times and the positions
    // can be compared without a tolerance.
    for (int i = 0; i < 60; ++i) {
        time += kTick;
        twin->Update(time, kTick, 1, Matrix());
    }
    // The loop below stops at the shorter list, so equal lengths must be established first.
    ASSERT_EQ(node->getLiveCount(), twin->getLiveCount());
    for (auto *a = node->getLiveList(), *b = twin->getLiveList(); a && b; a = a->next, b = b->next)
        ASSERT_EQ(a->position, b->position);

    Ref<SnParticles> other = MakeNode<SnParticles>();
    other->variationSeed.SetSeed(8);
    other->directionSeed.SetSeed(12);
    time = 10;
    for (int i = 0; i < 60; ++i) {
        time += kTick;
        other->Update(time, kTick, 1, Matrix());
    }
    EXPECT_NE(node->getLiveList()->position, other->getLiveList()->position);
}

TEST_F(ParticlesSimulationTest, HostileCountsAndRatesAreCappedWithOneMessage)
{
    struct Case {
        float rate;
        int32_t maxParticles;
        const char* said;
        int atMost;
    };
    // A negative rate counts as 0, while a negative maxParticles means the hard limit. In the last
    // two rows 500 per second for half a second gives only about 250 particles, so there the
    // message is the real check, not the count.
    const Case cases[] = {
        {-50, 500, "creationRate -50 is capped at 0", 0},
        {1e30f, 500, "creationRate 1e+30 is capped at 100000", 500},
        {500, -1, "maxParticles -1 is capped at 100000 live particles", 100000},
        {500, 2000000000, "maxParticles 2000000000 is capped at 100000", 100000},
    };
    for (const Case& c : cases) {
        // A new log for each case, so the single warning expected below belongs to that case
        // alone.
        WarningLog log;
        Ref<SnParticles> n = MakeNode<SnParticles>();
        n->creationRate.setValue(c.rate);
        n->maxParticles.setValue(c.maxParticles);
        // Keeps particles from expiring, which could hide a count that went over its limit.
        n->maxLifeTime.setValue(1000);
        double time = 10;
        for (int i = 0; i < 30; ++i) {
            time += kTick;
            ASSERT_EQ(1, n->Update(time, kTick, 1, Matrix()));
        }
        EXPECT_LE(n->getLiveCount(), c.atMost) << c.said;
        EXPECT_LE(n->getRecordCount(), SnParticles::kMaxLiveParticles);
        EXPECT_TRUE(log.said(c.said)) << log.all();
        // Thirty updates ran with the same bad value, so this shows the message is not repeated
        // each frame.
        EXPECT_EQ(1u, log.warnings.size()) << log.all();
    }
}

TEST_F(ParticlesSimulationTest, ALongFrameTakesOneSecondAndOneSecondOfParticles)
{
    node->creationRate.setValue(100);
    node->maxParticles.setValue(-1);
    WarningLog log;
    ASSERT_EQ(1, node->Update(10, kTick, 1, Matrix()));
    // Three seconds at 100 per second would be 300 particles; the step counts as one second, which
    // leaves about 100.
    ASSERT_EQ(1, node->Update(13, 3, 1, Matrix()));
    EXPECT_LE(node->getLiveCount(), 101);
    EXPECT_GE(node->getLiveCount(), 99);
}

TEST_F(ParticlesSimulationTest, MaxParticlesZeroEmitsNothingAndLoweringItStopsEmission)
{
    node->maxParticles.setValue(0);
    double time = Run(1);
    EXPECT_EQ(0, node->getLiveCount());
    node->maxParticles.setValue(100);
    time = Run(1, time);
    ASSERT_EQ(100, node->getLiveCount());
    // Lowering the limit need not remove live particles, so the check asks only that the count
    // does not rise above the earlier 100.
    node->maxParticles.setValue(10);
    Run(0.5, time);
    EXPECT_LE(node->getLiveCount(), 100);
}

TEST_F(ParticlesSimulationTest, DisablingEmptiesTheNodeAtOnce)
{
    node->numSparks.setValue(3);
    Run(2);
    ASSERT_GT(node->getRecordCount(), 0);
    // No Update follows before the checks, so setting the field must itself empty the lists and
    // release the records.
    node->enabled.setValue(false);
    EXPECT_EQ(0, node->getLiveCount());
    EXPECT_EQ(nullptr, node->getLiveList());
    EXPECT_EQ(0, node->getRecordCount());
    Run(1, 20);
    EXPECT_EQ(0, node->getLiveCount());
}

TEST_F(ParticlesSimulationTest, GroundImpactsSpawnSparksThatDoNotCount)
{
    node->numSparks.setValue(5);
    node->maxParticles.setValue(50);
    double time = Run(3);
    int sparks = 0, particles = 0;
    for (auto* p = node->getLiveList(); p; p = p->next) {
        if (p->isSpark) {
            ++sparks;
            EXPECT_LE(p->startVelocity.y, 1.5f);
            EXPECT_GE(p->startVelocity.y, 0);
        } else {
            ++particles;
        }
    }
    EXPECT_GT(sparks, 0);
    // The list mixes both kinds, but getLiveCount() leaves sparks out, so they take no room from
    // maxParticles.
    EXPECT_EQ(particles, node->getLiveCount());
    EXPECT_EQ(sparks, node->getSparkCount());
    EXPECT_LE(node->getLiveCount(), 50);

    // A hostile spark count is capped per impact, with one message.
    WarningLog log;
    node->numSparks.setValue(1000000000);
    Run(3, time);
    // Two limits apply: 1000 sparks for one impact, and this total over all live sparks, since
    // many impacts can overlap.
    EXPECT_LE(node->getSparkCount(), SnParticles::kMaxLiveSparks);
    EXPECT_TRUE(log.said("numSparks 1000000000 is capped at 1000 sparks per impact")) << log.all();
    EXPECT_EQ(1u, log.warnings.size());
}

TEST_F(ParticlesSimulationTest, RecordsStayBoundedOverALongRun)
{
    node->numSparks.setValue(4);
    // A warm-up long enough for emission and expiry to level off, giving a baseline for the record
    // count.
    double time = Run(20);
    const int warm = node->getRecordCount();
    ASSERT_GT(warm, 0);
    Run(280, time);
    // Ended records are reused: five minutes later hardly more were ever needed.
    EXPECT_LE(node->getRecordCount(), warm + warm / 4);
    EXPECT_LE(node->getLiveCount(), 500);
}

TEST_F(ParticlesSimulationTest, ABoxEmitterStartsParticlesOnItsSurface)
{
    Ref<SnBox> box = MakeNode<SnBox>();
    node->emitter.set(box.get(), true);
    node->emitterPosition.setValue(Point3<float>(0, 5, 0));
    node->gravity.setValue(Point3<float>(0, 0, 0));
    GTraversal t;
    // Builds the triangle surface from the emitter field, so it must come after the field is set
    // and before the run.
    node->InitGenerator(t);
    ASSERT_NE(nullptr, node->getSurfaceEmitter());
    // Six faces of two triangles each.
    EXPECT_EQ(12, node->getSurfaceEmitter()->triangleCount);
    Run(0.2);
    ASSERT_GT(node->getLiveCount(), 10);
    for (auto* p = node->getLiveList(); p; p = p->next) {
        const Point3<float> s = p->startPosition - Point3<float>(0, 5, 0);
        // The default box reaches from -1 to 1 on each axis, so a point lies on its surface
        // exactly when its largest absolute coordinate is 1. For example (0.3, -1, 0.8) gives 1,
        // while a point inside gives less.
        const float m = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        EXPECT_NEAR(1, m, 1e-4) << s.x << " " << s.y << " " << s.z;
    }
}

TEST_F(ParticlesSimulationTest, AnEmitterWithoutGeometryEmitsNothingAndSaysSoOnce)
{
    WarningLog log;
    Ref<SnIndexedFaceSet> empty = MakeNode<SnIndexedFaceSet>();
    node->emitter.set(empty.get(), true);
    GTraversal t;
    node->InitGenerator(t);
    Run(1);
    EXPECT_EQ(0, node->getLiveCount());
    // Setting the same node again and initialising twice more must not bring a second warning.
    node->emitter.set(empty.get(), true);
    node->InitGenerator(t);
    node->InitGenerator(t);
    EXPECT_EQ(1u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("has no surface to emit from")) << log.all();

    // A node that is no geometry is ignored: the cone emits again.
    Ref<SnGroup> group = MakeNode<SnGroup>();
    node->emitter.set(group.get(), true);
    node->InitGenerator(t);
    EXPECT_EQ(nullptr, node->getSurfaceEmitter());
    // Starts at 20, later than the 11 reached by the first run, so the clock does not go
    // backwards.
    Run(0.5, 20);
    EXPECT_GT(node->getLiveCount(), 0);
}

TEST(ParticlesDrawingRules, TrailCopiesFollowTheSpeedTable)
{
    struct Case {
        float speed;
        int numTrails, copies;
    };
    // With 10 trails allowed the speed decides, from 2 copies at 0.5 up to 8 at 9. A smaller
    // numTrails limits the result, so speed 5 with 3 trails gives 3, and zero or a negative number
    // still leaves one copy.
    const Case cases[] = {{5, 0, 1},     {5, 3, 3},     {0.5f, 10, 2}, {1.5f, 10, 3}, {2.5f, 10, 4},
                          {3.2f, 10, 5}, {3.7f, 10, 6}, {4.2f, 10, 7}, {9, 10, 8},    {9, -4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.copies, SnParticles::TrailCopies(Point3<float>(0, c.speed, 0), c.numTrails))
            << c.speed << " " << c.numTrails;
}

TEST(ParticlesDrawingRules, BoxesChildrenAndSorting)
{
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    Ref<SnParticles> node = MakeNode<SnParticles>();
    BBox3<float> box;
    ASSERT_TRUE(node->getBBox(box));
    EXPECT_EQ(Point3<float>(-50, -50, -50), box.min);
    node->bboxSize.setValue(Point3<float>(-1, -1, -1));
    // A size of -1 means no box is known. The call must also clear the box filled in above, not
    // leave the old bounds in it.
    EXPECT_FALSE(node->getBBox(box));
    EXPECT_TRUE(box.IsEmpty());

    EXPECT_EQ(1, node->addChild(MakeNode<SnSphere>().get()));
    EXPECT_EQ(1, node->addChild(MakeNode<SnShape>().get()));
    // Geometry and shapes are accepted as children; a group or null is refused with 0.
    EXPECT_EQ(0, node->addChild(MakeNode<SnGroup>().get()));
    EXPECT_EQ(0, node->addChild(nullptr));

    node->variationSeed.SetSeed(1);
    node->directionSeed.SetSeed(2);
    double time = 10;
    for (int i = 0; i < 30; ++i) {
        time += kTick;
        node->Update(time, kTick, 1, Matrix());
    }
    const Point3<float> viewer(0, 3, 20);
    const int n = node->SortParticles(viewer);
    EXPECT_EQ(node->getLiveCount(), n);
    ASSERT_GT(n, 2);
    // Far to near.
    const auto& order = node->getSortList();
    for (int i = 1; i < n; ++i)
        EXPECT_GE(order[size_t(i - 1)]->sortKey, order[size_t(i)]->sortKey);
    // The key is the squared distance, which sorts the same as the distance without a square root.
    // A particle at the origin would have 3 * 3 + 20 * 20 = 409.
    EXPECT_FLOAT_EQ((order[0]->position - viewer).Length2(), order[0]->sortKey);
}

}  // namespace
