#pragma once
// GTime: the one source of absolute time of the program: the system clock in seconds, with
// microsecond resolution. A class of static functions with one global setting, the timer mode.

#include <cstdint>

class GTime {
public:
    // Prepares the clock; nothing to do on this platform.
    static void Init(int mode);
    // The current time in seconds; a mode of 0 or below means timerMode. Every mode reads the
    // same clock.
    static double GetGlobalTime(int mode);
    // Stores mode as timerMode and answers the previous value.
    static int SetTimerMode(int mode);

    static int32_t timerMode;  // 2, the system clock
};
