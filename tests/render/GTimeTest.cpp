// The global clock and the world clock, driven by a fake clock source.

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "render/GTime.h"
#include "render/GWorldClock.h"

namespace {

// The clock source is a plain function with no object behind it, so the time it answers lives at
// file level, where the tests can move it.
double fakeNow = 1000.0;
double FakeClock()
{
    return fakeNow;
}

// Installs the fake clock for one test and puts the previous source back.
class GWorldClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable outlives a single test, so it is set again here to keep the tests
        // independent of their order.
        fakeNow = 1000.0;
        previous = GTime::SetSource(&FakeClock);
    }
    // Without this, later tests would read the fake clock, and the check for seconds since 1970
    // would see a value near 1000.
    void TearDown() override { GTime::SetSource(previous); }
    GTime::Source previous = nullptr;
};

TEST(GTimeTest, ModesReadOneNonDecreasingClock)
{
    // The declarators are evaluated from left to right, so a is read first and d last; the
    // comparisons below rely on that order.
    const double a = GTime::GetGlobalTime(-1), b = GTime::GetGlobalTime(0),
                 c = GTime::GetGlobalTime(1), d = GTime::GetGlobalTime(2);
    EXPECT_LE(a, b);
    EXPECT_LE(b, c);
    EXPECT_LE(c, d);
    // Half a second leaves room for a slow machine but still catches modes that count from
    // different starting points.
    EXPECT_LT(d - a, 0.5);
    EXPECT_GT(a, 1.6e9);  // seconds since 1970, not since start-up
}

TEST(GTimeTest, TimerModeAnswersThePreviousOne)
{
    EXPECT_EQ(GTime::SetTimerMode(1), 2);
    // Besides checking the answer, this puts back the mode that was in force before the test.
    EXPECT_EQ(GTime::SetTimerMode(2), 1);
}

TEST_F(GWorldClockTest, SourceIsInjectable)
{
    EXPECT_EQ(GTime::GetGlobalTime(-1), 1000.0);
    fakeNow = 1001.5;
    EXPECT_EQ(GTime::GetGlobalTime(2), 1001.5);
}

// One clock, one tick after another: each row moves the fake clock, may change a setting, and
// expects the published time, the running value and the loop count.
TEST_F(GWorldClockTest, WorldClockTable)
{
    // The field change may be null for a row that only lets time pass; published is the expected
    // result of Tick.
    struct Row {
        const char* what;
        double globalStep;
        void (*change)(GWorldClock&);
        bool published;
        double currentTime;
        double worldTime;
        int64_t loops;
    };
    // The rows share one clock, so their order matters. At rate 2 the time goes 0, 2, 8; another
    // 1.5 seconds would give 11, past the stop at 10, so it becomes 0 and the excess is dropped.
    // Later, at rate -1, 3 minus 4 falls below 0 and becomes 10. Each wrap adds one to the loop
    // count.
    const Row rows[] = {
        {"real time follows the global clock", 1.0, nullptr, true, 1001.0, 1001.0, 0},
        {"rate and bounds do nothing in real time", 1.0,
         [](GWorldClock& c) {
             // The rate and bounds set here are kept and take effect once a later row switches to
             // relative time.
             c.SetRate(2.0);
             c.SetBounds(0, 10);
         },
         true, 1002.0, 1002.0, 0},
        {"relative time starts from the reset", 0.0,
         [](GWorldClock& c) {
             c.SetRelativeTime(true);
             c.Reset();
         },
         true, 0.0, 0.0, 0},
        {"relative x2", 1.0, nullptr, true, 2.0, 2.0, 0},
        {"relative x2 again", 3.0, nullptr, true, 8.0, 8.0, 0},
        {"passing the stop wraps to the start exactly", 1.5, nullptr, true, 0.0, 0.0, 1},
        {"runs on after the wrap", 2.0, nullptr, true, 4.0, 4.0, 1},
        {"negative rate runs backwards", 1.0, [](GWorldClock& c) { c.SetRate(-1.0); }, true, 3.0,
         3.0, 1},
        {"below the start wraps to the stop", 4.0, nullptr, true, 10.0, 10.0, 2},
        {"paused: the same time again", 5.0, [](GWorldClock& c) { c.SetFrozen(true); }, true, 10.0,
         10.0, 2},
        {"paused still", 5.0, nullptr, true, 10.0, 10.0, 2},
        {"a time set from outside while frozen stays and is not published again", 1.0,
         [](GWorldClock& c) { c.Publish(5.0); }, false, 5.0, 5.0, 2},
        {"frozen ticks keep it", 1.0, nullptr, false, 5.0, 5.0, 2},
        {"resumed: continues from the frozen time, the pause not counted", 1.0,
         [](GWorldClock& c) {
             // The time is 5 when the clock resumes, and this row's single second at rate 1 makes
             // it 6. The seconds that passed while frozen add nothing.
             c.SetFrozen(false);
             c.SetRate(1.0);
         },
         true, 6.0, 6.0, 2},
    };
    GWorldClock clock;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.change)
            row.change(clock);
        // The setting is changed before time moves, so it governs this row's whole step.
        fakeNow += row.globalStep;
        EXPECT_EQ(clock.Tick(), row.published);
        EXPECT_DOUBLE_EQ(clock.currentTime, row.currentTime);
        EXPECT_DOUBLE_EQ(clock.worldTime, row.worldTime);
        EXPECT_EQ(clock.loopCount, row.loops);
    }
}

TEST_F(GWorldClockTest, PublishedTimeNeverNegative)
{
    GWorldClock clock;
    EXPECT_EQ(clock.Publish(-3.0), 0.0);
    EXPECT_FALSE(clock.SetRate(std::numeric_limits<double>::quiet_NaN()));
    // A negative start is accepted but raised to 0, whereas a stop below the start is refused
    // below and leaves the bounds 0 to 10 in place.
    EXPECT_TRUE(clock.SetBounds(-5.0, 10.0));
    EXPECT_EQ(clock.timeStart, 0.0);
    EXPECT_FALSE(clock.SetBounds(4.0, 2.0));

    // Backwards from just above the start: the wrap lands on the stop, not below zero.
    clock.SetRelativeTime(true);
    clock.Reset();
    clock.SetRate(-1.0);
    // Written directly to start close to the lower bound: 0.5 minus 2 gives -1.5, below the start
    // at 0, so the tick answers the stop, 10.
    clock.worldTime = 0.5;
    fakeNow += 2.0;
    ASSERT_TRUE(clock.Tick());
    EXPECT_EQ(clock.currentTime, 10.0);
}

TEST_F(GWorldClockTest, SetTimeWhileRunningHoldsForOneTickOnly)
{
    GWorldClock clock;
    clock.SetRelativeTime(true);
    clock.Reset();
    fakeNow += 1.0;
    clock.Tick();
    // While the clock runs, Publish changes the published time but not the running value, which
    // stays at 1. The next tick adds its second to that and publishes 2, not 51.
    clock.Publish(50.0);
    EXPECT_EQ(clock.currentTime, 50.0);
    fakeNow += 1.0;
    clock.Tick();
    EXPECT_EQ(clock.currentTime, 2.0);
}

}  // namespace
