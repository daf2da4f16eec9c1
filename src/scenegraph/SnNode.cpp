/*
 * Supplies the base behaviour of a scene graph node: reference counting, lookup of fields and
 * events, routes, change notices, copying and the guarded entry into a walk. Lookups go through
 * the table from getFieldData, and a node without one answers null, -1 or an empty name. A change
 * sets a flag in OnChanged and is passed up to the owners, while a walk enters a node through
 * Traverse and TraverseAllNodeFields carries it on to the children. A route sits on its source
 * field, with a back record in the target node's connections list, so a dying target can take its
 * incoming routes down. Reports of cut walks and noted structure changes are kept in state shared
 * by all nodes.
 */
#include "scenegraph/SnNode.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>

#include "base/GReporter.h"
#include "render/GOptimizeTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/ISceneWriter.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldType.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnRouteConnection.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnNode, GNode)

SnNode::SnNode()
    : browser(nullptr), flags(childrenToCheck | bboxToCompute), refCount(0), connections(nullptr)
{
}

// Incoming routes go first, while the back records that lead to them still exist; the loop after
// that deletes what remains in the connections list, those back records included.
SnNode::~SnNode()
{
    SnForgetRefusals(this);
    refCount = 1;  // releases from here on cannot delete the node again
    removeIncomingRoutes();
    while (SnConnectionBase* c = connections) {
        // The head moves on before the delete, so the list does not point at a connection that is
        // being destroyed.
        connections = c->next;
        delete c;
    }
}

// Takes down the routes that end at this node by following each back record to its route and
// removing that route from the source field. The back records themselves stay in the list, which
// is put back at the end; only their route pointers are cleared.
void SnNode::removeIncomingRoutes()
{
    // With the list detached, a route's destructor finds no back link to remove here.
    SnConnectionBase* list = connections;
    connections = nullptr;
    for (SnConnectionBase* c = list; c; c = c->next) {
        if (!c->IsA(SnRouteFromConnection::info))
            continue;
        auto* back = static_cast<SnRouteFromConnection*>(c);
        SnRouteToConnection* route = back->route;
        // Cleared before the route is deleted below, so the back record is not left pointing at
        // freed memory.
        back->route = nullptr;
        if (!route ||
            !(route->IsA(SnSetFieldConnection::info) || route->IsA(SnNodeMethodConnection::info)))
            continue;
        // Whatever happens below, the route must never reach this node again.
        route->toNode = nullptr;
        // The target field is part of this node and goes with it, so a set-field route must forget
        // it as well as the node.
        if (route->IsA(SnSetFieldConnection::info))
            static_cast<SnSetFieldConnection*>(route)->toField = nullptr;
        // The source field holds the route, so removal has to go through it. A route without a
        // source node, or whose index yields no field, is left detached from this node.
        if (SnField* source =
                route->fromNode ? route->fromNode->getField(route->fromIndex) : nullptr)
            source->removeConnection(route);
    }
    connections = list;
}

int SnNode::AddRef()
{
    // fetch_add answers the count before the addition, hence the + 1. Relaxed order is enough
    // because a caller adding a reference must already be able to reach the node.
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int SnNode::Release()
{
    // The old value 1 means this call dropped the last reference. The acquire-release order makes
    // writes done by other threads before their own releases visible to the destructor.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The derived class's fields go before this base's destructor runs; a field that takes
        // and drops a reference on its way out must not delete the node a second time.
        refCount = 1;
        delete this;
        return 0;
    }
    return refCount;
}

void SnNode::InitAfterSetBrowser() { }

void SnNode::InitAfterSetValues() { }

void SnNode::Init() { }

void SnNode::Term() { }

// Answers the class name without its prefix: "SnGroup" gives "Group" and "GNode" gives "Node". The
// two-letter test comes first, and a name with neither prefix comes back whole. The result points
// into the class name and must not be freed.
const char* SnNode::GetType() const
{
    const char* className = ClassName();
    if (std::strncmp(className, "Sn", 2) == 0)
        return className + 2;
    if (className[0] == 'G')
        return className + 1;
    return className;
}

int SnNode::touch()
{
    return OnChanged();
}

SnField* SnNode::getField(const char* fieldName) const
{
    const SnFieldData* fd = getFieldData();
    return fd ? fd->getField(this, fieldName) : nullptr;
}

SnField* SnNode::getField(int index) const
{
    const SnFieldData* fd = getFieldData();
    return fd ? fd->getField(this, (short)index) : nullptr;
}

