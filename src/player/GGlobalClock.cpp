/*
 * Passes the player's request for global time straight to GTime.
 */
#include "player/GGlobalClock.h"

#include "render/GTime.h"

double GSystemClock::GetGlobalTime()
{
    return GTime::GetGlobalTime(-1);
}
