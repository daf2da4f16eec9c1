// The damper engine: the filter chain over elapsed ticks, settling and the tolerance, the
// parameter check, and each value type's difference, distance and blend.

#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "nodes/animation/CDamper.h"
#include "nodes/animation/CFollowerTimer.h"

namespace {

// Listens to one engine: counts value and isActive calls, keeps the last value.
template <class T> struct Listener {
    explicit Listener(CTDamper<T>& d) : damper(d)
    {
        damper.valueOwner = this;
        damper.valueCB = [](void* owner, T& v) {
            auto* self = static_cast<Listener*>(owner);
            self->last = v;
            ++self->values;
        };
        damper.isActiveOwner = this;
        damper.isActiveCB = [](void* owner, bool active) {
            static_cast<Listener*>(owner)->activity += active ? "T" : "F";
        };
    }
    CTDamper<T>& damper;
    T last {};
    int values = 0;
    std::string activity;
};

// Ticks the timer every 0.1 s from time 0.
struct Clock {
    explicit Clock(CFollowerTimer& t) : timer(t) { timer.SetInitialTime(0); }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            timer.Tick(++ticks * 0.1);
    }
    CFollowerTimer& timer;
    int ticks = 0;
};

}  // namespace

TEST(CDamper, WorkedExampleSettlesExactlyOnTheDestination)
{
    CFollowerTimer timer;
    Clock clock(timer);
    CTDamper<float> damper(1, 1, 0, 10);
    damper.tolerance = -1;  // stands for 0.001
    Listener<float> listener(damper);
    timer.RegisterWithReceiver(&damper);  // already moving: joins at once, without an event
    EXPECT_TRUE(timer.isActive(&damper));
    clock.tick();
    EXPECT_NEAR(listener.last, 0.952, 5e-4);
    clock.tick();
    EXPECT_NEAR(listener.last, 1.813, 5e-4);
    while (damper.isActive && clock.ticks < 1000)
        clock.tick();
    EXPECT_EQ(clock.ticks, 93);
    EXPECT_EQ(listener.last, 10.0f);
    EXPECT_EQ(listener.values, 93);  // one per tick, the destination itself on the last
    EXPECT_EQ(listener.activity, "F");
    EXPECT_FALSE(timer.isActive(&damper));
    for (int k = 1; k <= CDamper::maxOrder; ++k)
        EXPECT_EQ(damper.stages[k], 10.0f) << k;

    // At rest: ticks cost nothing and send nothing.
    clock.tick(5);
    EXPECT_EQ(listener.values, 93);
}

TEST(CDamper, ToleranceZeroNeverSettles)
{
    CFollowerTimer timer;
    Clock clock(timer);
    CTDamper<float> damper(1, 1, 0, 10);
    damper.tolerance = 0;
    Listener<float> listener(damper);
    timer.RegisterWithReceiver(&damper);
    clock.tick(400);
    EXPECT_TRUE(damper.isActive);
    EXPECT_NEAR(listener.last, 10, 1e-5);  // as near as single precision steps go, still sent
    EXPECT_EQ(listener.values, 400);
    EXPECT_EQ(listener.activity, "");
}

TEST(CDamper, OrderZeroAndTauZeroJumpOnTheNextTick)
{
    CFollowerTimer timer;
    Clock clock(timer);
    CTDamper<float> direct(1, 0, 0, 0);
    Listener<float> d(direct);
    timer.RegisterWithReceiver(&direct);
    direct.set_destination(5);
    EXPECT_EQ(d.activity, "T");
    EXPECT_EQ(d.values, 0);  // nothing until the next tick
    clock.tick();
    EXPECT_EQ(d.last, 5.0f);
    EXPECT_EQ(d.activity, "TF");

    CTDamper<float> jump(0, 3, 1, 2);
    Listener<float> j(jump);
    timer.RegisterWithReceiver(&jump);
    clock.tick();
    EXPECT_EQ(j.values, 1);
    EXPECT_EQ(j.last, 2.0f);
    EXPECT_FALSE(jump.isActive);
}

TEST(CDamper, SetValueAndSetDestination)
{
    CFollowerTimer timer;
    Clock clock(timer);
    CTDamper<float> damper(1, 2, 3, 3);
    Listener<float> listener(damper);
    timer.RegisterWithReceiver(&damper);
    EXPECT_FALSE(timer.isActive(&damper));

    // The destination's own value: emitted, still at rest.
    damper.set_value(3);
    EXPECT_EQ(listener.values, 1);
    EXPECT_EQ(listener.activity, "");

    // Another value starts the motion and is emitted at once.
    damper.set_value(0);
    EXPECT_EQ(listener.activity, "T");
    EXPECT_EQ(listener.last, 0.0f);
    clock.tick(3);
    const float moved = damper.get_value();
    EXPECT_GT(moved, 0.0f);

    // set_value while moving resets every stage; the destination stays.
    damper.set_value(-1);
    for (int k = 1; k <= CDamper::maxOrder; ++k)
        EXPECT_EQ(damper.stages[k], -1.0f) << k;
    EXPECT_EQ(damper.stages[0], 3.0f);

    // Two ticks at one time: nothing moves, the value is sent again.
    clock.timer.Tick(clock.ticks * 0.1);
    EXPECT_EQ(listener.last, -1.0f);

    // The same destination again changes nothing.
    const int sent = listener.values;
    damper.set_destination(3);
    EXPECT_EQ(listener.values, sent);
    EXPECT_EQ(listener.activity, "T");
}

