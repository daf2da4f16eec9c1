#include "player/GWalkCountTraversal.h"

#include <algorithm>
#include <atomic>

#include "io/SnServiceVisit.h"
#include "render/SnElement.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GWalkCountTraversal, GPathTraversal)

namespace {

std::atomic<uint32_t> countsMade {0};

int64_t saturatedSum(int64_t a, int64_t b)
{
    return std::min(a + b, GWalkCountTraversal::kSaturated);
}

}  // namespace

GWalkCountTraversal::GWalkCountTraversal()
{
    traverseAll = true;
    traverseAllFields = true;
    scriptSwitch = true;
    loadingAllowed = false;
    // A node met again inside itself is one whose count is under way: it adds nothing, as the
    // walks do not enter it there.
    revisitsPath = true;
    cutNodes = CutNodes::entered;
    nodeVisitLimit = INT64_MAX;  // one visit per node and reference
}

void GWalkCountTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GGeometryTraversal::InitializeAttributes();
}

int64_t GWalkCountTraversal::Count(SnNode* const* roots, int n)
{
    number = ++countsMade;
    if (number == 0)  // 0 is no count's
        number = ++countsMade;
    selecting = false;
    total = 0;
    sums.clear();
    for (int i = 0; i < n; i++)
        if (roots[i])
            roots[i]->Traverse(*this);
    return total;
}

int GWalkCountTraversal::Select(SnNode* const* roots, int n, int64_t bound)
{
    selecting = true;
    budget = bound;
    cuts = 0;
    for (int i = 0; i < n; i++)
        if (roots[i])
            roots[i]->Traverse(*this);
    selecting = false;
    return cuts;
}

int GWalkCountTraversal::Do(GNode* object)
{
    auto* node = dynamic_cast<SnNode*>(object);
    if (!node)
        return 0;
    return selecting ? selectVisit(node) : countVisit(node);
}

int GWalkCountTraversal::countVisit(SnNode* node)
{
    SnNode::WalkTally& tally = node->getWalkTally();
    int64_t& outer = sums.empty() ? total : sums.back();
    if (tally.count.load(std::memory_order_relaxed) == number) {
        tally.references.store(2, std::memory_order_relaxed);
        const int64_t visits = tally.visits.load(std::memory_order_relaxed);
        if (visits >= 0)
            outer = saturatedSum(outer, visits);
        return 0;
    }
    tally.count.store(number, std::memory_order_relaxed);
    tally.references.store(1, std::memory_order_relaxed);
    tally.cut.store(false, std::memory_order_relaxed);
    tally.visits.store(-1, std::memory_order_relaxed);  // under way
    sums.push_back(1);
    const int result = SnServiceEnter(*this, node);
    const int64_t visits = sums.back();
    sums.pop_back();
    tally.visits.store(visits, std::memory_order_relaxed);
    int64_t& into = sums.empty() ? total : sums.back();
    into = saturatedSum(into, visits);
    return result;
}

int GWalkCountTraversal::selectVisit(SnNode* node)
{
    SnNode::WalkTally& tally = node->getWalkTally();
    if (tally.count.load(std::memory_order_relaxed) != number ||
        tally.cut.load(std::memory_order_relaxed))
        return 0;
    const int64_t visits = tally.visits.load(std::memory_order_relaxed);
    if (visits < 0)  // met again inside itself
        return 0;
    if (visits <= budget) {
        budget -= visits;
        return 0;
    }
    if (tally.references.load(std::memory_order_relaxed) > 1) {
        tally.cut.store(true, std::memory_order_relaxed);
        cuts++;
        return 0;
    }
    // Held once: what it holds is weighed child by child.
    budget -= 1;
    return SnServiceEnter(*this, node);
}