// Finds the index by comparing addresses, so only a field object of this very node matches; an
// equal field of another node answers -1. The cost grows with the number of fields.
int SnNode::getFieldIndex(const SnField* field) const
{
    const SnFieldData* fd = getFieldData();
    if (!fd || !field)
        return -1;
    for (int i = 0; i < fd->getNumFields(); i++)
        if (getField(i) == field)
            return i;
    return -1;
}

GName SnNode::getFieldName(int index) const
{
    const SnFieldEntry* e = getFieldEntry(index);
    return e ? e->name : GName();
}

SnFieldEntry* SnNode::getFieldEntry(int index) const
{
    const SnFieldData* fd = getFieldData();
    return fd ? fd->getEntry(index) : nullptr;
}

SnField* SnNode::getEventIn(const char* eventName) const
{
    const SnFieldData* fd = getFieldData();
    if (!fd)
        return nullptr;
    // The lookup takes a non-const node, so the cast is needed to keep this method const. A
    // negative index means there is no such event.
    const int index = fd->getEventInIndex(const_cast<SnNode*>(this), eventName, false);
    return index < 0 ? nullptr : getField(index);
}

SnField* SnNode::getEventOut(const char* eventName) const
{
    const SnFieldData* fd = getFieldData();
    if (!fd)
        return nullptr;
    const int index = fd->getEventOutIndex(this, eventName, false);
    return index < 0 ? nullptr : getField(index);
}

GName SnNode::getEventInName(int index) const
{
    const SnFieldData* fd = getFieldData();
    return fd ? fd->getEventInName((short)index) : GName();
}

GName SnNode::getEventOutName(int index) const
{
    const SnFieldData* fd = getFieldData();
    return fd ? fd->getEventOutName((short)index) : GName();
}

int SnNode::GetNodeCode() const
{
    const SnFieldData* fd = getFieldData();
    return fd ? fd->nodeCode : -1;
}

int SnNode::addChild(SnNode*)
{
    return 0;
}

// Works out whether this node must be copied for each instance, and remembers a yes in the
// copyOnInstance flag. The flag is only ever raised here, so a mark set elsewhere also counts as a
// yes.
bool SnNode::computeCopyOnInstance(SnCopyContext& ctx)
{
    if (ctx.alreadySeen(this))
        return (flags & copyOnInstance) != 0;
    // Marked before the fields are examined: a shared node is then examined once per context, and
    // a path that leads back here ends with the flag as it stands at that moment.
    ctx.setSeen(this);
    const SnFieldData* fd = getFieldData();
    if (fd && fd->computeCopyOnInstance(this, ctx)) {
        flags |= copyOnInstance;
        return true;
    }
    return (flags & copyOnInstance) != 0;
}

namespace {

// Node visits open on this thread, over every walk: a walk started inside a node's visit (a box
// measured while drawing, a pass drawn into a target) goes on from the depth it started at.
thread_local int32_t depthOnThread = 0;

// The browser last told of each kind of cut walk: said once, not every frame.
std::atomic<const void*> visitLimitSaid {nullptr};
std::atomic<const void*> loopSaid {nullptr};

// Stores the walk's player and answers whether it differs from the one stored before. Only the
// latest player is remembered, so reports for A, A, B, A answer true, false, true, true. A walk
// with no player always counts as a first time.
bool firstTimeFor(std::atomic<const void*>& said, const GTraversal& t)
{
    return !(said.exchange(t.player) == t.player && t.player);
}

void sayLoop(GTraversal& t, const SnNode* node)
{
    // Two filters apply: the flag in the walk keeps one walk from repeating itself, and the shared
    // loopSaid keeps later walks of the same player quiet.
    if (t.loopSaid)
        return;
    t.loopSaid = true;
    if (!firstTimeFor(loopSaid, t))
        return;
    if (GReporter* reporter = t.getReporter()) {
        const char* name = node->getName().getString();
        const bool named = name && *name;
        reporter->Error("Scene walk met %s%s%s inside itself (a loop of nodes); it is not entered "
                        "again there",
                        node->GetType(), named ? " " : "", named ? name : "");
    }
}

// Walk t has run past what its count foresaw: after about a second more it visits nothing
// more, and says so once. Answers whether it stops.
[[gnu::noinline]] bool pastVisitLimit(GTraversal& t)
{
    if (t.nodeVisitsStopped)
        return true;
    // Reading the clock on each visit would be costly. The first visit past the limit reads it
    // because pastLimitSince is still negative; after that it is read once in kClockPollVisits
    // visits, when the remainder is 0.
    if (t.pastLimitSince >= 0 &&
        (t.nodeVisits - t.nodeVisitLimit - 1) % GTraversal::kClockPollVisits)
        return false;
    // A walk may bring its own clock; otherwise a steady one is used, which does not jump when the
    // system time is set. Only differences between readings matter.
    const double now = t.clock
        ? t.clock()
        : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    if (t.pastLimitSince < 0)
        t.pastLimitSince = now;
    if (now - t.pastLimitSince < GTraversal::kWalkSeconds)
        return false;
    // Set before the test for an earlier report, so the walk stops even when nothing is printed.
    // Later calls return at the top without reading the clock.
    t.nodeVisitsStopped = true;
    if (!firstTimeFor(visitLimitSaid, t))
        return true;
    // The visit being refused has already been counted by Traverse, hence the - 1 in the number
    // reported.
    if (GReporter* reporter = t.getReporter())
        reporter->Error("Scene walk stopped after %lld node visits (about a second past what was "
                        "counted): shared nodes (DEF/USE) are reached in too many ways in a part "
                        "of the scene not counted since it changed; the rest is left out",
                        static_cast<long long>(t.nodeVisits - 1));
    return true;
}

}  // namespace