TEST(CDamper, ParameterCheck)
{
    const struct {
        double tau;
        int order;
        bool valid;
    } cases[] = {{1, 0, true},   {1, 5, true},     {0, 3, true},           {1, 6, false},
                 {1, -1, false}, {-0.5, 3, false}, {std::nan(""), 3, true}};
    for (const auto& c : cases) {
        bool threw = false;
        try {
            CTDamper<float> damper(c.tau, c.order, 0, 1);
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(threw, !c.valid) << c.tau << " " << c.order;
        EXPECT_EQ(CDamper::mfParametersValid(c.tau, c.order), c.valid);
    }
    CTDamper<float> damper(1, 3, 0, 1);
    damper.order = 9;
    EXPECT_THROW(damper.get_value(), std::exception);
    // Never ticked past its stages: an order out of range moves nothing.
    CFollowerTimer timer;
    timer.RegisterWithReceiver(&damper);
    timer.Tick(1);
    EXPECT_EQ(damper.stages[5], 0.0f);
}

TEST(CDamper, PointListsPadWithZeroPoints)
{
    using Trait = CTFollowerVarTrait<PointArray>;
    PointArray three, five;
    three.Append(Point3<float>(1, 1, 1));
    three.Append(Point3<float>(2, 2, 2));
    three.Append(Point3<float>(3, 3, 3));
    five = three;
    five.Append(Point3<float>(0, 0, 0));
    five.Append(Point3<float>(0, 0, 0));
    EXPECT_FALSE(Trait::Differs(three, five));
    EXPECT_EQ(Trait::Distance(three, five), 0);
    five[4] = Point3<float>(0, 3, 4);
    EXPECT_TRUE(Trait::Differs(three, five));
    EXPECT_DOUBLE_EQ(Trait::Distance(three, five), 5);
    PointArray half;
    Trait::Interpolate(half, three, five, 0.5);
    ASSERT_EQ(half.getLength(), 5);
    EXPECT_EQ(half[4], Point3<float>(0, 1.5f, 2));

    CFollowerTimer timer;
    Clock clock(timer);
    CTDamper<PointArray> damper(1, 3, three, three);
    Listener<PointArray> listener(damper);
    timer.RegisterWithReceiver(&damper);
    damper.set_destination(five);
    clock.tick();
    EXPECT_EQ(listener.last.getLength(), 5);  // grown at once
    EXPECT_GT(listener.last[4].z, 0);
    EXPECT_LT(listener.last[4].z, 4);
    PointArray two;
    two.Append(Point3<float>(7, 7, 7));
    two.Append(Point3<float>(8, 8, 8));
    damper.set_destination(two);
    clock.tick(300);
    EXPECT_FALSE(damper.isActive);
    ASSERT_EQ(listener.last.getLength(), 2);  // the destination's length on settling
    EXPECT_EQ(listener.last[1], Point3<float>(8, 8, 8));
}

TEST(CDamper, RotationsMeasureTheShorterArc)
{
    using Trait = CTFollowerVarTrait<Quaternation>;
    Quaternation q;
    q.SetAxisRotation(0, 1, 0, 1);
    const Quaternation minusQ(-q.x, -q.y, -q.z, -q.w);
    EXPECT_TRUE(Trait::Differs(q, minusQ));
    EXPECT_NEAR(Trait::Distance(q, minusQ), 0, 1e-9);
    Quaternation quarter;
    quarter.SetAxisRotation(0, 1, 0, M_PI / 2);
    EXPECT_NEAR(Trait::Distance(Quaternation(), quarter), M_PI / 2, 1e-9);

    // A destination of -q from q: the same rotation, settled on the next tick.
    CFollowerTimer timer;
    Clock clock(timer);
    CTDamper<Quaternation> damper(1, 3, q, q);
    Listener<Quaternation> listener(damper);
    timer.RegisterWithReceiver(&damper);
    damper.set_destination(minusQ);
    EXPECT_EQ(listener.activity, "T");
    clock.tick();
    EXPECT_EQ(listener.activity, "TF");
    EXPECT_FALSE(timer.isActive(&damper));

    // A quarter turn settles within a few seconds of world time.
    damper.set_destination(quarter);
    clock.tick(200);
    EXPECT_EQ(listener.activity, "TFTF");
    EXPECT_NEAR(Trait::Distance(listener.last, quarter), 0, 1e-3);
}

TEST(CDamper, AMovingDamperIsTickedOnceATimerInstallsItself)
{
    CTDamper<Point3<float>> damper(1, 3, Point3<float>(), Point3<float>(1, 2, 3));
    Listener<Point3<float>> listener(damper);
    EXPECT_TRUE(damper.isActive);
    CFollowerTimer timer;
    Clock clock(timer);
    clock.tick();  // not registered yet
    EXPECT_EQ(listener.values, 0);
    timer.RegisterWithReceiver(&damper);
    clock.tick();
    EXPECT_EQ(listener.values, 1);
    EXPECT_EQ(listener.activity, "");
}
