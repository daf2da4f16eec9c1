#include "nodes/animation/CFollowerTimer.h"

CFollowerTimer::CFollowerTimer(double initialTime) : lastTime(initialTime) { }

CFollowerTimer::~CFollowerTimer()
{
    for (CTimeDependent* receiver : registered)
        receiver->needTickCB = nullptr;
}

void CFollowerTimer::OnTimeUpdate(double now)
{
    if (!started) {
        started = true;
        SetInitialTime(now);
    }
    Tick(now);
}

void CFollowerTimer::RegisterWithReceiver(CTimeDependent* receiver)
{
    registered.insert(receiver);
    receiver->SetNeedTickCB(this, &CFollowerTimer__NeedTickCB);
}

void CFollowerTimer::Tick(double now)
{
    // A time update from inside a receiver's events would walk the list it is walking.
    if (ticking)
        return;
    const double elapsed = now - lastTime;  // 0 when the time stood, negative when set back
    ticking = true;
    lastTime = now;
    // Nothing changes activeList during the walk: requests wait in scheduleList.
    for (CTimeDependent* receiver : activeList) {
        if (!receivers[receiver].removed)
            receiver->Tick(elapsed, now);
    }
    ticking = false;
    while (!scheduleList.empty()) {
        const mtScheduleListEntry entry = scheduleList.front();
        scheduleList.pop_front();
        if (entry.operation == addOperation)
            mfAddToList(entry.receiver);
        else
            mfRemoveFromList(entry.receiver);
    }
}

void CFollowerTimer::mfAddToList(CTimeDependent* receiver)
{
    mtReceiverInfo& info = receivers[receiver];
    if (info.index != -1)
        return;
    info.index = int32_t(activeList.size());
    info.removed = false;
    activeList.push_back(receiver);
}

void CFollowerTimer::mfRemoveFromList(CTimeDependent* receiver)
{
    const auto found = receivers.find(receiver);
    if (found == receivers.end())
        return;
    const int32_t index = found->second.index;
    receivers.erase(found);
    if (index == -1)
        return;
    // Constant time: the last receiver takes the freed place.
    CTimeDependent* last = activeList.back();
    activeList.pop_back();
    if (last != receiver) {
        activeList[index] = last;
        receivers[last].index = index;
    }
}

void CFollowerTimer::RemoveFromList(CTimeDependent* receiver)
{
    if (!ticking) {
        mfRemoveFromList(receiver);
        return;
    }
    scheduleList.push_back({receiver, removeOperation});
    receivers[receiver].removed = true;
}

void CFollowerTimer::Forget(CTimeDependent* receiver)
{
    registered.erase(receiver);
    // During a tick the removal lands after any join the receiver asked for, and the walk
    // skips it; the pointer is only compared from then on.
    RemoveFromList(receiver);
}

bool CFollowerTimer::isActive(CTimeDependent* receiver) const
{
    const auto found = receivers.find(receiver);
    return found != receivers.end() && found->second.index != -1;
}

double CFollowerTimer__NeedTickCB(void* timer, CTimeDependent* receiver, bool needsTicks)
{
    auto* self = static_cast<CFollowerTimer*>(timer);
    if (!needsTicks) {
        self->RemoveFromList(receiver);
        return 0;
    }
    if (self->ticking)
        self->scheduleList.push_back({receiver, CFollowerTimer::addOperation});
    else
        self->mfAddToList(receiver);
    return self->lastTime;
}
