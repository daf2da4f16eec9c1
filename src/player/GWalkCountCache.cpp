#include "player/GWalkCountCache.h"

#include <algorithm>

void GWalkCountCache::Invalidate(const std::vector<const SnNode*>& changed)
{
    std::vector<const SnNode*> up(changed);
    while (!up.empty()) {
        const SnNode* node = up.back();
        up.pop_back();
        auto found = records.find(node);
        if (found == records.end() || found->second.stale)
            continue;
        found->second.stale = true;
        if (found->second.parent)
            up.push_back(found->second.parent);
        if (auto more = moreParents.find(node); more != moreParents.end())
            up.insert(up.end(), more->second.begin(), more->second.end());
    }
}

bool GWalkCountCache::IsStale(const SnNode* node) const
{
    auto found = records.find(node);
    return found == records.end() || found->second.stale;
}

void GWalkCountCache::Clear()
{
    records.clear();
    moreParents.clear();
}

void GWalkCountCache::AddParent(Record& record, const SnNode* node, const SnNode* parent)
{
    if (!parent || record.parent == parent)
        return;
    if (!record.parent) {
        record.parent = parent;
        return;
    }
    std::vector<const SnNode*>& more = moreParents[node];
    if (std::find(more.begin(), more.end(), parent) == more.end())
        more.push_back(parent);
}
