#pragma once
// VsRunGuard: keeps a hostile or faulty script from hanging, crashing or exhausting the browser.
//
// Each call the host makes into a script (an event, initialize, ...) gets a time budget and a
// memory budget. Loops and calls tick the time budget one step each; costly steps (joining long
// texts, resizing lists) tick it by their size, so no call overshoots its limit by more than a
// fraction. The memory budget counts the heap the call has grown by: an allocation that would
// pass it is refused beforehand, and growth found at a clock check stops the call. Once a budget
// is spent, or a step is refused (a text too long), everything still running stops with one
// message. Calls also stop when the thread's stack runs low, before it overflows.
//
// Time is judged per call, by the call's own run time, time spent in the host's services it calls
// included. The time a call spends in the scripts it starts is its own too: a cut or a stop is
// charged to every script on the call chain, and to the scripts that made them (a script made
// by another's call, through createVrmlFromString, charges its maker, and that one's maker,
// however far back). A stopped script takes with it the scripts it made that share its fault:
// those cut with it at once, those cut lately or not yet run at their next call, the others at
// their next cut; a made script whose calls complete goes on. Outside a frame a call that passes its limit is stopped
// with its script for good. Within a frame (the player's tick, the reading of a world) a call
// is cut short after a shorter share, so that the frame ends. A script whose calls are cut so
// in several frames, each cut following the one before within a few shares, is stopped for
// good, whatever its other calls complete in between; a slow call within its share completes.
// The calls of one frame together run for at most two shares: a call that finds them (nearly)
// spent gets only what is left, and cut short by that it is postponed, which counts against a
// script only once it has been cut recently.
//
// Many runaways hold the window for about as long as one: after a frame whose calls were cut
// or postponed, the next frame shares one share among that many calls (a script whose calls
// recently completed keeps what they needed, up to a full share, also in the frame after one
// was postponed), and the scripts postponed in a frame have their time set aside in the next,
// so that every script gets its turn.

#include <cstddef>
#include <cstdint>

#include "base/GString.h"

class SnScript;
struct VsContext;

class VsRunGuard {
public:
    // "Script NAME at LOCATION", as the stop messages name a script.
    static GString scriptText(SnScript* script);
    // Seconds one host call may run before it is stopped with its script (default 10).
    static void setTimeLimit(double seconds);
    static double getTimeLimit();
    // Seconds one host call within a frame may run before it is cut short (default 2).
    static void setFrameCallLimit(double seconds);
    static double getFrameCallLimit();
    // Frames in which a script's calls are cut short (or, once cut, postponed) before it is
    // stopped.
    static constexpr int cutFramesToStop = 3;
    // A cut is forgotten once the script has gone this many frame call limits without another
    // (10 s by default), so a script cut now and then is never stopped.
    static constexpr double cutMemoryInShares = 5;
    // A script whose calls completed lately keeps, in a crowded frame, this many times what the
    // longest of them ran (up to a share).
    static constexpr double needMargin = 1.5;

    // The clock the budgets are measured with, in seconds (null: the steady clock); tests give a
    // clock of their own, so that no test waits. A new clock starts the frames' history afresh.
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
    // The script of the innermost host call running on this thread, or null.
    static SnScript* runningScript();
    // Before a host call into script: true when a script that made it, however far back, was
    // stopped and script's own calls were cut lately (or none completed yet); it is stopped with
    // it then, without a message, and the call must not run.
    static bool stoppedWithMaker(SnScript* script);
    // Stops everything the host call still runs, after a step was refused with its message (a
    // loop would only repeat the refusal).
    static void stopCall();
    // Stops script for good (it gets no more calls), without a message.
    static void stopScript(SnScript* script);
    // Bytes the process holds in live heap blocks.
    static size_t heapInUse();
    // True, with a message, when less stack is left than a call may need.
    static bool stackExhausted(VsContext* ctx);
    // Spans a service of the host that a script calls (a Browser or node method, an event sent
    // to a node): the time the service takes is the calling script's, so once it returns past the
    // call's deadline the call stops there, with the guard's message, as at a clock check.
    class HostService {
    public:
        explicit HostService(VsContext* c) : ctx(c) { }
        ~HostService() { serviceReturned(ctx); }
        HostService(const HostService&) = delete;
        HostService& operator=(const HostService&) = delete;

    private:
        VsContext* ctx;
    };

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

    // What a script's calls within frames have come to; each Script node keeps its own.
    struct Record {
        uint64_t lastCutFrame = 0;  // the frame its last cut call ran in
        double lastCutTime = 0;     // when, on the budget clock
        int cutFrames = 0;          // frames with a cut call, none forgotten in between
        bool cutSaid = false;       // the first cut is reported, once
        bool postponedSaid = false;
        uint64_t postponedFrame = 0;   // the frame its last postponed call ran in
        double claim = 0;              // the time set aside for it in the next frame (0: a share)
        uint64_t servedFrame = 0;      // the frame its last call started in
        double need = 0;               // the longest of its recent completed calls in frames
        double needTime = 0;           // when the last of them completed
        uint64_t makersCheckedAt = 0;  // the count of stopped scripts when its makers were seen
        bool makerStopped = false;     // whether one of them was stopped then
        bool completedCall = false;    // a call into it ran to its end
    };

    // A host call into script's program: the outermost one on this thread opens the budget;
    // each one is a link of the call chain the guard charges.
    class HostScope {
    public:
        explicit HostScope(SnScript* script);
        ~HostScope();
        HostScope(const HostScope&) = delete;
        HostScope& operator=(const HostScope&) = delete;

    private:
        friend class VsRunGuard;
        SnScript* script;
        HostScope* outer;
    };

private:
    // What reaching the deadline means for the call's script.
    enum class Bound {
        callLimit,  // its own limit: stopped
        share,      // its share of the frame: cut, counted against it
        frameSpent  // the frame's time, spent by others: postponed
    };
    struct State {
        int64_t steps = 0;
        bool stopped = false;
        int nesting = 0;
        double callStart = 0;  // when the outermost host call began
        double deadline = 0;   // when it must stop
        Bound bound = Bound::callLimit;
        double frameSpent = 0;  // seconds the calls of this frame ran
        int frames = 0;         // open frame scopes
        uint64_t frame = 0;     // counts the outermost frames opened on this thread
        HostScope* innermost = nullptr;
        double callBudget = 0;  // what the outermost call was given, as its own
        // The frame's share, judged at its first call from how the frame before it went.
        bool shareJudged = false;
        double share = 0;
        int bounded = 0;           // calls of this frame cut short or postponed
        int boundedBefore = 0;     // the same of the frame before
        double lastCallEnd = 0;    // when the last call of a frame ended
        double reserved = 0;       // set aside for the scripts postponed in the frame before
        int waitingShares = 0;     // those of them that claim a share each
        double waitingClaims = 0;  // the time the others claim
        int nextShares = 0;        // the same for the next frame
        double nextClaims = 0;
        size_t heapAtStart = 0;
        uintptr_t stackLimit = 0;  // lowest address a call may start at
    };
    static double now();
    static bool checkClock(VsContext* ctx);
    static void serviceReturned(VsContext* ctx);
    static bool overBudget(VsContext* ctx, size_t more);
    static void stop(VsContext* ctx, double at);
    // Calls visit with each link of the call chain, script first, then the innermost host call's.
    template <class Visit> static void forEachLink(SnScript* script, Visit visit);
    // Counts a cut frame against record; true when that stops its script.
    static bool chargeCut(Record& record, double at);
    static void openCall(HostScope* scope);
    static thread_local State state;
};
