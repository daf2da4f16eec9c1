#pragma once
// CTimeDependent: the base of objects advanced by elapsed world time. An object is ticked only
// while it has asked for ticks, which it does through the need-tick callback that a timer
// installs in it (CFollowerTimer::RegisterWithReceiver).

class CTimeDependent;

// (owner, receiver, needsTicks): the receiver asks to be ticked or to be left alone.
typedef double (*CNeedTickCB)(void* owner, CTimeDependent* receiver, bool needsTicks);

class CTimeDependent {
public:
    CTimeDependent() = default;
    // Leaves the timer before the object goes.
    virtual ~CTimeDependent();
    CTimeDependent(const CTimeDependent&) = delete;
    CTimeDependent& operator=(const CTimeDependent&) = delete;

    // Advances by elapsed seconds; now is the current world time.
    virtual void Tick(double elapsed, double now) { }
    virtual void SetNeedTickCB(void* owner, CNeedTickCB callback);

    void* needTickOwner = nullptr;
    CNeedTickCB needTickCB = nullptr;
};
