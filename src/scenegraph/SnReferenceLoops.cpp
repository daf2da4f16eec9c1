#include "scenegraph/SnReferenceLoops.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "render/IBrowserContext.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFNode.h"

namespace {

// Calls visit(held) for every node a node-valued field of node holds, once per holding slot.
template <class Visit> void forEachHeld(SnNode* node, Visit visit)
{
    const SnFieldData* fd = node->getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* f = node->getField(i);
        if (!f)
            continue;
        if (f->IsA(SnSFNode::info)) {
            if (SnNode* held = static_cast<SnSFNode*>(f)->getValue())
                visit(held);
        } else if (f->IsA(SnMFNode::info)) {
            auto* list = static_cast<SnMFNode*>(f);
            for (int j = 0; j < list->getNum(); j++)
                if (SnNode* held = list->get1(j))
                    visit(held);
        }
    }
}

// References on a node that a check counts as going with it (the read's DEF entries and ROUTE
// records, the release's own holds), by node.
using HoldCounts = std::unordered_map<const SnNode*, int>;

// Whether nothing outside root's own loops holds it: every node that both reaches root and is
// reached from it (root included), which is what could see root's fields, must be held only by
// the nodes root reaches, by the entries of loops and by the references also counted. A node
// root merely reaches may be held elsewhere: flushing root only drops root's own references to
// it.
bool heldOnlyWithin(SnNode* root, const SnMFNode& loops, const HoldCounts* also)
{
    std::unordered_map<SnNode*, int> holders {{root, 0}};  // references found inside the reach
    std::unordered_multimap<SnNode*, SnNode*> heldBy;      // held node -> holder, per reference
    std::vector<SnNode*> pending {root};
    while (!pending.empty()) {
        SnNode* node = pending.back();
        pending.pop_back();
        forEachHeld(node, [&](SnNode* held) {
            auto [place, fresh] = holders.try_emplace(held, 0);
            place->second++;
            heldBy.emplace(held, node);
            if (fresh)
                pending.push_back(held);
        });
    }
    for (int i = 0; i < loops.getNum(); i++)
        if (auto place = holders.find(loops.get1(i)); place != holders.end())
            place->second++;
    // Back from root along the references found: the nodes that reach root.
    std::unordered_set<SnNode*> reachesRoot {root};
    pending.push_back(root);
    while (!pending.empty()) {
        SnNode* node = pending.back();
        pending.pop_back();
        int counted = holders[node];
        if (also)
            if (auto extra = also->find(node); extra != also->end())
                counted += extra->second;
        if (node->getRefCount() != counted)
            return false;
        auto [first, last] = heldBy.equal_range(node);
        for (auto it = first; it != last; ++it)
            if (reachesRoot.insert(it->second).second)
                pending.push_back(it->second);
    }
    return true;
}

int releaseSelfHeld(SnMFNode& loops, const HoldCounts* also)
{
    // Flushing one loop may leave another held only by itself: go on until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = loops.getNum() - 1; i >= 0; i--) {
            if (i >= loops.getNum())
                continue;
            SnNode* node = loops.get1(i);
            if (node && !heldOnlyWithin(node, loops, also))
                continue;
            Ref<SnNode> hold(node);
            loops.deleteElementSwap(i);
            if (node) {
                node->flushNodeFields();
                changed = true;
            }
        }
    }
    return loops.getNum();
}

// The references a read keeps on the nodes it made besides their holders: the names read (one
// per DEF) and the ROUTE records of scope (one per end).
HoldCounts readRecords(ISceneScope* scope)
{
    HoldCounts counts;
    if (!scope)
        return counts;
    if (const SnNameSpace* names = scope->getNameSpace()) {
        const ArrayNode<SnNode*>& parsed = names->getParsedNodes();
        for (int i = 0; i < parsed.getLength(); i++)
            if (parsed[i])
                counts[parsed[i]]++;
    }
    const SnMFNode& routes = scope->getRoutes();
    for (int i = 0; i < routes.getNum(); i++)
        if (auto* route = static_cast<const SnRoute*>(routes.get1(i))) {
            if (route->getFrom())
                counts[route->getFrom()]++;
            if (route->getTo())
                counts[route->getTo()]++;
        }
    return counts;
}

}  // namespace

void SnLoopFinder::visit(SnNode* node, int depth)
{
    if (!node || depth > maxDepth)
        return;
    if (onPath.alreadySeen(node) && onPath.get(node)) {
        if (!(node->getFlags() & SnNode::onReferenceLoop)) {
            node->setFlags(SnNode::onReferenceLoop);
            loops.append(node);
        }
        return;
    }
    if (done.alreadySeen(node))
        return;
    done.setSeen(node);
    onPath.put(node, node);
    forEachHeld(node, [&](SnNode* held) { visit(held, depth + 1); });
    onPath.put(node, nullptr);
}

void SnBreakReferenceLoops(SnMFNode& loops)
{
    for (int i = loops.getNum() - 1; i >= 0; i--)
        if (SnNode* node = loops.get1(i))
            node->flushNodeFields();
    loops.deleteAll();
}

int SnReleaseSelfHeldLoops(SnMFNode& loops)
{
    return releaseSelfHeld(loops, nullptr);
}

