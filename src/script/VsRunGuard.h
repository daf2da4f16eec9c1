#pragma once
// VsRunGuard: keeps a hostile or faulty script from hanging or crashing the browser.
//
// Each call the host makes into a script (an event, initialize, ...) gets a time budget; loops
// and calls tick it, and once it is spent everything still running stops with one message.
// Calls also stop when the thread's stack runs low, before it overflows.

#include <chrono>
#include <cstdint>

struct VsContext;

class VsRunGuard {
public:
    // Seconds one host call may run (default 10).
    static void setTimeLimit(double seconds);
    static double getTimeLimit();

    // Counts one step (a loop iteration or a call); true when the script must stop now.
    static bool tick(VsContext* ctx)
    {
        State& s = state;
        if (--s.steps > 0)
            return false;
        return checkClock(ctx);
    }
    static bool stopped() { return state.stopped; }
    // True, with a message, when less stack is left than a call may need.
    static bool stackExhausted(VsContext* ctx);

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
        std::chrono::steady_clock::time_point deadline;
        uintptr_t stackLimit = 0;  // lowest address a call may start at
    };
    static bool checkClock(VsContext* ctx);
    static thread_local State state;
};
