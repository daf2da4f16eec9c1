/*
 * Answers time queries from a replaceable source, or from a system clock anchored once and
 * advanced monotonically. The source and the timer mode are atomics shared by all threads.
 */
#include "render/GTime.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {

constexpr int kSystemTimerMode = 2;

std::atomic<int> timerMode {kSystemTimerMode};
std::atomic<GTime::Source> source {nullptr};

}  // namespace

void GTime::Init(int) { }

double GTime::SystemTime()
{
    using namespace std::chrono;
    struct Anchor {
        int64_t systemMicros =
            duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        steady_clock::time_point steadyStart = steady_clock::now();
    };
    // Initialised once, on the first call, even when several threads arrive together.
    static const Anchor anchor;
    const int64_t micros = anchor.systemMicros +
        duration_cast<microseconds>(steady_clock::now() - anchor.steadyStart).count();
    // High and low halves separately, so the sum stays exact in a double.
    const uint64_t u = uint64_t(micros);
    // Present-day counts, about 1.7e15 microseconds, lie below 2^53, about 9.0e15, so only the
    // division rounds.
    const double high = double(uint32_t(u >> 32)), low = double(uint32_t(u));
    return (high * 4294967296.0 + low) / 1000000.0;
}

double GTime::GetGlobalTime(int)
{
    // Loaded once, so a concurrent SetSource(nullptr) cannot clear the pointer between the test
    // and the call.
    Source s = source.load(std::memory_order_acquire);
    return s ? s() : SystemTime();
}

double GTime::ThreadCpuTime()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int GTime::SetTimerMode(int mode)
{
    return timerMode.exchange(mode);
}

int GTime::GetTimerMode()
{
    return timerMode.load();
}

GTime::Source GTime::SetSource(Source s)
{
    return source.exchange(s);
}
