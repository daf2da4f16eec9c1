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

}  // namespace

size_t VsRunGuard::heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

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
    State& st = state;
    if (st.frames++ == 0) {
        st.frameSpent = 0;
        ++st.frame;
        st.boundedBefore = st.bounded;
        st.bounded = 0;
        st.shareJudged = false;
        st.reserved = 0;
        st.waitingShares = std::exchange(st.nextShares, 0);
        st.waitingClaims = std::exchange(st.nextClaims, 0.0);
    }
}

VsRunGuard::FrameScope::~FrameScope()
{
    --state.frames;
}

void VsRunGuard::setClock(Clock c)
{
    budgetClock = c;
    State& st = state;
    st.bounded = st.boundedBefore = 0;
    st.nextShares = st.waitingShares = 0;
    st.nextClaims = st.waitingClaims = st.reserved = 0;
    st.lastCallEnd = 0;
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

namespace {
// Counts the scripts the guard has stopped, so that a call finds a stopped maker without walking
// its makers again while none was stopped since.
std::atomic<uint64_t> scriptsStopped {0};

bool isStopped(const SnScript* script)
{
    return script->getScriptState() == SnScript::scriptStopped;
}

bool cutLately(const VsRunGuard::Record& record, double at)
{
    return record.cutFrames > 0 &&
        at - record.lastCutTime <= VsRunGuard::cutMemoryInShares * frameCallLimit;
}

// How a script is named where it is not the running function's.
}  // namespace

GString VsRunGuard::scriptText(SnScript* script)
{
    GString name, out("Script");
    if (script->getScriptName(name) && !name.isEmpty()) {
        out += " ";
        out += name;
    }
    GString location;
    if (script->getScriptLocation(location)) {
        out += " at ";
        out += location;
    }
    return out;
}

SnScript* VsRunGuard::runningScript()
{
    for (const HostScope* scope = state.innermost; scope; scope = scope->outer)
        if (scope->script)
            return scope->script;
    return nullptr;
}

bool VsRunGuard::chargeCut(Record& record, double at)
{
    const State& s = state;
    // Counted once a frame; a cut long after the one before starts the count anew, and calls
    // that complete between cuts do not clear it.
    if (record.lastCutFrame != s.frame) {
        if (record.cutFrames > 0 && at - record.lastCutTime > cutMemoryInShares * frameCallLimit)
            record.cutFrames = 0;
        record.lastCutFrame = s.frame;
        ++record.cutFrames;
    }
    record.lastCutTime = at;
    return record.cutFrames >= cutFramesToStop;
}

void VsRunGuard::stopScript(SnScript* script)
{
    if (isStopped(script))
        return;
    script->stopRunaway();
    ++scriptsStopped;
}

bool VsRunGuard::stoppedWithMaker(SnScript* script)
{
    if (!script)
        return false;
    const uint64_t stops = scriptsStopped;
    Record& record = script->getRunRecord();
    if (record.makersCheckedAt != stops) {
        record.makerStopped = false;
        for (SnScript* maker = script->getMaker(); maker; maker = maker->getMaker()) {
            if (isStopped(maker)) {
                record.makerStopped = true;
                break;
            }
            // Its own makers were looked at since the last stop.
            const Record& makers = maker->getRunRecord();
            if (makers.makersCheckedAt == stops) {
                record.makerStopped = makers.makerStopped;
                break;
            }
        }
        record.makersCheckedAt = stops;
    }
    // Only a script whose own calls were cut lately, or that has not completed one yet, shares
    // its maker's fault; one whose calls complete goes on (cut later, it is stopped at that cut).
    if (!record.makerStopped || (record.completedCall && !cutLately(record, now())))
        return false;
    stopScript(script);
    return true;
}

template <class Visit> void VsRunGuard::forEachLink(SnScript* script, Visit visit)
{
    visit(script);
    for (const HostScope* scope = state.innermost; scope; scope = scope->outer)
        visit(scope->script);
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
    SnScript* root = script;
    for (const HostScope* scope = s.innermost; scope; scope = scope->outer)
        if (scope->script)
            root = scope->script;
    GReporter* reporter = vsReporter(ctx);
    const double share = frameCallLimit;
    const double memory = cutMemoryInShares * share;
    const auto stopped = [&](SnScript* first) {
        if (!reporter)
            return;
        GString whose(where);
        if (first != script) {
            whose = scriptText(first);
            whose += ", through ";
            whose += where;
        }
        reporter->Error("script error: script stopped: its calls ran past their time in %d frames "
                        "less than %g seconds apart, in %s; it gets no more events",
                        cutFramesToStop, memory, whose.getString());
    };
    if (s.bound == Bound::callLimit) {
        if (reporter)
            reporter->Error("script error: script stopped after running for %g seconds in %s; it "
                            "gets no more events",
                            double(timeLimit), where.getString());
        forEachLink(script, [](SnScript* link) {
            for (SnScript* each = link; each; each = each->getMaker())
                stopScript(each);
        });
        return;
    }
    // Counts a cut against the scripts charged: each link of the call chain and the scripts that
    // made it, however far back (for a postponed call only those cut lately, noting in said
    // whether a cut was said before). A script it stops takes with it the scripts between it and
    // the link, which made the cut call or are it; those it stops are said once, together.
    auto chargeAll = [&](bool onlyCutLately, bool* said) {
        SnScript* first = nullptr;
        forEachLink(script, [&](SnScript* link) {
            SnScript* farthest = nullptr;
            for (SnScript* each = link; each; each = each->getMaker()) {
                if (isStopped(each)) {
                    farthest = each;
                    continue;
                }
                Record& record = each->getRunRecord();
                if (said)
                    *said = record.cutSaid || *said;
                if (onlyCutLately && (record.cutFrames == 0 || at - record.lastCutTime > memory))
                    continue;
                if (!chargeCut(record, at))
                    continue;
                stopScript(each);
                first = first ? first : each;
                farthest = each;
            }
            for (SnScript* each = link; farthest && each != farthest; each = each->getMaker())
                stopScript(each);
        });
        // Marked once all are looked at: a script met twice (the call chain passes it again)
        // tells only what was said before this cut.
        if (said)
            forEachLink(script, [](SnScript* link) {
                for (SnScript* each = link; each; each = each->getMaker())
                    each->getRunRecord().cutSaid = true;
            });
        if (first)
            stopped(first);
        return first != nullptr;
    };
    // The frame's crowd, which the next frame shares a share among; a call whose script is
    // stopped by it crowds no more.
    struct Crowd {
        SnScript* root;
        ~Crowd()
        {
            if (!root || root->getScriptState() != SnScript::scriptStopped)
                ++state.bounded;
        }
    } crowd {root};
    if (s.bound == Bound::frameSpent) {
        // It counts against the scripts cut short lately, which a crowd of runaways would
        // otherwise keep from their next cut.
        const bool stopsScripts = chargeAll(true, nullptr);
        // Others spent the frame's time: this call ends, and unless that stopped its script,
        // its script's time is set aside in the next frame.
        if (root && !isStopped(root)) {
            Record& record = root->getRunRecord();
            if (record.postponedFrame != s.frame) {
                record.postponedFrame = s.frame;
                record.claim = record.needTime > 0 && at - record.needTime <= memory
                    ? std::min(share, record.need * needMargin)
                    : 0;
                if (record.claim > 0)
                    s.nextClaims += record.claim;
                else
                    ++s.nextShares;
            }
        }
        if (stopsScripts)
            return;
        if (reporter && (!root || !std::exchange(root->getRunRecord().postponedSaid, true)))
            reporter->Warning("script warning: script postponed: the scripts of one frame ran for "
                              "more than %g seconds before %s; this call ends and it gets its "
                              "next events",
                              2 * share, where.getString());
        return;
    }
    // Cut short at its share: counted against every script charged. A call without a script
    // node (tools) has no run of frames: it is only cut short.
    bool said = false;
    if (chargeAll(false, &said))
        return;
    if (reporter && !said)
        reporter->Warning("script warning: script cut short: a call ran for more than %g seconds "
                          "in %s; it is stopped if its calls are cut short, or once cut postponed, "
                          "in %d frames less than %g seconds apart",
                          s.callBudget, where.getString(), cutFramesToStop, memory);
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

void VsRunGuard::openCall(HostScope* scope)
{
    State& st = state;
    st.stopped = false;
    st.steps = stepsPerClockCheck;
    st.heapAtStart = heapInUse();
    st.callStart = now();
    // The call's own limit; within a frame its share, or what the frame has left when that is
    // less.
    double budget = timeLimit;
    st.bound = Bound::callLimit;
    if (st.frames > 0) {
        const double limit = frameCallLimit;
        const double memory = cutMemoryInShares * limit;
        if (!st.shareJudged) {
            // The calls the frame before cut short or postponed share one share in this one.
            st.shareJudged = true;
            const bool crowded = st.boundedBefore > 1 && st.callStart - st.lastCallEnd <= memory;
            st.share = crowded ? limit / st.boundedBefore : limit;
            st.reserved = std::min(st.waitingShares * st.share + st.waitingClaims, 2 * limit);
        }
        double own = st.share;
        bool waiting = false;
        if (SnScript* script = scope->script) {
            Record& record = script->getRunRecord();
            if (record.needTime > 0 && st.callStart - record.needTime <= memory)
                own = std::max(own, std::min(limit, record.need * needMargin));
            // Postponed in the frame before: what was set aside is its own now.
            waiting = record.postponedFrame + 1 == st.frame && record.servedFrame != st.frame;
            record.servedFrame = st.frame;
            // What was claimed for it is its own, though what its calls needed is forgotten
            // meanwhile: frames that others spent took its turn.
            if (waiting)
                own = std::max(own, record.claim);
            if (waiting)
                st.reserved =
                    std::max(st.reserved - (record.claim > 0 ? record.claim : st.share), 0.0);
        }
        const double left = std::max(2 * limit - st.frameSpent - (waiting ? 0 : st.reserved), 0.0);
        if (own < budget) {
            budget = own;
            st.bound = Bound::share;
        }
        if (left < budget) {
            budget = left;
            st.bound = Bound::frameSpent;
        }
    }
    st.callBudget = budget;
    st.deadline = st.callStart + budget;
}

VsRunGuard::HostScope::HostScope(SnScript* s) : script(s), outer(state.innermost)
{
    State& st = state;
    st.innermost = this;
    if (st.nesting++ == 0)
        openCall(this);
}

VsRunGuard::HostScope::~HostScope()
{
    State& st = state;
    st.innermost = outer;
    if (script && !st.stopped)
        script->getRunRecord().completedCall = true;
    if (--st.nesting == 0) {
        const double at = now();
        const double ran = std::max(at - st.callStart, 0.0);
        st.frameSpent += ran;
        st.lastCallEnd = at;
        // A completed call within a frame tells what its script's calls need.
        if (st.frames > 0 && !st.stopped && script) {
            Record& record = script->getRunRecord();
            if (at - record.needTime > cutMemoryInShares * frameCallLimit)
                record.need = 0;
            record.need = std::max(record.need, ran);
            record.needTime = at;
        }
        st.stopped = false;
    }
}
