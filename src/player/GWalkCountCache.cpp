/*
 * Keeps the table's totals by differences: each edit adds or takes only what it changes, so
 * nothing is summed anew. During a count new references are added at once, while those a node held
 * before wait in letGo until Release drops them and erases the nodes left with none. A node's
 * values and shape enter the drawn totals when its drawnReferences leaves 0 and go when it returns
 * there, and both changes spread down through the recorded children.
 */
#include "player/GWalkCountCache.h"

#include <algorithm>

void GWalkCountCache::Invalidate(const std::vector<const SnNode*>& changed)
{
    std::vector<const SnNode*> up(changed);
    while (!up.empty()) {
        const SnNode* node = up.back();
        up.pop_back();
        auto found = records.find(node);
        // A stale record ends the climb, since its parents were marked with it; this also stops
        // the loop on a node held inside itself.
        if (found == records.end() || found->second.stale)
            continue;
        Record& record = found->second;
        record.stale = true;
        // With parentReferences at 0 the pointer is a leftover of a dropped reference. A root's
        // parent is null and has nothing above it.
        if (record.parentReferences && record.parent)
            up.push_back(record.parent);
        if (record.moreParents)
            for (const auto& [parent, n] : *record.moreParents)
                if (parent)
                    up.push_back(parent);
    }
}

bool GWalkCountCache::IsStale(const SnNode* node) const
{
    auto found = records.find(node);
    // A node the table does not know must be counted too, so it answers as stale.
    return found == records.end() || found->second.stale;
}

const GWalkCountCache::Record* GWalkCountCache::Find(const SnNode* node) const
{
    auto found = records.find(node);
    return found == records.end() ? nullptr : &found->second;
}

void GWalkCountCache::Clear()
{
    records.clear();
    letGo.clear();
    written = 0;
    writtenDrawn = 0;
    writtenDrawnShapes = 0;
}

void GWalkCountCache::SetOwn(Record& record, int64_t weight)
{
    record.own = int32_t(std::min<int64_t>(weight, INT32_MAX));
}

void GWalkCountCache::SetHeld(Record& record, int64_t value)
{
    const int32_t held = int32_t(std::min<int64_t>(value, INT32_MAX));
    // The difference is taken from the capped value, before the old one is overwritten, so that
    // Release later subtracts exactly what was added: held going from 10 to 4 moves written by -6.
    written += int64_t(held) - record.held;
    if (record.drawnReferences)
        writtenDrawn += int64_t(held) - record.held;
    record.held = held;
}

void GWalkCountCache::SetShape(Record& record, bool shape)
{
    if (record.drawnReferences)
        writtenDrawnShapes += int64_t(shape) - int64_t(record.shape);
    record.shape = shape;
}

void GWalkCountCache::SetChildren(const SnNode* node, Record& record, References&& children)
{
    // The new drawn ways first: a node drawn before and now is never undrawn in between.
    if (record.drawnReferences) {
        children.forEachWay([&](const SnNode* child, bool drawn) {
            if (drawn)
                addDrawnReference(child);
        });
        record.children.forEachWay([&](const SnNode* child, bool drawn) {
            if (drawn)
                dropDrawnReference(child);
        });
    }
    // Children that stay are queued as well: the count has already added their reference again, so
    // one goes from 1 to 2 and back to 1 in Release.
    record.children.forEach([&](const SnNode* child) { letGo.emplace_back(child, node); });
    record.children = std::move(children);
}

void GWalkCountCache::addDrawnReference(const SnNode* node)
{
    // Both drawn-way functions use ways as their stack, so neither may be called from within the
    // other's loop.
    ways.assign(1, node);
    while (!ways.empty()) {
        auto found = records.find(ways.back());
        ways.pop_back();
        if (found == records.end())
            continue;
        Record& record = found->second;
        writtenDrawn++;
        // Only the first drawn way brings in the node's values and goes on to its children, which
        // also ends cycles. With held 12, the first way adds 13 for the node and a second adds 1.
        if (record.drawnReferences++)
            continue;
        writtenDrawn += record.held;
        writtenDrawnShapes += record.shape;
        record.children.forEachWay([&](const SnNode* child, bool drawn) {
            if (drawn)
                ways.push_back(child);
        });
    }
}

void GWalkCountCache::dropDrawnReference(const SnNode* node)
{
    ways.assign(1, node);
    while (!ways.empty()) {
        auto found = records.find(ways.back());
        ways.pop_back();
        if (found == records.end() || found->second.drawnReferences == 0)
            continue;
        Record& record = found->second;
        writtenDrawn--;
        if (--record.drawnReferences)
            continue;
        writtenDrawn -= record.held;
        writtenDrawnShapes -= record.shape;
        record.children.forEachWay([&](const SnNode* child, bool drawn) {
            if (drawn)
                ways.push_back(child);
        });
    }
}

void GWalkCountCache::Release()
{
    // The nodes no reference holds, and what only they held, leave.
    std::vector<std::pair<const SnNode*, const SnNode*>> drops;
    // Leaves letGo empty for the next count.
    drops.swap(letGo);
    while (!drops.empty()) {
        const auto [node, parent] = drops.back();
        drops.pop_back();
        if (!dropReference(node, parent))
            continue;
        auto found = records.find(node);
        Record& record = found->second;
        written -= record.held;
        if (record.drawnReferences) {  // only a node held inside itself
            writtenDrawn -= record.held + record.drawnReferences;
            writtenDrawnShapes -= record.shape;
            // Set to 0 before the children are followed, so that a way leading back here is
            // skipped and not subtracted twice.
            record.drawnReferences = 0;
            record.children.forEachWay([&](const SnNode* child, bool drawn) {
                if (drawn)
                    dropDrawnReference(child);
            });
        }
        // The children are queued before the erase, which destroys the list. They come from the
        // record, as the node itself may be gone.
        record.children.forEach(
            [&, node = node](const SnNode* child) { drops.emplace_back(child, node); });
        records.erase(found);
    }
}

void GWalkCountCache::AddReference(Record& record, const SnNode* parent)
{
    record.references++;
    written++;
    // Parents A, A and B give parentReferences 2 for A and an entry of 1 for B in moreParents.
    if (record.parentReferences == 0 || record.parent == parent) {
        record.parent = parent;
        record.parentReferences++;
        return;
    }
    if (!record.moreParents)
        record.moreParents =
            std::make_unique<std::pmr::unordered_map<const SnNode*, uint32_t>>(&pool);
    (*record.moreParents)[parent]++;
}

bool GWalkCountCache::dropReference(const SnNode* node, const SnNode* parent)
{
    auto found = records.find(node);
    if (found == records.end() || found->second.references == 0)
        return false;
    Record& record = found->second;
    record.references--;
    written--;
    if (record.parentReferences && record.parent == parent) {
        // The first place is refilled at once, so it is empty only when moreParents is too, and
        // AddReference never files one parent in both.
        if (--record.parentReferences == 0 && record.moreParents && !record.moreParents->empty()) {
            // Another parent becomes the first.
            auto next = record.moreParents->begin();
            record.parent = next->first;
            record.parentReferences = next->second;
            record.moreParents->erase(next);
        }
    } else if (record.moreParents) {
        if (auto more = record.moreParents->find(parent);
            more != record.moreParents->end() && --more->second == 0)
            record.moreParents->erase(more);
    }
    return record.references == 0;
}
