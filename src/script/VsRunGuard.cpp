#include "script/VsRunGuard.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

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
std::atomic<double> frameCallLimit {2.0};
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

void VsRunGuard::setFrameCallLimit(double seconds)
{
    frameCallLimit = seconds;
}

double VsRunGuard::getFrameCallLimit()
{
    return frameCallLimit;
}

VsRunGuard::FrameScope::FrameScope()
{
    if (state.frames++ == 0) {
        state.frameSpent = 0;
        ++state.frame;
    }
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
    GReporter* reporter = vsReporter(ctx);
    const double share = frameCallLimit;
    if (s.bound == Bound::frameSpent) {
        // Others spent the frame's time: this call ends, and nothing counts against its script.
        if (reporter && (!script || !std::exchange(script->getRunRecord().postponedSaid, true)))
            reporter->Warning("script warning: script postponed: the scripts of one frame ran for "
                              "more than %g seconds before %s; this call ends and it gets its "
                              "next events",
                              2 * share, where.getString());
        return;
    }
    if (s.bound == Bound::share) {
        // A call without a script node (tools) has no run of frames: it is only cut short.
        Record none;
        Record& record = script ? script->getRunRecord() : none;
        // Counted once a frame; a cut long after the one before starts the count anew, and
        // calls that complete between cuts do not clear it.
        if (record.lastCutFrame != s.frame) {
            if (record.cutFrames > 0 && at - record.lastCutTime > cutMemoryInShares * share)
                record.cutFrames = 0;
            record.lastCutFrame = s.frame;
            ++record.cutFrames;
        }
        record.lastCutTime = at;
        if (!script || record.cutFrames < cutFramesToStop) {
            if (reporter && !std::exchange(record.cutSaid, true))
                reporter->Warning("script warning: script cut short: a call ran for more than %g "
                                  "seconds in %s; it is stopped if its calls are cut short in %d "
                                  "frames less than %g seconds apart",
                                  share, where.getString(), cutFramesToStop,
                                  cutMemoryInShares * share);
            return;
        }
        if (reporter)
            reporter->Error("script error: script stopped: its calls ran for more than %g seconds "
                            "in %d frames less than %g seconds apart, in %s; it gets no more "
                            "events",
                            share, cutFramesToStop, cutMemoryInShares * share, where.getString());
    } else if (reporter) {
        reporter->Error("script error: script stopped after running for %g seconds in %s; it gets "
                        "no more events",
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
    if (const double t = now(); t >= s.deadline) {
        stop(ctx, t);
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

void VsRunGuard::serviceReturned(VsContext* ctx)
{
    State& s = state;
    if (s.nesting == 0 || s.stopped)
        return;
    if (const double t = now(); t >= s.deadline)
        stop(ctx, t);
}

VsRunGuard::HostScope::HostScope()
{
    State& st = state;
    if (st.nesting++ == 0) {
        st.stopped = false;
        st.steps = stepsPerClockCheck;
        st.heapAtStart = heapInUse();
        st.callStart = now();
        // The call's own limit; within a frame its share, or what the frame has left when that
        // is less.
        double budget = timeLimit;
        st.bound = Bound::callLimit;
        if (st.frames > 0) {
            const double share = frameCallLimit;
            const double left = std::max(2 * share - st.frameSpent, 0.0);
            if (share < budget) {
                budget = share;
                st.bound = Bound::share;
            }
            if (left < budget) {
                budget = left;
                st.bound = Bound::frameSpent;
            }
        }
        st.deadline = st.callStart + budget;
    }
}

VsRunGuard::HostScope::~HostScope()
{
    State& st = state;
    if (--st.nesting == 0) {
        st.stopped = false;
        st.frameSpent += std::max(now() - st.callStart, 0.0);
    }
}
