#include "script/VsRunGuard.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "script/SnScript.h"
#include "script/VsExpr.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own allocator count (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

thread_local VsRunGuard::State VsRunGuard::state;

namespace {
// Steps between two looks at the clock; a plain step costs some 50 ns.
constexpr int64_t stepsPerClockCheck = 20000;
// Bytes a costly step moves or builds for one step of the budget.
constexpr size_t bytesPerStep = 64;
// Stack a call must find free: the deepest statement and expression nesting that the parser
// accepts fits in it with room to spare.
constexpr uintptr_t stackReserve = 1024 * 1024;

std::atomic<double> timeLimit {10.0};
std::atomic<double> frameTimeLimit {2.0};
std::atomic<VsRunGuard::Clock> budgetClock {nullptr};
std::atomic<size_t> memoryLimit {size_t(256) * 1024 * 1024};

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

// Bytes the process holds in live heap blocks.
size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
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

void VsRunGuard::setFrameTimeLimit(double seconds)
{
    frameTimeLimit = seconds;
}

double VsRunGuard::getFrameTimeLimit()
{
    return frameTimeLimit;
}

VsRunGuard::FrameScope::FrameScope()
{
    if (state.frames++ == 0)
        state.frameSpent = 0;
}

VsRunGuard::FrameScope::~FrameScope()
{
    --state.frames;
}

void VsRunGuard::setClock(Clock c)
{
    budgetClock = c;
}

double VsRunGuard::now()
{
    if (Clock c = budgetClock)
        return c();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void VsRunGuard::setMemoryLimit(size_t bytes)
{
    memoryLimit = bytes;
}

size_t VsRunGuard::getMemoryLimit()
{
    return memoryLimit;
}

bool VsRunGuard::overBudget(VsContext* ctx, size_t more)
{
    State& s = state;
    const size_t used = heapInUse();
    const size_t grown = used > s.heapAtStart ? used - s.heapAtStart : 0;
    const size_t limit = memoryLimit;
    if (more <= limit && grown <= limit - more)
        return false;
    s.stopped = true;
    s.steps = 0;
    vsError(ctx, "script error: script stopped: it needed more than %d MB of memory in %s",
            int(limit / (1024 * 1024)));
    return true;
}

void VsRunGuard::stop(VsContext* ctx, double at)
{
    State& s = state;
    s.stopped = true;
    s.steps = 0;
    GString where;
    vsContextText(ctx, where);
    SnScript* script = ctx ? ctx->script : nullptr;
    GString location;
    if (script && script->getScriptLocation(location)) {
        where += " at ";
        where += location;
    }
    // A call that found the frame's time (nearly) spent by others has not run away itself: it
    // ends here, and its script keeps its later events.
    if (s.frameBound && at - s.callStart < double(frameTimeLimit) / 2) {
        GReporter* r = vsReporter(ctx);
        if (r && (!script || script->notePostponed()))
            r->Warning("script warning: script postponed: the scripts of one frame ran for more "
                       "than %g seconds before %s; this call ends and it gets its next events",
                       double(frameTimeLimit), where.getString());
        return;
    }
    if (GReporter* r = vsReporter(ctx)) {
        if (s.frameBound)
            r->Error("script error: script stopped: the scripts of one frame ran for more than %g "
                     "seconds, in %s; it gets no more events",
                     double(frameTimeLimit), where.getString());
        else
            r->Error("script error: script stopped after running for %g seconds in %s; it gets no "
                     "more events",
                     double(timeLimit), where.getString());
    }
    if (script)
        script->stopRunaway();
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
    const double at = now();
    if (at >= s.deadline) {
        stop(ctx, at);
        return true;
    }
    if (overBudget(ctx, 0))
        return true;
    s.steps = stepsPerClockCheck;
    return false;
}

bool VsRunGuard::mayAllocate(VsContext* ctx, size_t bytes)
{
    State& s = state;
    if (s.stopped)
        return false;
    if (s.nesting == 0)
        return true;
    const size_t cost = bytes / bytesPerStep;
    s.steps -= int64_t(cost);
    // Small allocations are left to the clock checks.
    if (bytes >= 64 * 1024 && overBudget(ctx, bytes))
        return false;
    if (s.steps <= 0)
        return !checkClock(ctx);
    return true;
}

void VsRunGuard::stopCall()
{
    State& s = state;
    if (s.nesting == 0)
        return;
    s.stopped = true;
    s.steps = 0;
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
        s.heapAtStart = heapInUse();
        // The call's own time, or what the frame has left when that is less.
        const double own = timeLimit, left = double(frameTimeLimit) - s.frameSpent;
        s.frameBound = s.frames > 0 && left < own;
        s.callStart = now();
        s.deadline = s.callStart + (s.frameBound ? std::max(left, 0.0) : own);
    }
}

VsRunGuard::HostScope::~HostScope()
{
    State& s = state;
    if (--s.nesting == 0) {
        s.stopped = false;
        s.frameSpent += std::max(now() - s.callStart, 0.0);
    }
}
