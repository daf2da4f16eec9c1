// The follower timer: elapsed times, the ticking order, and joining, leaving and dying while a
// tick walks its list.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "nodes/animation/CFollowerTimer.h"

namespace {

// A receiver that writes "name:elapsed" for each tick and may act inside its tick.
class Probe : public CTimeDependent {
public:
    Probe(const char* n, std::string& l) : name(n), log(l) { }
    void Tick(double elapsed, double now) override
    {
        log += name + ":" + std::to_string(std::lround(elapsed * 10)) + " ";
        if (action)
            action();
    }
    void join() { needTickCB(needTickOwner, this, true); }
    void leave() { needTickCB(needTickOwner, this, false); }

    std::string name;
    std::string& log;
    std::function<void()> action;
};

class FollowerTimerTest : public ::testing::Test {
protected:
    Probe* add(const char* name)
    {
        probes.emplace_back(new Probe(name, log));
        timer.RegisterWithReceiver(probes.back().get());
        probes.back()->join();
        return probes.back().get();
    }
    std::string tick(double now)
    {
        timer.OnTimeUpdate(now);
        std::string s;
        s.swap(log);
        return s;
    }
    std::string order() const
    {
        std::string s;
        for (CTimeDependent* r : timer.getActiveList())
            s += static_cast<Probe*>(r)->name + " ";
        return s;
    }

    std::string log;
    CFollowerTimer timer;  // goes after the probes: each leaves it as it dies
    std::vector<std::unique_ptr<Probe>> probes;
};

}  // namespace

TEST_F(FollowerTimerTest, ElapsedTimeFromTheFirstUpdateOn)
{
    add("a");
    EXPECT_EQ(tick(100), "a:0 ");  // the first update gives the start time
    EXPECT_EQ(tick(100), "a:0 ");  // the time stood
    EXPECT_EQ(tick(100.5), "a:5 ");
    EXPECT_EQ(tick(100.2), "a:-3 ");  // the clock set back
    EXPECT_EQ(timer.getLastTime(), 100.2);
}

TEST_F(FollowerTimerTest, JoiningTwiceKeepsOneEntryAndLeavingOutsideATickIsImmediate)
{
    Probe* a = add("a");
    a->join();
    EXPECT_EQ(order(), "a ");
    a->leave();
    EXPECT_EQ(order(), "");
    EXPECT_FALSE(timer.isActive(a));
    a->leave();  // never joined again: nothing happens
    EXPECT_TRUE(timer.receivers.empty());
    EXPECT_EQ(tick(1), "");
}

TEST_F(FollowerTimerTest, RemovalMovesTheLastIntoTheFreedPlace)
{
    Probe* a = add("a");
    add("b");
    add("c");
    a->leave();
    EXPECT_EQ(order(), "c b ");
    EXPECT_EQ(timer.receivers[probes[2].get()].index, 0);
    EXPECT_EQ(tick(0), "c:0 b:0 ");
}

TEST_F(FollowerTimerTest, ChangesDuringATickWaitUntilTheWalkEnds)
{
    Probe* a = add("a");
    Probe* b = add("b");
    Probe* c = add("c");
    tick(0);

    // a settles inside its own tick: b and c are still ticked, a leaves afterwards.
    a->action = [a] { a->leave(); };
    EXPECT_EQ(tick(1), "a:10 b:10 c:10 ");
    EXPECT_EQ(order(), "c b ");
    a->action = nullptr;

    // b leaves and joins again within one tick: at the back. a joins and leaves within one tick
    // without having been in the list: outside.
    c->action = [a, b] {
        b->leave();
        b->join();
        a->join();
        a->leave();
    };
    EXPECT_EQ(tick(2), "c:10 ");  // b was skipped once it left
    EXPECT_EQ(order(), "c b ");
    EXPECT_FALSE(timer.isActive(a));
    EXPECT_TRUE(timer.scheduleList.empty());
    EXPECT_FALSE(timer.ticking);

    // A receiver that joins during a tick is first ticked on the next.
    c->action = [a] { a->join(); };
    EXPECT_EQ(tick(3), "c:10 b:10 ");
    c->action = nullptr;
    EXPECT_EQ(tick(4), "c:10 b:10 a:10 ");
}

TEST_F(FollowerTimerTest, AReceiverDestroyedDuringTheWalkIsNotTicked)
{
    add("a");
    add("b");
    add("c");
    tick(0);
    probes[0]->action = [this] { probes[1].reset(); };
    EXPECT_EQ(tick(1), "a:10 c:10 ");
    EXPECT_EQ(order(), "a c ");
    EXPECT_EQ(timer.receivers.size(), 2u);
}

TEST_F(FollowerTimerTest, ATimeUpdateFromInsideATickIsIgnored)
{
    Probe* a = add("a");
    add("b");
    tick(0);
    a->action = [this] { timer.OnTimeUpdate(5); };
    EXPECT_EQ(tick(1), "a:10 b:10 ");
    EXPECT_EQ(timer.getLastTime(), 1);
}

TEST(FollowerTimer, ReceiversOutlivingTheTimerAreDetached)
{
    std::string log;
    Probe probe("p", log);
    {
        CFollowerTimer timer;
        timer.RegisterWithReceiver(&probe);
        probe.join();
        EXPECT_EQ(probe.needTickOwner, &timer);
    }
    EXPECT_EQ(probe.needTickCB, nullptr);  // its destructor calls nothing
}
