#pragma once
// GTime: the one source of absolute time for the whole program, in seconds since
// 1970-01-01 00:00 UTC with microsecond resolution. The clock is anchored to the system time once
// and then advanced by the monotonic clock, so readings never go backwards when the system time
// is adjusted. Tests replace the source with a fake clock of their own.

#include <cstdint>

class GTime {
public:
    // A clock source: seconds since 1970.
    using Source = double (*)();

    // Prepares the clock; nothing to do on this platform.
    static void Init(int mode);
    // The current time in seconds. A mode of 0 or below means the timer mode; every mode reads
    // the same clock. Safe on any thread.
    static double GetGlobalTime(int mode = -1);
    // Stores mode as the timer mode and answers the previous one.
    static int SetTimerMode(int mode);
    static int GetTimerMode();

    // Replaces the clock source; null puts the system clock back. Answers the previous source.
    static Source SetSource(Source source);
    // The system clock: the system time at the first reading plus the monotonic time since.
    static double SystemTime();
    // The calling thread's processor time in seconds: what its own work took, without the time
    // other threads and processes held the processor.
    static double ThreadCpuTime();
};
