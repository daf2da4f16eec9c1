#include "player/GWalkCountTraversal.h"

#include <algorithm>
#include <atomic>

#include "io/SnServiceVisit.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnShape.h"
#include "render/SnElement.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GWalkCountTraversal, GPathTraversal)

namespace {

std::atomic<uint32_t> countsMade {0};

int64_t saturatedSum(int64_t a, int64_t b)
{
    return std::min(a + b, GWalkCountTraversal::kSaturated);
}

bool isScript(const SnNode* node)
{
    return SnIsKindOf(node, "SnScript");
}

// The elements of the node's own lists of values (its node lists are walked, not weighed).
int64_t listElements(SnNode* node)
{
    int64_t elements = 0;
    const SnFieldData* fields = node->getFieldData();
    const int n = fields ? fields->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* field = node->getField(i);
        if (field && field->IsA(SnMField::info) && !field->IsA(SnMFNode::info))
            elements += static_cast<SnMField*>(field)->getNum();
    }
    return elements;
}

// Counts the geometry nodes open around a visit (their coordinates, normals... are weighed by
// their lists too).
struct GeometryScope {
    GeometryScope(int32_t& open, const SnNode* node)
        : open(open), geometry(node->IsA(SnGeometryNode::info))
    {
        open += geometry;
    }
    ~GeometryScope() { open -= geometry; }
    int32_t& open;
    const bool geometry;
};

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

int64_t GWalkCountTraversal::Count(SnNode* const* roots, int n, GWalkCountCache* with)
{
    cache = with;
    if (cache)
        cache->entered = 0;
    counting.clear();
    number = ++countsMade;
    if (number == 0)  // 0 is no count's
        number = ++countsMade;
    selecting = false;
    total = {};
    nodes = 0;
    sums.clear();
    for (int i = 0; i < n; i++)
        if (roots[i])
            roots[i]->Traverse(*this);
    reach = total.all;
    return total.drawn;
}

