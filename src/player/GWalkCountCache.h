#pragma once
// GWalkCountCache: what the counts of the walks over one world (GWalkCountTraversal) know of its
// nodes, kept between counts so that a change of the world's structure is counted again only
// where it lies. A count of nodes new to a world keeps its own for the length of the count.
//
// For each node a count entered: the work a walk entering it makes (through every Switch choice,
// and through the ways the drawing walks take now), its own visit's weight, the references it
// holds (as the count met them) and the references to it from the nodes in the table, by parent
// (pointers only compared: a node may be gone once no node in the table holds it), and whether
// it changed since (stale, passed up through its parents). From these the table keeps the work
// of the world as written: every reference once, weighing the visit of the one node it names.
// A node no reference in the table holds any longer leaves the table when the count ends, with
// what only it held.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

class SnNode;

struct GWalkCountCache {
    // The references a node holds, in walk order: most hold one or none, kept without a list.
    struct References {
        const SnNode* first = nullptr;
        std::unique_ptr<std::vector<const SnNode*>> more;
        uint32_t size = 0;
        void push_back(const SnNode* node)
        {
            if (size++ == 0) {
                first = node;
                return;
            }
            if (!more)
                more = std::make_unique<std::vector<const SnNode*>>();
            more->push_back(node);
        }
        template <class F> void forEach(F&& f) const
        {
            if (size)
                f(first);
            if (more)
                for (const SnNode* node : *more)
                    f(node);
        }
    };
    // Kept small: a world's table holds one for each of its nodes.
    struct Record {
        int64_t all = 0;                 // -1 while the count is under way inside the node
        int64_t drawn = 0;               // over the ways the drawing walks take now
        const SnNode* parent = nullptr;  // the first parent, with parentReferences to the node
        std::unique_ptr<std::pmr::unordered_map<const SnNode*, uint32_t>> moreParents;
        References children;      // the references the node holds, in walk order
        int32_t own = 0;          // the node's own visit (saturated)
        uint32_t count = 0;       // the count that entered it last
        uint32_t references = 0;  // from the nodes in the table (a root's from null)
        uint32_t parentReferences = 0;
        bool stale = false;
    };

    // Marks the changed nodes and every node above them stale.
    void Invalidate(const std::vector<const SnNode*>& changed);
    bool IsStale(const SnNode* node) const;
    const Record* Find(const SnNode* node) const;
    void Clear();

    // The count's edits: the node's own weight, a reference to it met from parent, and the
    // references the node holds now (each added as met). The references it held before are let
    // go when the count ends (Release), so that a node held both before and now never leaves in
    // between.
    void SetOwn(Record& record, int64_t own);
    void AddReference(Record& record, const SnNode* parent);
    void SetChildren(const SnNode* node, Record& record, References&& children);
    void Release();

    // Pooled: a world's table holds a record for each of its nodes.
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::unordered_map<const SnNode*, Record> records {&pool};
    // The work of the world as written: every reference in the table (a root's included) once,
    // weighing the named node's own visit.
    int64_t written = 0;
    int64_t entered = 0;  // the nodes the last count entered (tests count the work)

private:
    // Answers whether no reference holds the node any longer.
    bool dropReference(const SnNode* node, const SnNode* parent);
    std::vector<std::pair<const SnNode*, const SnNode*>> letGo;  // (node, parent) at Release
};
