#include "script/VsRunGuard.h"

#include <pthread.h>

#include <atomic>

#include "script/VsExpr.h"

thread_local VsRunGuard::State VsRunGuard::state;

namespace {
// Steps between two looks at the clock.
constexpr int64_t stepsPerClockCheck = 20000;
// Stack a call must find free: the deepest statement and expression nesting that the parser
// accepts fits in it with room to spare.
constexpr uintptr_t stackReserve = 1024 * 1024;

std::atomic<double> timeLimit {10.0};

uintptr_t findStackLimit()
{
    pthread_attr_t attr;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 1;
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    const uintptr_t reserve = size / 2 < stackReserve ? size / 2 : stackReserve;
    return uintptr_t(low) + reserve;
}
}  // namespace

void VsRunGuard::setTimeLimit(double seconds)
{
    timeLimit = seconds;
}

double VsRunGuard::getTimeLimit()
{
    return timeLimit;
}

bool VsRunGuard::checkClock(VsContext* ctx)
{
    State& s = state;
    if (s.stopped) {
        s.steps = 0;
        return true;
    }
    if (s.nesting == 0) {
        // A call outside any host call (tests, tools) runs unguarded.
        s.steps = stepsPerClockCheck;
        return false;
    }
    if (std::chrono::steady_clock::now() < s.deadline) {
        s.steps = stepsPerClockCheck;
        return false;
    }
    s.stopped = true;
    s.steps = 0;
    vsError(ctx, "script error: script stopped after running for %g seconds in %s",
            double(timeLimit));
    return true;
}

bool VsRunGuard::stackExhausted(VsContext* ctx)
{
    State& s = state;
    if (!s.stackLimit)
        s.stackLimit = findStackLimit();
    if (uintptr_t(__builtin_frame_address(0)) > s.stackLimit)
        return false;
    if (!s.stopped) {
        s.stopped = true;
        s.steps = 0;
        vsError(ctx, "script error: script stopped: too deeply nested calls in %s");
    }
    return true;
}

VsRunGuard::HostScope::HostScope()
{
    State& s = state;
    if (s.nesting++ == 0) {
        s.stopped = false;
        s.steps = stepsPerClockCheck;
        s.deadline = std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(double(timeLimit)));
    }
}

VsRunGuard::HostScope::~HostScope()
{
    State& s = state;
    if (--s.nesting == 0)
        s.stopped = false;
}