// Lets both reports be made once more for this player. The compare-and-exchange clears an entry
// only if it still names this player, so what is remembered for another one is left alone.
void SnNode::sayWalkCutsAgain(const IBrowserContext* player)
{
    for (std::atomic<const void*>* said : {&visitLimitSaid, &loopSaid}) {
        const void* expected = player;
        said->compare_exchange_strong(expected, nullptr);
    }
}

int SnNode::Traverse(GTraversal& t)
{
    // Second lines behind the refusals of nodes inside themselves (when read and when edited):
    // a loop that slips past them ends here, at the node met again on its own path, and nested
    // walks end at the depth limit instead of in a stack overflow.
    if (t.nodeDepth >= t.nodeDepthLimit || depthOnThread >= t.nodeDepthLimit)
        return 0;
    // pathWalk names the walk whose path the node is on. The old number is kept because walks can
    // nest: if walk 7 is inside this node and starts walk 9, which passes it too, the mark goes
    // from 7 to 9 and must return to 7, or walk 7 would miss a loop.
    const uint64_t outerWalk = pathWalk.load(std::memory_order_relaxed);
    if (outerWalk == t.walkNumber && !t.revisitsPath) {
        sayLoop(t, this);
        return 0;
    }
    // A shared node the count of its world left out (reached in too many ways) is skipped, or
    // walked with everything below it once, by walks that file what the world holds.
    bool startsOnce = false;
    // isUseCut stays last in this condition because it counts the use it is asked about; calling
    // it when an earlier test already fails would use up the parent's allowance.
    if (!t.insideWalkedOnce && isWalkCut() && t.cutNodes != GTraversal::CutNodes::entered &&
        isUseCut(t)) {
        if (t.cutNodes == GTraversal::CutNodes::skipped)
            return 0;
        startsOnce = true;
    }
    // Where the parent offers a choice of children and the walk asks for choices once, a child
    // other than the drawn one opens a walked-once part, just as a cut use does.
    if (t.choicesOnce && !t.insideWalkedOnce && t.visiting &&
        t.visiting->walkTally.choices.load(std::memory_order_relaxed) &&
        t.visiting->walkTally.drawnChoice() != this)
        startsOnce = true;
    // Inside a walked-once part, and at the node that opens one, the insert fails for a node
    // already in the set. Such a node is entered at most once through these parts, however many
    // ways lead to it.
    if ((startsOnce || t.insideWalkedOnce) && !t.walkedOnce.insert(this).second)
        return 0;
    if (t.nodeVisitsStopped)
        return 0;
    // From the visit numbered sharedUsesFrom on, nodes marked as shared are skipped, while
    // unshared ones are still walked.
    if (t.nodeVisits >= t.sharedUsesFrom && walkTally.shared.load(std::memory_order_relaxed))
        return 0;
    // A walk its world's count did not foresee (the scene changed under it, or it is in no
    // world shown) still ends.
    if (++t.nodeVisits > t.nodeVisitLimit && pastVisitLimit(t))
        return 0;
    // A walk that deals with loops itself leaves no mark: it is also the kind that edits, and a
    // visit that replaces the node in its parent may release it before the mark could be taken
    // back.
    struct OnPath {
        // Puts the node on the walk's path for the length of its visit. It is built after all the
        // refusals above, so a refused node changes neither the depths nor the path mark, and its
        // destructor undoes exactly what was done here.
        OnPath(GTraversal& t, SnNode& node, uint64_t outerWalk, bool startsOnce)
            : t(t), node(t.revisitsPath ? nullptr : &node), outerWalk(outerWalk),
              startsOnce(startsOnce), outerVisit(&node, t.nodeVisits)
        {
            t.nodeDepth++;
            depthOnThread++;
            // outerVisit starts out holding this node and its visit number; after the two swaps
            // the walk holds them and outerVisit holds the parent's, ready for the destructor.
            std::swap(t.visiting, outerVisit.first);
            std::swap(t.visitingNumber, outerVisit.second);
            if (this->node)
                this->node->pathWalk.store(t.walkNumber, std::memory_order_relaxed);
            if (startsOnce)
                t.insideWalkedOnce = true;
        }
        // Runs on every way out of the visit, exceptions included. When the walk revisits paths,
        // the node pointer is null and the node is not touched, since it may already be gone.
        ~OnPath()
        {
            if (startsOnce)
                t.insideWalkedOnce = false;
            if (node)
                node->pathWalk.store(outerWalk, std::memory_order_relaxed);
            t.visiting = outerVisit.first;
            t.visitingNumber = outerVisit.second;
            t.nodeDepth--;
            depthOnThread--;
        }
        GTraversal& t;
        // Null for a walk with revisitsPath set, which leaves no path mark.
        SnNode* const node;
        const uint64_t outerWalk;
        const bool startsOnce;
        std::pair<const SnNode*, int64_t> outerVisit;
    } onPath(t, *this, outerWalk, startsOnce);
    return t.Do(this);
}

