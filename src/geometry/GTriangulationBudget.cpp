/*
 * Keeps a per-thread chain of work budgets, newest first, each linked through outer to the one
 * made before it. Waiting geometries sit in a queue, with a set beside it that turns duplicates
 * away.
 */
#include "geometry/GTriangulationBudget.h"

namespace {

thread_local GTriangulationBudget* current = nullptr;

}  // namespace

GTriangulationBudget::GTriangulationBudget() : outer(current)
{
    current = this;
}

GTriangulationBudget::~GTriangulationBudget()
{
    // Budgets may end in any order: this one leaves the chain where it stands.
    for (GTriangulationBudget** link = &current; *link; link = &(*link)->outer)
        if (*link == this) {
            *link = outer;
            // Going on would read outer through *link, which is null once the oldest budget has
            // left.
            break;
        }
}

GTriangulationBudget* GTriangulationBudget::Current()
{
    return current;
}

void GTriangulationBudget::StartLoad()
{
    left = loadGives;
    said = false;
    waiting.clear();
    waitingNodes.clear();
}

void GTriangulationBudget::StartFrame()
{
    left = frameGives;
}

bool GTriangulationBudget::Take(int64_t work)
{
    if (work > left)
        return false;
    left -= work;
    return true;
}

bool GTriangulationBudget::SayOnce()
{
    const bool first = !said;
    said = true;
    return first;
}

void GTriangulationBudget::Wait(SnNode* geometry, int64_t work)
{
    // The insert comes last, so an oversized geometry leaves no entry and a repeated one keeps its
    // first work.
    if (!geometry || work > frameGives || !waitingNodes.insert(geometry).second)
        return;
    waiting.push_back({geometry, work});
}

std::vector<Ref<SnNode>> GTriangulationBudget::TakeWaiting(int64_t room)
{
    std::vector<Ref<SnNode>> taken;
    // Stops at the first that does not fit: room 10 with works 6, 5, 3 takes only the 6.
    while (!waiting.empty() && waiting.front().work <= room) {
        room -= waiting.front().work;
        waitingNodes.erase(waiting.front().geometry.get());
        taken.push_back(std::move(waiting.front().geometry));
        waiting.pop_front();
    }
    return taken;
}
