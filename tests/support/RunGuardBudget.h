#pragma once
// The script run guard on a test clock, so that no test waits for its budgets.

#include "script/VsRunGuard.h"

// A clock that moves on a fixed step each time it is read: the budgets run out after a known
// number of clock checks (one every 20,000 loop steps), whatever the machine's speed.
inline double clockStep = 0.01;
inline double clockNow = 0;
inline double steppingClock()
{
    return clockNow += clockStep;
}

// Budgets on the stepping clock for one test: by default 1 s a call and a share of 0.2 s within
// a frame, on 10 ms a clock read.
class FrameBudget {
public:
    explicit FrameBudget(double callLimit = 1, double share = 0.2, double step = 0.01)
        : call(VsRunGuard::getTimeLimit()), frame(VsRunGuard::getFrameCallLimit())
    {
        VsRunGuard::setTimeLimit(callLimit);
        VsRunGuard::setFrameCallLimit(share);
        clockStep = step;
        VsRunGuard::setClock(&steppingClock);
    }
    ~FrameBudget()
    {
        VsRunGuard::setClock(nullptr);
        VsRunGuard::setTimeLimit(call);
        VsRunGuard::setFrameCallLimit(frame);
    }
    FrameBudget(const FrameBudget&) = delete;
    FrameBudget& operator=(const FrameBudget&) = delete;

private:
    const double call, frame;
};