// Tells whether this use of the node under the parent now being visited is cut. The table gives,
// per parent, how many uses are still walked: with 2, the first two meetings compare 0 and 1
// against 2 and pass, and the third is cut. With 0 all are cut and nothing is counted. A parent
// not in the table has no cut.
bool SnNode::isUseCut(GTraversal& t) const
{
    const auto* uses = walkTally.cutUses();
    if (!uses)
        return false;
    const auto use = uses->find(t.visiting);
    if (use == uses->end())
        return false;
    if (use->second == 0)
        return true;
    // Numbered per visit of the parent: a walk that passes the parent twice meets the same uses
    // each time.
    return t.usesMet[{t.visitingNumber, this}]++ >= use->second;
}

// Makes the rarely needed part of the tally on first use, so that a node without cuts or choices
// does not pay for it. Several threads may call this at once and all get the same object.
SnNode::WalkTally::Rare& SnNode::WalkTally::rareMade()
{
    Rare* r = rare.load(std::memory_order_acquire);
    if (r)
        return *r;
    auto* made = new Rare;
    if (rare.compare_exchange_strong(r, made, std::memory_order_acq_rel))
        return *made;
    // Another thread installed its object first. The failed exchange has loaded that pointer into
    // r, so the one made here is dropped and the winner's is used.
    delete made;
    return *r;
}

void SnNode::WalkTally::setDrawnChoice(const SnNode* choice)
{
    // Clearing the choice on a node that has no rare part needs no store, so nothing is allocated
    // for it.
    if (choice || rare.load(std::memory_order_acquire))
        rareMade().drawnChoice.store(choice, std::memory_order_relaxed);
}

// Records that uses of this node under parent are cut from the given count on, and answers true
// for the first record of that parent. CutFrom(p, 2) followed by CutFrom(p, 4) keeps 2, and the
// second call answers false.
bool SnNode::WalkTally::CutFrom(const SnNode* parent, uint32_t from)
{
    Rare& r = rareMade();
    if (!r.cutUses)
        r.cutUses = std::make_unique<std::unordered_map<const SnNode*, uint32_t>>();
    // Later uses of one parent never fit where an earlier one did not: cut already.
    if (!r.cutUses->emplace(parent, from).second)
        return false;
    cut.store(true, std::memory_order_relaxed);
    return true;
}

void SnNode::WalkTally::ClearCuts()
{
    cut.store(false, std::memory_order_relaxed);
    // Only the table of cuts is dropped. The rare part itself stays, and with it the drawn choice.
    if (Rare* r = rare.load(std::memory_order_acquire))
        r->cutUses.reset();
}

