#pragma once
// GUrlLoad: the one road every node that loads from a URL list walks. One run refreshes the
// handle's state (without waiting for a worker), then moves through the load states until one
// waits: sets up the entry in use, counts a load still under way, uses a local file, tries the
// entries in order after a failure, says why entries failed (summed up in one message), and gives
// up after the last one. Entries before the last that name a missing local file, or are data:
// texts that hold nothing or that the node's reader refuses at their start, are passed over in
// the same run, without a worker's round trip, and their load step's failures are kept for the
// summary instead of said each; the last entry's own failure is said as it comes.
// A node makes a short-lived subclass for each run and fills in what is its own: how an entry is
// requested, what it does with the file, what a failure or a cancellation leaves, which waiting
// states count as a running load, and its own messages.

#include <cstdint>

#include "base/GString.h"
#include "resources/GFileRef.h"

class GReporter;

class GUrlLoad {
public:
    // index is the node's entry in use (the handle's own unless the node keeps one); urlCount
    // the number of entries; pendingLoads the walk's count of loads under way.
    GUrlLoad(GFileRef& ref, int& index, int urlCount, int32_t& pendingLoads, GReporter* reporter);
    GUrlLoad(GFileRef& ref, int urlCount, int32_t& pendingLoads, GReporter* reporter);
    virtual ~GUrlLoad();

    // One run of the machine; answers 1 once the content is in use, 0 while it is not (or what
    // a step finished the run with).
    int Run();

    // How messages name an entry: a data: entry by its start (its whole text may be a world,
    // or a picture), followed by " ..." when cut; any other as it is.
    static GString ShownName(const GString& entry);

protected:
    // Bits of the waiting states that count one running load on the walk.
    static constexpr uint32_t kCountQueued = 1u << kFileQueued;
    static constexpr uint32_t kCountLoading = 1u << kFileLoading;
    static constexpr uint32_t kCountPending = 1u << kFilePending;
    // Failed entries said one by one; beyond this many, one message sums them up.
    static constexpr int kFailuresNamed = 3;
    // The characters of a data: entry that name it in those messages.
    static constexpr int kDataNameShown = 80;

    // State 0 with entries: requests the entry in use; answers the new state. kFileSetUp waits
    // for a later run (answer 0).
    virtual int SetUp() = 0;
    // State 9: uses the local file; answers the new state. kFileLocal waits for a later run; a
    // failure state moves on to the next entry.
    virtual int UseFile() = 0;
    // State 11: answers kFileProcessed to finish with 1, or a state to go on with.
    virtual int Processed() { return kFileProcessed; }
    // State 0 without entries: releases the request; state 1.
    virtual void NoUrl();
    // States 2 and 4 (and a negative refusal): the next entry, or gives up after the last one.
    virtual void Failed();
    // State 6: gives up.
    virtual void Cancelled() { GiveUp(false); }
    // States 7, 8 and 10: counts a running load when the node counts that state; answers 0.
    virtual void Waiting(int state);
    // Any other state (1, 3, 5, above 11): the answer.
    virtual int Idle(int) { return 0; }
    // After the road gave up (state 5): the node's events and messages. everyEntryFailed is false
    // for a cancelled request; lastState is the state given up from.
    virtual void GaveUp(bool everyEntryFailed, int lastState);

    // Ends the run with answer; the state stays as it is.
    void Finish(int answer);
    // Records why the entry in use failed where nothing else says it; once the list settles
    // (every entry failed, or a later one is used), each reason is said, or, when more than
    // kFailuresNamed failed, one message gives their number and the first. entry names it when
    // the handle holds no URL for it, such as a source given in the URL list itself. An
    // alternative is an entry meant for other browsers (a shading or script language not run
    // here): when only such entries failed before the one used, nothing is said.
    void Why(const GString& why, const GString& entry = GString(), bool alternative = false);
    // Releases the request and sets state 5; after every entry failed, says why each failed
    // that was not said; GaveUp follows; the run ends with 0.
    void GiveUp(bool everyEntryFailed);
    // Moves to the next entry with state 0, releasing the failed request; false at the last.
    bool NextEntry();

    GFileRef& ref;
    int& index;
    const int urlCount;
    int32_t& pendingLoads;
    GReporter* reporter;
    const char* kind = "URL";  // the node's name in the road's own messages
    // Whether the entries are alternatives for one content, so that the failures of those before
    // the last are kept for one message; false where each entry is a content of its own, whose
    // failure says its own reason as it comes.
    bool alternatives = true;
    uint32_t countedWaits = kCountQueued | kCountLoading | kCountPending;

private:
    void SayFailures();
    void ForgetFailures();

    bool finished = false;
    int answer = 0;
};