int GWalkCountTraversal::Select(SnNode* const* roots, int n, int64_t bound, const SnNode* parent)
{
    selecting = true;
    budget = bound;
    reach = nodes;  // a walk that files what is left out meets each node there once
    cuts = 0;
    entered.assign(1, parent);
    uses.clear();
    for (int i = 0; i < n; i++)
        if (roots[i])
            roots[i]->Traverse(*this);
    // Then the choices a Switch hides, with what the drawn parts left.
    for (size_t i = 0; i < hidden.size(); i++) {
        entered.assign(1, hidden[i].first);
        hidden[i].second->Traverse(*this);
    }
    hidden.clear();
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

int64_t GWalkCountTraversal::ownWeight(SnNode* node) const
{
    int64_t weight = 1;
    if (node->IsA(SnGroupingNode::info) || node->IsA(SnSwitch::info))
        weight = kGroupWeight;
    if (node->IsA(SnShape::info) && static_cast<SnShape*>(node)->geometry.getValue())
        weight += kShapeWeight;
    if (insideGeometry > 0 || node->IsA(SnGeometryNode::info))
        weight += listElements(node) / kElementsPerWeight;
    return weight;
}

const SnMFNode* GWalkCountTraversal::switchChoices(SnNode* node, int& which)
{
    if (node->IsA(SnSwitch::info)) {
        which = static_cast<SnSwitch*>(node)->whichChoice.getValue();
        return &static_cast<SnSwitch*>(node)->choice;
    }
    if (node->IsA(SnSwitchX3D::info)) {
        which = static_cast<SnSwitchX3D*>(node)->whichChoice.getValue();
        return &static_cast<SnSwitchX3D*>(node)->children;
    }
    return nullptr;
}

int GWalkCountTraversal::countVisit(SnNode* node)
{
    // Whether the walks that draw take this way down now (not a choice a Switch hides).
    const bool drawn = !hiddenChoice;
    hiddenChoice = false;
    SnNode::WalkTally& tally = node->getWalkTally();
    Work& outer = sums.empty() ? total : sums.back();
    const uint32_t counted = tally.count.load(std::memory_order_relaxed);
    GWalkCountCache::Record* record = nullptr;
    if (cache) {
        const SnNode* parent = counting.empty() ? nullptr : counting.back();
        auto [found, fresh] = cache->records.try_emplace(node);
        record = &found->second;
        cache->AddParent(*record, node, parent);
        // Entered by an earlier count of this world and unchanged since: as that count found it.
        if (counted != number && !fresh && !record->stale && record->count == counted &&
            counted != 0) {
            outer.Add({tally.visits.load(std::memory_order_relaxed),
                       tally.drawn.load(std::memory_order_relaxed)},
                      drawn);
            return 0;
        }
    }
    if (counted == number) {
        tally.references.store(2, std::memory_order_relaxed);
        const int64_t visits = tally.visits.load(std::memory_order_relaxed);
        if (visits >= 0)
            outer.Add({visits, tally.drawn.load(std::memory_order_relaxed)}, drawn);
        return 0;
    }
    if (record) {
        record->count = number;
        record->stale = false;
        cache->entered++;
    }
    nodes++;
    tally.count.store(number, std::memory_order_relaxed);
    tally.references.store(1, std::memory_order_relaxed);
    tally.ClearCuts();
    tally.visits.store(-1, std::memory_order_relaxed);  // under way
    const int64_t own = ownWeight(node);
    sums.push_back({own, own});
    counting.push_back(node);
    int result = 0;
    int which = 0;
    if (const SnMFNode* choices = switchChoices(node, which)) {
        for (int i = 0; i < choices->getNum(); i++)
            if (SnNode* choice = choices->get1(i)) {
                hiddenChoice = which != SnSwitchChoice::all && which != i;
                result = choice->Traverse(*this);
                hiddenChoice = false;
            }
    } else if (!isScript(node)) {  // a Script's values are no part of the walks
        GeometryScope geometry(insideGeometry, node);
        result = SnServiceEnter(*this, node);
    }
    const Work work = sums.back();
    sums.pop_back();
    counting.pop_back();
    tally.drawn.store(work.drawn, std::memory_order_relaxed);
    tally.visits.store(work.all, std::memory_order_relaxed);
    (sums.empty() ? total : sums.back()).Add(work, drawn);
    return result;
}

int GWalkCountTraversal::selectVisit(SnNode* node)
{
    SnNode::WalkTally& tally = node->getWalkTally();
    if (tally.count.load(std::memory_order_relaxed) != number)
        return 0;
    const int64_t visits = tally.visits.load(std::memory_order_relaxed);
    if (visits < 0)  // met again inside itself
        return 0;
    const int64_t drawn = tally.drawn.load(std::memory_order_relaxed);
    const SnNode* parent = entered.back();
    const bool shared = tally.references.load(std::memory_order_relaxed) > 1;
    const uint32_t use = shared ? uses[{parent, node}]++ : 0;
    if (drawn <= budget) {
        budget -= drawn;
        reach = saturatedSum(reach, visits);
        return 0;
    }
    if (shared) {
        tally.CutFrom(parent, use);
        cuts++;
        return 0;
    }
    // Held once: what it holds is weighed child by child.
    const int64_t own = ownWeight(node);
    budget = std::max<int64_t>(budget - own, 0);
    reach = saturatedSum(reach, own);
    if (isScript(node))
        return 0;
    GeometryScope geometry(insideGeometry, node);
    entered.push_back(node);
    int result = 0;
    int which = 0;
    if (const SnMFNode* choices = switchChoices(node, which)) {
        for (int i = 0; i < choices->getNum(); i++)
            if (SnNode* choice = choices->get1(i)) {
                if (which == SnSwitchChoice::all || which == i)
                    result = choice->Traverse(*this);
                else
                    hidden.emplace_back(node, choice);
            }
    } else {
        result = SnServiceEnter(*this, node);
    }
    entered.pop_back();
    return result;
}