void SnReleaseDroppedLoops(SnMFNode& loops, ISceneScope* scope)
{
    if (loops.getNum() == 0)
        return;
    // Everything the loops reach is held here while it is judged, so that no node goes before
    // its name and routes do; the listed nodes come first.
    std::vector<Ref<SnNode>> reach;
    std::unordered_set<SnNode*> seen;
    for (int i = 0; i < loops.getNum(); i++)
        if (SnNode* node = loops.get1(i); node && seen.insert(node).second)
            reach.emplace_back(node);
    const size_t listed = reach.size();
    for (size_t i = 0; i < reach.size(); i++)
        forEachHeld(reach[i].get(), [&](SnNode* held) {
            if (seen.insert(held).second)
                reach.emplace_back(held);
        });
    seen.clear();
    HoldCounts also = readRecords(scope);
    for (const Ref<SnNode>& node : reach)
        also[node.get()]++;
    releaseSelfHeld(loops, &also);
    // What nothing but this hold and the read's records keep is not in the world: its routes and
    // DEF name go, then the node, which may leave others only held here.
    SnNameSpace* names = scope ? scope->getNameSpace() : nullptr;
    for (bool changed = true; changed;) {
        changed = false;
        const HoldCounts records = readRecords(scope);  // only falls while a pass runs
        for (Ref<SnNode>& held : reach) {
            SnNode* node = held.get();
            if (!node)
                continue;
            auto record = records.find(node);
            if (node->getRefCount() != 1 + (record == records.end() ? 0 : record->second))
                continue;
            if (scope && record != records.end())
                scope->deleteRoutesOf(node);
            if (names)
                names->removeNode(node, true);
            held.Clear();
            changed = true;
        }
    }
    // The rest is in the world: a later search for its loops must meet it again.
    for (size_t i = 0; i < listed; i++)
        if (reach[i])
            reach[i]->clearFlags(SnNode::onReferenceLoop);
    loops.deleteAll();
}

namespace {

// The nodes a field holds: one for an SFNode, each element of an MFNode, none otherwise.
template <class Visit> void forEachHeldNode(const SnField* f, const Visit& visit)
{
    if (!f)
        return;
    if (f->IsA(SnSFNode::info)) {
        visit(static_cast<const SnSFNode*>(f)->getValue());
    } else if (f->IsA(SnMFNode::info)) {
        const auto* list = static_cast<const SnMFNode*>(f);
        for (int j = 0; j < list->getNum(); j++)
            visit(list->get1(j));
    }
}

bool containsHolder(const SnNode* holder, std::vector<const SnNode*>& stack)
{
    if (!holder || SnIsKindOf(holder, "SnScript"))
        return false;
    // Depth first with a stack of its own (a run-time chain may be deep) and each node once (a
    // shared subtree is searched once, however many ways lead to it).
    std::unordered_set<const SnNode*> seen;
    while (!stack.empty()) {
        const SnNode* node = stack.back();
        stack.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        if (node == holder)
            return true;
        if (SnIsKindOf(node, "SnScript"))
            continue;
        const SnFieldData* fd = node->getFieldData();
        const int n = fd ? fd->getNumFields() : 0;
        for (int i = 0; i < n; i++)
            forEachHeldNode(const_cast<SnNode*>(node)->getField(i),
                            [&](const SnNode* child) { stack.push_back(child); });
    }
    return false;
}

// The fields whose refusal was said, by node: a script that repeats the edit every tick is told
// once. A node leaves the record when it goes (SnForgetRefusals).
std::mutex refusalsLock;
std::unordered_map<const SnNode*, std::unordered_set<int64_t>> refusalsSaid;
std::atomic<bool> anyRefusalSaid {false};

bool refuse(SnNode* holder, int index)
{
    if (!SnFirstRefusal(holder, index, SnRefusal::selfContaining))
        return true;
    GReporter* reporter = holder->getBrowser() ? holder->getBrowser()->GetReporter() : nullptr;
    if (!reporter)
        reporter = GReporter::current;
    if (reporter) {
        const char* name = holder->getName().getString();
        reporter->Error("%s%s%s.%s: the value would make the node contain itself; refused",
                        holder->GetType(), name && *name ? " " : "", name ? name : "",
                        holder->getFieldName(index).getString());
    }
    return true;
}

}  // namespace

bool SnWouldContainItself(const SnNode* holder, const SnField* value)
{
    std::vector<const SnNode*> stack;
    forEachHeldNode(value, [&](const SnNode* node) { stack.push_back(node); });
    return containsHolder(holder, stack);
}

bool SnRefuseSelfContaining(SnNode* holder, int index, const SnField* value)
{
    if (!holder || !value)
        return false;
    const char* name = holder->getFieldName(index).getString();
    if (name && std::strncmp(name, "remove", 6) == 0)
        return false;
    return SnWouldContainItself(holder, value) && refuse(holder, index);
}

bool SnRefuseSelfContaining(const SnField& target, const SnNode* node)
{
    SnNode* holder = target.getOwner();
    std::vector<const SnNode*> stack {node};
    return holder && node && containsHolder(holder, stack) &&
        refuse(holder, holder->getFieldIndex(&target));
}

bool SnFirstRefusal(const SnNode* holder, int index, SnRefusal kind)
{
    std::lock_guard<std::mutex> guard(refusalsLock);
    anyRefusalSaid = true;
    return refusalsSaid[holder].insert(int64_t(index) * 2 + int64_t(kind)).second;
}

void SnForgetRefusals(const SnNode* node)
{
    if (!anyRefusalSaid.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(refusalsLock);
    refusalsSaid.erase(node);
}
