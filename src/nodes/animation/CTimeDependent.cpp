/*
 * Links a receiver to the owner that ticks it and breaks the link on destruction.
 */
#include "nodes/animation/CTimeDependent.h"

#include "nodes/animation/CFollowerTimer.h"

CTimeDependent::~CTimeDependent()
{
    // Forget also clears the timer's registration, which a plain request to stop ticks leaves in
    // place.
    if (needTickCB == &CFollowerTimer__NeedTickCB)
        static_cast<CFollowerTimer*>(needTickOwner)->Forget(this);
    else if (needTickCB)
        needTickCB(needTickOwner, this, false);
    needTickCB = nullptr;
}

void CTimeDependent::SetNeedTickCB(void* owner, CNeedTickCB callback)
{
    needTickOwner = owner;
    needTickCB = callback;
}
