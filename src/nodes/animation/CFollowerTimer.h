#pragma once
// CFollowerTimer: the player's list of time-dependent objects that need ticks. A receiver joins
// and leaves through the need-tick callback that RegisterWithReceiver installs in it, so settled
// receivers cost nothing per frame. Joining and leaving while a tick runs (the events a receiver
// sends may reach other receivers, or itself) are deferred until the walk is over.
//
// The player owns one timer for its whole life and calls OnTimeUpdate on every time update.

#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "nodes/animation/CTimeDependent.h"

class CFollowerTimer {
public:
    explicit CFollowerTimer(double initialTime = 0);
    // Detaches the receivers still registered, so that none calls back into a dead timer.
    ~CFollowerTimer();
    CFollowerTimer(const CFollowerTimer&) = delete;
    CFollowerTimer& operator=(const CFollowerTimer&) = delete;

    // The player's hook, called with the world time on every time update: the first call gives
    // the timer its start time (so the first tick sees elapsed 0), every call ticks.
    void OnTimeUpdate(double now);

    void SetInitialTime(double time) { lastTime = time; }
    // Installs the need-tick callback in the receiver; it joins when it asks for ticks.
    void RegisterWithReceiver(CTimeDependent* receiver);
    // Ticks every active receiver with the time elapsed since the last tick; a call from inside
    // a tick does nothing.
    void Tick(double now);
    // Takes the receiver out of the active list: at once, or after the tick that is running.
    void RemoveFromList(CTimeDependent* receiver);
    // The receiver goes for good: out of every list, never called back.
    void Forget(CTimeDependent* receiver);

    // Immediate list operations, used outside a tick.
    void mfAddToList(CTimeDependent* receiver);
    void mfRemoveFromList(CTimeDependent* receiver);

    struct mtReceiverInfo {
        int32_t index = -1;    // position in activeList, -1 when not in it
        bool removed = false;  // left during the current tick: skipped for the rest of it
    };
    enum Operation : int32_t { addOperation = 1, removeOperation = 2 };
    struct mtScheduleListEntry {
        CTimeDependent* receiver;
        int32_t operation;
    };

    double getLastTime() const { return lastTime; }
    bool isActive(CTimeDependent* receiver) const;
    const std::deque<CTimeDependent*>& getActiveList() const { return activeList; }

    double lastTime;
    std::map<CTimeDependent*, mtReceiverInfo> receivers;
    std::deque<CTimeDependent*> activeList;
    std::deque<mtScheduleListEntry> scheduleList;
    bool ticking = false;

private:
    std::set<CTimeDependent*> registered;  // receivers whose callback points at this timer
    bool started = false;                  // OnTimeUpdate has given the start time
};

// The need-tick callback that RegisterWithReceiver installs; answers the timer's last time.
double CFollowerTimer__NeedTickCB(void* timer, CTimeDependent* receiver, bool needsTicks);
