#include "render/GTime.h"

#include <Poco/Timestamp.h>

int32_t GTime::timerMode = 2;

void GTime::Init(int) { }

double GTime::GetGlobalTime(int)
{
    const uint64_t micro = static_cast<uint64_t>(Poco::Timestamp().epochMicroseconds());
    const uint32_t high = static_cast<uint32_t>(micro >> 32);
    const uint32_t low = static_cast<uint32_t>(micro);
    return (high * 4294967296.0 + low) / 1000000.0;
}

int GTime::SetTimerMode(int mode)
{
    const int previous = timerMode;
    timerMode = mode;
    return previous;
}
