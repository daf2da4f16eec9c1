#pragma once
// GWalkCountCache: what the counts of the walks over one world (GWalkCountTraversal) know of its
// nodes, kept between counts so that a change of the world's structure is counted again only
// where it lies. A count of nodes new to a world keeps its own for the length of the count.
//
// For each node a count entered: the work a walk entering it makes (through every Switch choice,
// and through the ways the drawing walks take now), its own visit's weight, the references it
// holds (as the count met them) and the references to it from the nodes in the table, by parent
// (pointers only compared: a node may be gone once no node in the table holds it), and whether
// it changed since (stale, passed up through its parents). From these the table keeps what the
// world as written holds: every reference once (a node held once, and each USE) and every value
// of a node's lists and character of its strings once, of the whole world and of the part a
// frame draws (the nodes a drawn way leads to, from a drawn part: a node defined in a hidden
// choice and used where it is drawn is drawn).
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
    // The references a node holds, in walk order, each with whether a frame takes it (not a
    // choice hidden): most hold one or none, kept without a list. The way's flag is the low bit
    // of the pointer.
    struct References {
        uintptr_t first = 0;
        std::unique_ptr<std::vector<uintptr_t>> more;
        uint32_t size = 0;
        void push_back(const SnNode* node, bool drawn)
        {
            const uintptr_t way = reinterpret_cast<uintptr_t>(node) | uintptr_t(!drawn);
            if (size++ == 0) {
                first = way;
                return;
            }
            if (!more)
                more = std::make_unique<std::vector<uintptr_t>>();
            more->push_back(way);
        }
        // f(node, drawn) for each reference.
        template <class F> void forEachWay(F&& f) const
        {
            auto call = [&f](uintptr_t way) {
                f(reinterpret_cast<const SnNode*>(way & ~uintptr_t(1)), !(way & 1));
            };
            if (size)
                call(first);
            if (more)
                for (const uintptr_t way : *more)
                    call(way);
        }
        template <class F> void forEach(F&& f) const
        {
            forEachWay([&f](const SnNode* node, bool) { f(node); });
        }
        // The same references in the same order, each taken the same way.
        bool operator==(const References& other) const
        {
            return size == other.size && first == other.first &&
                (size <= 1 || *more == *other.more);
        }
    };
    // Kept small: a world's table holds one for each of its nodes.
    struct Record {
        int64_t all = 0;                 // -1 while the count is under way inside the node
        int64_t drawn = 0;               // over the ways the drawing walks take now
        int64_t shapes = 0;              // the uses of shapes a frame draws below it
        const SnNode* parent = nullptr;  // the first parent, with parentReferences to the node
        std::unique_ptr<std::pmr::unordered_map<const SnNode*, uint32_t>> moreParents;
        References children;      // the references the node holds, in walk order
        int32_t own = 0;          // the node's own visit (saturated)
        int32_t held = 0;         // the values of its lists and characters of its strings
        uint32_t count = 0;       // the count that entered it last
        uint32_t references = 0;  // from the nodes in the table (a root's from null)
        uint32_t parentReferences = 0;
        uint32_t drawnReferences = 0;  // drawn ways from drawn nodes (a root's from null)
        bool stale = false;
        bool holdsCut = false;  // the selection left out uses of a node from this one
        bool shape = false;     // a Shape with geometry
    };

    // Marks the changed nodes and every node above them stale.
    void Invalidate(const std::vector<const SnNode*>& changed);
    bool IsStale(const SnNode* node) const;
    const Record* Find(const SnNode* node) const;
    void Clear();

    // The count's edits: the node's own weight, what it holds, a reference to it met from
    // parent, and the references the node holds now (each added as met). The references it held before are let
    // go when the count ends (Release), so that a node held both before and now never leaves in
    // between.
    void SetOwn(Record& record, int64_t own);
    void SetHeld(Record& record, int64_t held);
    void SetShape(Record& record, bool shape);
    void AddReference(Record& record, const SnNode* parent);
    void SetChildren(const SnNode* node, Record& record, References&& children);
    void Release();

    // Pooled: a world's table holds a record for each of its nodes.
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::unordered_map<const SnNode*, Record> records {&pool};
    // What the world as written holds: every reference in the table (a root's included) once,
    // and every node's values and characters once; and the same of the part a frame draws.
    int64_t written = 0;
    int64_t writtenDrawn = 0;
    int64_t writtenDrawnShapes = 0;  // the Shapes the part a frame draws writes, each once
    int64_t entered = 0;             // the nodes the last count entered (tests count the work)

private:
    // Answers whether no reference holds the node any longer.
    bool dropReference(const SnNode* node, const SnNode* parent);
    // A drawn way to the node from a drawn node, and its loss: a node a drawn way first reaches
    // is drawn, with what it holds, and so are the nodes its own drawn ways lead to.
    void addDrawnReference(const SnNode* node);
    void dropDrawnReference(const SnNode* node);
    std::vector<std::pair<const SnNode*, const SnNode*>> letGo;  // (node, parent) at Release
    std::vector<const SnNode*> ways;  // the nodes a drawn way is added to or dropped from
};
