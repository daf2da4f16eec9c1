#pragma once
// VsRunGuard: keeps a hostile or faulty script from hanging, crashing or exhausting the browser.
//
// Each call the host makes into a script (an event, initialize, ...) gets a time budget and a
// memory budget, and all the calls of one frame (the player's tick) share a frame budget, so
// that calls which each keep within their own budget cannot hold the browser together. Loops and
// calls tick the time budget one step each; costly steps (joining long texts, resizing lists)
// tick it by their size, so no call overshoots its limit by more than a fraction. The memory
// budget counts the heap the call has grown by: an allocation that would pass it is refused
// beforehand, and growth found at a clock check stops the call. Once a budget is spent, or a
// step is refused (a text too long), everything still running stops with one message. A script
// stopped for running too long (its call's time or the frame's) gets no more events until its
// world is read again. A call cut short by the frame's time after running for less than half of
// it has not run away itself (others spent the frame): it ends, and its script keeps its later
// events, so that a frame's long call does not stop the scripts after it for good. Calls also
// stop when the thread's stack runs low, before it overflows.

#include <cstddef>
#include <cstdint>

struct VsContext;

class VsRunGuard {
public:
    // Seconds one host call may run (default 10).
    static void setTimeLimit(double seconds);
    static double getTimeLimit();
    // Seconds all the host calls of one frame may run together (default 2).
    static void setFrameTimeLimit(double seconds);
    static double getFrameTimeLimit();

    // The clock the budgets are measured with, in seconds (null: the steady clock); tests give a
    // clock of their own, so that no test waits.
    using Clock = double (*)();
    static void setClock(Clock clock);
    // Bytes one host call may add to the heap (default 256 MB).
    static void setMemoryLimit(size_t bytes);
    static size_t getMemoryLimit();

    // Counts cost steps (a loop iteration or a call is one); true when the script must stop now.
    static bool tick(VsContext* ctx, int64_t cost = 1)
    {
        State& s = state;
        s.steps -= cost;
        if (s.steps > 0)
            return false;
        return checkClock(ctx);
    }
    // Before an allocation of bytes made for the script: counts its cost and answers false, with
    // a message, when it would pass the memory budget or the script must stop anyway.
    static bool mayAllocate(VsContext* ctx, size_t bytes);
    static bool stopped() { return state.stopped; }
    // Stops everything the host call still runs, after a step was refused with its message (a
    // loop would only repeat the refusal).
    static void stopCall();
    // True, with a message, when less stack is left than a call may need.
    static bool stackExhausted(VsContext* ctx);

    // A frame on this thread (the player's tick, the reading of a world): the host calls made
    // while the outermost one is open share a fresh frame budget. Calls outside any frame (tools,
    // tests) have only their own budget.
    class FrameScope {
    public:
        FrameScope();
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;
    };

    // Opens the budget for the outermost host call on this thread.
    class HostScope {
    public:
        HostScope();
        ~HostScope();
        HostScope(const HostScope&) = delete;
        HostScope& operator=(const HostScope&) = delete;
    };

private:
    struct State {
        int64_t steps = 0;
        bool stopped = false;
        int nesting = 0;
        double callStart = 0;     // when the outermost host call began
        double deadline = 0;      // when it must stop
        bool frameBound = false;  // the deadline is the frame's, not the call's
        double frameSpent = 0;    // seconds the calls of this frame ran
        int frames = 0;           // open frame scopes
        size_t heapAtStart = 0;
        uintptr_t stackLimit = 0;  // lowest address a call may start at
    };
    static double now();
    static bool checkClock(VsContext* ctx);
    static bool overBudget(VsContext* ctx, size_t more);
    static void stop(VsContext* ctx, double at);
    static thread_local State state;
};
