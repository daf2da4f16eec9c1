/*
 * Walks a URL list by stepping through the states kept in the file handle. Run dispatches on
 * ref.state until a step calls Finish; a step that does not finish leaves a new state for the next
 * turn. Failure texts and counts live in the handle rather than in this object, so a walk spread
 * over several runs can still be summed up once. They are dropped when the list starts over, when
 * content is in use or when the road gives up.
 */
#include "resources/GUrlLoad.h"

#include "base/GReporter.h"
#include "resources/PathUtils.h"

// The handle, index and counter are held by reference and must outlive this object.
GUrlLoad::GUrlLoad(GFileRef& ref, int& index, int urlCount, int32_t& pendingLoads,
                   GReporter* reporter)
    : ref(ref), index(index), urlCount(urlCount), pendingLoads(pendingLoads), reporter(reporter)
{
}

GUrlLoad::GUrlLoad(GFileRef& ref, int urlCount, int32_t& pendingLoads, GReporter* reporter)
    : GUrlLoad(ref, ref.urlIndex, urlCount, pendingLoads, reporter)
{
}

GUrlLoad::~GUrlLoad() = default;

int GUrlLoad::Run()
{
    // Comes before the loop because the loop reads ref.state directly.
    ref.GetState();
    // Each entry is set up at most once per run; the bound only guards a step that would not
    // move on.
    const int maxSteps = 4 * (urlCount + 2);
    // Three entries allow 4 * (3 + 2) = 20 steps. Running out of steps answers 0, as does a wait.
    for (int step = 0; step < maxSteps && !finished; ++step) {
        const int state = ref.state;
        switch (state) {
        case kFileSetUp:
            if (urlCount <= 0) {
                NoUrl();
                Finish(0);
                break;
            }
            if (index == 0)
                ForgetFailures();  // a new walk through the list
            // Set before SetUp so the load step can rely on it: with three entries it is true for
            // indexes 0 and 1 and false for 2.
            ref.moreEntries = alternatives && index + 1 < urlCount;
            // SetUp may end the run itself, for example through GiveUp. Its returned state is then
            // ignored, or it would overwrite the one GiveUp stored.
            if (const int next = SetUp(); !finished) {
                if (next == kFileSetUp)
                    Finish(0);
                else
                    ref.state = next;
            }
            break;
        case kFileFailed:
        case kFileUnusable:
            Failed();
            break;
        case kFileCancelled:
            Cancelled();
            break;
        case kFileQueued:
        case kFileLoading:
        case kFilePending:
            Waiting(state);
            Finish(0);
            break;
        case kFileLocal:
            if (const int next = UseFile(); !finished) {
                // A failure state stored here is picked up by Failed on the next turn of the loop.
                ref.state = next;
                if (next == kFileLocal)
                    Finish(0);
            }
            break;
        case kFileProcessed:
            if (const int next = Processed(); !finished) {
                if (next == kFileProcessed)
                    Finish(1);
                else
                    ref.state = next;
            }
            break;
        default:
            if (state < 0)
                Failed();  // a refused request
            else
                Finish(Idle(state));
            break;
        }
    }
    return finished ? answer : 0;
}

void GUrlLoad::Finish(int value)
{
    finished = true;
    answer = value;
    // Entries that failed before the one in use are said once, together, unless each was only
    // an alternative for other browsers.
    if (value == 1) {
        // Two failures that were both alternatives stay silent; a third of another kind makes all
        // three worth saying.
        if (ref.unsaidFailureCount > ref.unsaidAlternatives)
            SayFailures();
        ForgetFailures();
    }
}

void GUrlLoad::NoUrl()
{
    ref.Release(true);
    ref.state = kFileNothing;
}

void GUrlLoad::Failed()
{
    // What the handle kept of the failure: a missing local file passed over, or the load step's
    // own message.
    if (!ref.failure.isEmpty()) {
        // Recorded before NextEntry releases the request, because Why takes the entry's name from
        // the handle.
        Why(ref.failure);
        ref.failure = "";
    }
    if (!NextEntry())
        GiveUp(true);
}

void GUrlLoad::Waiting(int state)
{
    // Each waiting state has its own bit, so a subclass can leave one out of the count by clearing
    // it in countedWaits.
    if (countedWaits & (1u << state))
        ++pendingLoads;
}

void GUrlLoad::GaveUp(bool, int) { }

void GUrlLoad::Why(const GString& why, const GString& entry, bool alternative)
{
    // A long list is summed up in one message: only what that message names is kept.
    if (ref.unsaidFailures.size() < size_t(kFailuresNamed)) {
        ref.unsaidFailures.emplace_back(ShownName(entry.isEmpty() ? ref.GetUrl() : entry), why);
    }
    // Counted even when the text was not kept, so SayFailures can still give the full number.
    ++ref.unsaidFailureCount;
    if (alternative)
        ++ref.unsaidAlternatives;
}

GString GUrlLoad::ShownName(const GString& entry)
{
    // A data: entry of 80 characters is shown whole; one of 81 is cut to 80 and gets " ...".
    if (!tcsprefix(entry, "data:") || entry.getLength() <= kDataNameShown)
        return entry;
    GString start;
    start.Assign(entry.c_str(), kDataNameShown);
    start += " ...";
    return start;
}

void GUrlLoad::SayFailures()
{
    if (!reporter || ref.unsaidFailures.empty())
        return;
    // Three failures give three messages; four give one message with the number and the first
    // reason.
    if (ref.unsaidFailureCount > kFailuresNamed) {
        const auto& [entry, why] = ref.unsaidFailures.front();
        reporter->Warning("%s: %d url entries not used; the first: \"%s\": %s", kind,
                          ref.unsaidFailureCount, entry.getString(), why.getString());
    } else {
        for (const auto& [entry, why] : ref.unsaidFailures)
            reporter->Warning("%s: \"%s\" not used: %s", kind, entry.getString(), why.getString());
    }
}

void GUrlLoad::ForgetFailures()
{
    ref.unsaidFailures.clear();
    ref.unsaidFailureCount = 0;
    ref.unsaidAlternatives = 0;
}

void GUrlLoad::GiveUp(bool everyEntryFailed)
{
    // Read before the state is overwritten, since GaveUp is told which state led here.
    const int last = ref.state;
    ref.Release(true);
    ref.state = kFileGivenUp;
    if (everyEntryFailed)
        SayFailures();
    ForgetFailures();
    // Called with state 5 already stored and the failure list already emptied.
    GaveUp(everyEntryFailed, last);
    Finish(0);
}

bool GUrlLoad::NextEntry()
{
    // Moves index on; when it cannot, the request and the state are left as they were for GiveUp.
    if (!NextUrlIndex(index, urlCount))
        return false;
    ref.Release(true);
    ref.state = kFileSetUp;
    return true;
}