int SnNode::Do(GOptimizeTraversal& t)
{
    // A name goes only if it is not empty and the node has no routes in or out, unless
    // stripRoutedNames allows the names of routed nodes to go too.
    if (t.stripNames && name.getString() && name.getString()[0] &&
        (!(getFlags() & (routesOut | routesIn)) || t.stripRoutedNames))
        setName(GName());
    // The cast selects the general overload; without it this method would call itself without end.
    return Do(static_cast<GTraversal&>(t));
}

int SnNode::Do(ISceneWriter& writer)
{
    return writer.DoNode(this);
}

bool SnNode::fieldsAreEqual(const SnNode*) const
{
    return false;
}

SnNode* SnNode::newInstance() const
{
    return static_cast<SnNode*>(Id().New());
}

// Copies field by field by index, which is why source must be of this node's class or derived from
// it: only then do the indexes mean the same fields. A mismatch at index 3 answers false but
// leaves fields 0 to 2 already copied.
bool SnNode::copyFieldValues(const SnNode* source)
{
    if (!source || !source->IsA(Id()))
        return false;
    const SnFieldData* fd = getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* field = getField(i);
        if (!field)
            continue;
        const SnField* from = source->getField(i);
        if (!from || !field->IsA(from->Id()))
            return false;
        field->set(from);
    }
    return true;
}

// Fills the given target, or a new instance if none is given. A target of an unrelated class
// answers null and is left unchanged.
SnNode* SnNode::copy(SnNode* target, bool)
{
    if (target) {
        if (!target->IsA(Id()))
            return nullptr;
    } else if (!(target = newInstance())) {
        return nullptr;
    }
    // A new node starts with a count of 0. Should copying a field take and drop a reference to it,
    // the count would fall back to 0 and delete it; with the extra one it goes from 1 to 2 and
    // back to 1.
    target->refCount++;
    target->copyFieldValues(this);
    target->refCount--;  // released without deleting: the caller takes it
    return target;
}

void SnNode::InitializeFromOther(SnNode*) { }

int SnNode::checkForDefaultValues(int)
{
    return 0;
}

bool SnNode::getMatrix(Matrix&)
{
    return false;
}

SnNode* SnNode::Eval(GTraversal&)
{
    return this;
}

SnNode* SnNode::Eval(bool)
{
    return this;
}

int SnNode::OnFieldChanged(SnField*)
{
    return OnChanged();
}

int SnNode::OnChanged()
{
    flags |= changedFlag;
    // The flag is set first, so an owner that looks at this node while being told already sees it
    // as changed.
    NotifiyOwners();
    return 0;
}

int SnNode::OnTimeChange(double)
{
    return 0;
}

// Matches the exact class only: a node of a class derived from the requested type answers null.
SnNode* SnNode::EvalAs(TypeId type, int)
{
    return Id() == type ? this : nullptr;
}

// The base ignores the notice, so a change does not climb beyond the direct owners unless a
// derived class passes it on.
int SnNode::OnChildChanged(SnNode*)
{
    return 0;
}

// Tells the owners from last to first and answers what the last one told returned, or -1 if there
// are none.
int SnNode::NotifiyOwners()
{
    int result = -1;
    // An owner may drop this node while it is told; the index is checked again each time.
    for (int i = owners.getLength() - 1; i >= 0; i--)
        if (i < owners.getLength())
            result = getOwner(i)->OnChildChanged(this);
    return result;
}

void SnNode::setName(const GName& n, bool)
{
    name = n;
}

void SnNode::addOwner(SnNode* parent)
{
    if (!parent)
        return;
    // There is no check for duplicates, so an owner that adds itself twice is entered twice and
    // needs a removeOwner call for each.
    owners.append(parent);
    // The browser comes from the first owner that has one. Later owners do not replace it, and
    // removeOwner does not clear it.
    if (!browser)
        browser = parent->browser;
}

void SnNode::removeOwner(SnNode* parent)
{
    owners.remove(parent);
}

namespace {

// The player is stored beside the node when the change is noted, so entries can be sorted out
// later without looking into a node that may have been deleted since.
struct ChangedNode {
    const SnNode* node;
    const IBrowserContext* player;
};

std::mutex& changedNodesLock()
{
    static std::mutex lock;
    return lock;
}

// Use the list only while holding changedNodesLock; both functions below take the lock first.
std::vector<ChangedNode>& changedNodes()
{
    static std::vector<ChangedNode> nodes;
    return nodes;
}

}  // namespace

