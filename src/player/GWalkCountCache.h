#pragma once
// GWalkCountCache: what the counts of the walks over one world (GWalkCountTraversal) keep between
// counts, so that a change of the world's structure is counted again only where it lies.
//
// For each node the world's counts entered: the count that entered it last and the parents it
// was met from (pointers only compared: a parent may be gone), and whether it changed since
// (stale, passed up through its parents). A count enters a stale node, and a node no count of
// the world entered, and takes the rest from their tallies.

#include <cstdint>
#include <unordered_map>
#include <vector>

class SnNode;

struct GWalkCountCache {
    struct Record {
        uint32_t count = 0;
        bool stale = false;
        const SnNode* parent = nullptr;  // the first; more in moreParents
    };
    // Marks the changed nodes and every node above them stale.
    void Invalidate(const std::vector<const SnNode*>& changed);
    bool IsStale(const SnNode* node) const;
    void Clear();
    void AddParent(Record& record, const SnNode* node, const SnNode* parent);

    std::unordered_map<const SnNode*, Record> records;
    std::unordered_map<const SnNode*, std::vector<const SnNode*>> moreParents;
    int64_t entered = 0;  // the nodes the last count entered (tests count the work)
};
