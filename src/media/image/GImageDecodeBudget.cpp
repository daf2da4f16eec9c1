// GImageDecodeBudget: one counter under one lock; waiting decodes wake when shares come back.

#include "media/image/GImageDecodeBudget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// Rations decoding memory across threads through one shared set of counters. Take sleeps until its
// bytes fit beside the others or exceed the limit outright; Give and SetLimit change the counters
// under the mutex and then wake the sleepers, which test their condition again.
struct BudgetState {
    std::mutex mutex;
    std::condition_variable returned;
    int64_t limit = kImageDecodeBudget;
    int64_t inFlight = 0;
    int64_t peak = 0;
};

BudgetState& state()
{
    static BudgetState s;
    return s;
}

}  // namespace

bool GImageDecodeBudget::Share::Take(int64_t bytes)
{
    // Without this a share could wait on itself: with a limit of 100 and 60 held here, a request
    // for 80 needs 140 and no other thread could return the 60.
    Give();
    bytes = std::max<int64_t>(bytes, 0);
    BudgetState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The limit may change while this waits: a share that no longer fits at all stops waiting.
    s.returned.wait(lock, [&] { return bytes > s.limit || s.inFlight + bytes <= s.limit; });
    if (bytes > s.limit)
        return false;
    s.inFlight += bytes;
    s.peak = std::max(s.peak, s.inFlight);
    held = bytes;
    return true;
}

void GImageDecodeBudget::Share::Give()
{
    if (held == 0)
        return;
    BudgetState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.inFlight -= held;
        held = 0;
    }
    // Wakes every waiter, because they ask for different amounts and a single one chosen might
    // still not fit.
    s.returned.notify_all();
}

int64_t GImageDecodeBudget::Limit()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().limit;
}

int64_t GImageDecodeBudget::InFlight()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().inFlight;
}

int64_t GImageDecodeBudget::Peak()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().peak;
}

void GImageDecodeBudget::ResetPeak()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().peak = state().inFlight;
}

void GImageDecodeBudget::SetLimit(int64_t bytes)
{
    BudgetState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.limit = std::max<int64_t>(bytes, 0);
    }
    s.returned.notify_all();
}