void SnNode::noteCountedStructureChange(SnNode* owner)
{
    std::lock_guard<std::mutex> hold(changedNodesLock());
    changedNodes().push_back({owner, owner->browser});
}

// Removes and returns the changes noted for player. Entries noted without a player go to whoever
// asks first. The pointers may be stale, so a caller should compare them and not follow them
// unless it knows the node is alive.
std::vector<const SnNode*> SnNode::takeStructureChanges(const IBrowserContext* player)
{
    std::vector<const SnNode*> taken;
    std::lock_guard<std::mutex> hold(changedNodesLock());
    std::vector<ChangedNode>& all = changedNodes();
    size_t kept = 0;
    for (const ChangedNode& changed : all)
        if (changed.player == player || !changed.player)
            taken.push_back(changed.node);
        else
            all[kept++] = changed;
    all.resize(kept);
    return taken;
}

void SnNode::setRedraw()
{
    if (browser)
        browser->setRedraw();
}

void SnNode::setRedrawBBox()
{
    // The flag is raised even without a browser, so the box is still recomputed later; only the
    // redraw request is then dropped.
    flags |= bboxToCompute;
    setRedraw();
}

double SnNode::getTime() const
{
    return browser ? browser->getTime() : 0.0;
}

int SnNode::addConnection(SnConnectionBase* c, bool)
{
    // Entered at the head, so the newest connection comes first. The node owns it from here on:
    // removeConnection or the destructor deletes it.
    c->next = connections;
    connections = c;
    return 1;
}

int SnNode::removeConnection(SnConnectionPred pred, const void* data)
{
    // p points at the link that leads to the current entry, so the head and later entries are
    // unlinked in the same way. Only the first match is removed, and it is unlinked before it is
    // deleted.
    for (SnConnectionBase** p = &connections; *p; p = &(*p)->next) {
        if (pred(*p, data)) {
            SnConnectionBase* c = *p;
            *p = c->next;
            delete c;
            return 1;
        }
    }
    return 0;
}

// Makes a route directly between two fields given by index. It answers false, changing nothing,
// for a missing end, for a field routed to itself and for a route that already exists.
bool SnNode::addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace)
{
    if (!from || !to)
        return false;
    SnField* source = from->getField(fromIndex);
    const SnFieldEntry* entry = to->getFieldEntry(toIndex);
    SnField* target = to->getField(toIndex);
    if (!source || !entry || (from == to && fromIndex == toIndex))
        return false;

    SnRouteToConnection* route;
    // An event with a handler is delivered by calling a method of the target node, so it needs no
    // target field; other events copy the value into a field, which must exist.
    if (entry->kind == SnFieldKindEventInHandler || entry->handler) {
        auto* method = new SnNodeMethodConnection(from, fromIndex, to, toIndex, entry->handler);
        // The new connection doubles as the pattern for the duplicate search, which is why it is
        // built before the test.
        if (source->findConnection(PredToNode, method)) {
            method->toNode = nullptr;  // never linked: nothing to take down
            delete method;
            return false;
        }
        route = method;
    } else {
        if (!target || source->findConnection(PredToField, target))
            return false;
        if (trace)
            route = new SnSetFieldConnectionTrace(from, fromIndex, to, toIndex, target);
        else
            route = new SnSetFieldConnection(from, fromIndex, to, toIndex, target);
    }
    source->addConnection(route, false);
    // The back record lets removeIncomingRoutes find the route when the target dies. A route
    // within one node gets none, as both of its ends go together.
    if (from != to)
        to->addConnection(new SnRouteFromConnection(route), false);
    from->flags |= routesOut;
    to->flags |= routesIn;
    return true;
}

// Removes the route between the two fields. The answer tells whether the ends could be resolved,
// not whether a route was there: it is true even if nothing matched.
bool SnNode::deleteRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex)
{
    if (!from || !to)
        return false;
    SnField* source = from->getField(fromIndex);
    if (!source)
        return false;
    const SnFieldEntry* entry = to->getFieldEntry(toIndex);
    if (entry && (entry->kind == SnFieldKindEventInHandler || entry->handler)) {
        // Built on the stack only to describe the route being sought; the predicate compares it
        // with the connections of the source field.
        SnNodeMethodConnection pattern(from, fromIndex, to, toIndex, entry->handler);
        source->removeConnection(PredToNode, &pattern);
        pattern.toNode = nullptr;  // the pattern was never linked
    } else if (SnField* target = to->getField(toIndex)) {
        source->removeConnection(PredToField, target);
    } else {
        return false;
    }
    if (to->flags & routesIn) {
        bool anyLeft = false;
        // Other routes may still arrive at this node, so the flag falls only when no back record
        // is left. The search must come after the removal above.
        for (SnConnectionBase* c = to->connections; c && !anyLeft; c = c->next)
            anyLeft = c->IsA(SnRouteFromConnection::info);
        if (!anyLeft)
            to->flags &= ~routesIn;
    }
    return true;
}

