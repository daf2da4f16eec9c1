#include "player/GWalkCountCache.h"

#include <algorithm>

namespace {

int64_t saturated(int64_t value)
{
    constexpr int64_t kMost = INT64_MAX / 4;
    return std::clamp<int64_t>(value, -kMost, kMost);
}

}  // namespace

void GWalkCountCache::Invalidate(const std::vector<const SnNode*>& changed)
{
    std::vector<const SnNode*> up(changed);
    while (!up.empty()) {
        const SnNode* node = up.back();
        up.pop_back();
        auto found = records.find(node);
        if (found == records.end() || found->second.stale)
            continue;
        Record& record = found->second;
        record.stale = true;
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
}

void GWalkCountCache::SetOwn(Record& record, int64_t weight)
{
    const int32_t own = int32_t(std::min<int64_t>(weight, INT32_MAX));
    written = saturated(written + (int64_t(own) - record.own) * int64_t(record.references));
    record.own = own;
}

void GWalkCountCache::SetChildren(const SnNode* node, Record& record, References&& children)
{
    record.children.forEach([&](const SnNode* child) { letGo.emplace_back(child, node); });
    record.children = std::move(children);
}

void GWalkCountCache::Release()
{
    // The nodes no reference holds, and what only they held, leave.
    std::vector<std::pair<const SnNode*, const SnNode*>> drops;
    drops.swap(letGo);
    while (!drops.empty()) {
        const auto [node, parent] = drops.back();
        drops.pop_back();
        if (!dropReference(node, parent))
            continue;
        auto found = records.find(node);
        found->second.children.forEach(
            [&, node = node](const SnNode* child) { drops.emplace_back(child, node); });
        records.erase(found);
    }
}

void GWalkCountCache::AddReference(Record& record, const SnNode* parent)
{
    record.references++;
    written = saturated(written + record.own);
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
    written = saturated(written - record.own);
    if (record.parentReferences && record.parent == parent) {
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