// Makes a route from event names, as they stand in a ROUTE statement. Names become indexes first,
// with a read error posted for an unknown one; the route is then recorded in the PROTO being read,
// given to the scene or made directly, in that order of preference.
bool SnNode::addRoute(SnParser* parser, SnNode* from, const GName& eventOut, SnNode* to,
                      const GName& eventIn)
{
    if (!from || !to)
        return false;
    ISceneScope* scene = parser ? parser->scene : nullptr;
    const SnFieldData* fromData = from->getFieldData();
    const SnFieldData* toData = to->getFieldData();
    // Without a field table the names cannot be resolved yet, so the scene is asked to keep the
    // route for later. With no scene to keep it, the route is refused.
    if (!fromData || !toData)
        return scene ? scene->addDelayedRoute(from, eventOut, to, eventIn) : false;

    const int fromIndex = fromData->getEventOutIndex(from, eventOut.getString(), false);
    if (fromIndex < 0) {
        SnReadError::post(parser, SnReadErrorFieldOrEvent, "%s . %s, no such eventOut",
                          from->getName().getString(), eventOut.getString());
        return false;
    }
    const SnFieldEntry* outEntry = fromData->getEntry(fromIndex);
    // The eventIn is looked up together with the type of the eventOut, so a name that exists with
    // another type is refused just like an unknown one.
    const int toIndex = toData->getEventInIndex(to, eventIn.getString(), TypeId(outEntry->type));
    if (toIndex < 0) {
        SnReadError::post(parser, SnReadErrorFieldOrEvent, "%s . %s, no eventIn of type %s ",
                          to->getName().getString(), eventIn.getString(), outEntry->getType());
        return false;
    }
    // A ROUTE inside a PROTO body is only recorded: each instance makes it between its copies.
    if (parser && parser->proto)
        return parser->proto->addRoute(from, fromIndex, to, toIndex) != 0;
    if (scene)
        return scene->addRoute(from, fromIndex, to, toIndex, false);
    return addRoute(from, fromIndex, to, toIndex, false);
}

// Delivers value to an event or field of node by index, the same two ways a route does: through
// the handler if there is one, otherwise by setting the field. Answers 1 when delivered and 0 when
// refused.
int SnNode::sendEventIn(SnField* value, SnNode* node, short index)
{
    if (!value || !node)
        return 0;
    const SnFieldEntry* entry = node->getFieldEntry(index);
    // The test for a value that would place the node inside itself comes before the handler or the
    // field sees it, so a refused value changes nothing.
    if (!entry || SnRefuseSelfContaining(node, index, value))
        return 0;
    if (entry->kind == SnFieldKindEventInHandler || entry->handler) {
        if (entry->handler)
            (node->*(entry->handler))(value);
    } else if (SnField* field = node->getField(index)) {
        field->set(value);
    } else {
        return 0;
    }
    return 1;
}

// Compares whole names with case, in the form GetType gives, without a prefix: "Box" is found,
// while "box" and "SnBox" are not.
bool SnNode::IsVrml97Node(const char* typeName)
{
    static const char* const names[] = {"Anchor",
                                        "Appearance",
                                        "AudioClip",
                                        "Background",
                                        "Billboard",
                                        "Box",
                                        "Collision",
                                        "Color",
                                        "ColorInterpolator",
                                        "Cone",
                                        "Coordinate",
                                        "CoordinateInterpolator",
                                        "Cylinder",
                                        "CylinderSensor",
                                        "DirectionalLight",
                                        "ElevationGrid",
                                        "Extrusion",
                                        "Fog",
                                        "FontStyle",
                                        "Group",
                                        "ImageTexture",
                                        "IndexedFaceSet",
                                        "IndexedLineSet",
                                        "Inline",
                                        "LOD",
                                        "LineSet",
                                        "Material",
                                        "MovieTexture",
                                        "NavigationInfo",
                                        "Normal",
                                        "NormalInterpolator",
                                        "OrientationInterpolator",
                                        "PixelTexture",
                                        "PlaneSensor",
                                        "PointLight",
                                        "PointSet",
                                        "PositionInterpolator",
                                        "ProximitySensor",
                                        "ScalarInterpolator",
                                        "Script",
                                        "Shape",
                                        "Sound",
                                        "Sphere",
                                        "SphereSensor",
                                        "SpotLight",
                                        "Switch",
                                        "Text",
                                        "TextureCoordinate",
                                        "TextureTransform",
                                        "TimeSensor",
                                        "TouchSensor",
                                        "Transform",
                                        "Viewpoint",
                                        "VisibilitySensor",
                                        "WorldInfo"};
    if (!typeName || !*typeName)
        return false;
    for (const char* n : names)
        if (std::strcmp(n, typeName) == 0)
            return true;
    return false;
}

// The lock is recursive, so a thread that holds it may take it again in a nested call.
std::recursive_mutex& SnNode::nodeLocker()
{
    // Never destroyed: nodes may still be made while statics are torn down at exit.
    static std::recursive_mutex* locker = new std::recursive_mutex;
    return *locker;
}

// Nodes below a node are reached only through its node-valued fields.

int SnNode::TraverseAllNodeFields(GTraversal& t)
{
    // The answer is that of the last child visited, or GDO_NOTHING if there was none; a child's
    // result does not end the loop.
    int result = GDO_NOTHING;
    const SnFieldData* fd = getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* field = getField(i);
        if (!field)
            continue;
        // By the field's class code, one call for every field of every node walked.
        const SnFieldClass type = field->getFieldType();
        if (type == SnMFNodeClass) {
            auto* list = static_cast<SnMFNode*>(field);
            // The length and the child are read again on each pass, because a visit may change the
            // list. Empty slots are skipped.
            for (int k = 0; k < list->getNum(); k++)
                if (SnNode* child = list->get1(k))
                    result = child->Traverse(t);
        } else if (type == SnSFNodeClass) {
            // A field holding its own node is passed over here, so this simplest loop does not
            // even reach the check in Traverse.
            SnNode* child = static_cast<SnSFNode*>(field)->getValue();
            if (child && child != this)
                result = child->Traverse(t);
        }
    }
    return result;
}

// Visits the same children as the general version, and also keeps the path element of this node
// pointing at the field and list index being followed, so a child's visit can tell how it was
// reached.
int SnNode::TraverseAllNodeFields(GPathTraversal& t)
{
    int result = GDO_NOTHING;
    const SnFieldData* fd = getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* field = getField(i);
        const SnFieldClass type = field ? field->getFieldType() : SnNoFieldClass;
        if (type != SnMFNodeClass && type != SnSFNodeClass)
            continue;
        // Fetched before the children are visited, so the updates below go to this node's element
        // even if currentPath moves during a visit. It may be null, and then only the depth is
        // kept.
        GPathElement* here = t.currentPath;
        t.depth++;
        if (here) {
            here->field = field;
            // An index of -1 stands for a single-node field; a list overwrites it with the
            // position of each child, so child 2 of a list is visited with index 2.
            here->index = -1;
        }
        if (type == SnMFNodeClass) {
            auto* list = static_cast<SnMFNode*>(field);
            for (int k = 0; k < list->getNum(); k++) {
                if (SnNode* child = list->get1(k)) {
                    if (here)
                        here->index = k;
                    result = child->Traverse(t);
                }
            }
        } else {
            SnNode* child = static_cast<SnSFNode*>(field)->getValue();
            if (child && child != this)
                result = child->Traverse(t);
        }
        t.depth--;
        // Cleared after each field, so the element does not go on naming a field whose children
        // are done.
        if (here) {
            here->field = nullptr;
            here->index = -1;
        }
    }
    return result;
}

// Empties the node-valued fields of this node and leaves the others as they are. It answers
// whether the node has such a field, even one that was already empty.
bool SnNode::flushNodeFields()
{
    bool any = false;
    const SnFieldData* fd = getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* field = getField(i);
        if (!field)
            continue;
        if (field->IsA(SnMFNode::info)) {
            // Scoped to this block, so it covers the emptying of this one field and ends before
            // the next field is looked at.
            SnSilentAssignment silent(*field);
            static_cast<SnMFNode*>(field)->deleteAll();
            any = true;
        } else if (field->IsA(SnSFNode::info)) {
            SnSilentAssignment silent(*field);
            // The cast picks the overload that takes a node, which a bare nullptr would not name.
            static_cast<SnSFNode*>(field)->set((SnNode*)nullptr, true);
            any = true;
        }
    }
    return any;
}
