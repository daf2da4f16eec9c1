/*
 * Holds the parts of a field that do not depend on its value type: ownership and counting, change
 * notification, and the list of connections. Two tagged words carry all the state, and a
 * mutex-guarded table keeps the few counts that find no room in them. An assignment ends in
 * OnChanged, which tells the owning node and then runs the connections through fireConnections.
 * Connections may remove themselves or others while they run, so a removal goes through unlink,
 * which repairs the walks under way on the same thread.
 */
#include "scenegraph/SnField.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/AStream.h"
#include "scenegraph/SnBeforeEvents.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnField, RTRoot)

const char* const SnFieldTypeNames[6] = {"field",    "exposedField", "eventIn",
                                         "eventOut", "eventIn",      ""};
// Parallel to SnFieldTypeNames: one index picks the same kind in both tables, as index 2 gives
// "eventIn" and "inputOnly", so the two must keep the same order.
const char* const SnFieldTypeNamesX3D[6] = {"initializeOnly", "inputOutput", "inputOnly",
                                            "outputOnly",     "inputOnly",   ""};

namespace {

// A walk over a field's connection list in progress on this thread. Removing a connection moves
// the cursor of a walk that stands on it on to the next one. Walks nest as notifications do,
// innermost first; they are kept here rather than in the fields, which are many.
struct ConnectionWalk {
    explicit ConnectionWalk(SnConnectionBase* first) : next(first), outer(innermost)
    {
        innermost = this;
    }
    // Popping restores the enclosing walk, which is right only if walks end in the reverse order
    // of their start. Hence they live as locals and cannot be copied.
    ~ConnectionWalk() { innermost = outer; }
    ConnectionWalk(const ConnectionWalk&) = delete;
    ConnectionWalk& operator=(const ConnectionWalk&) = delete;

    SnConnectionBase* next;
    ConnectionWalk* outer;
    // One stack per thread: unlink repairs only the walks of the thread that calls it.
    static thread_local ConnectionWalk* innermost;
};

thread_local ConnectionWalk* ConnectionWalk::innermost = nullptr;

// The own counts of fields owned while something else held them: rare, so kept apart.
std::mutex& waitingLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<const SnField*, int32_t>& waitingCounts()
{
    static auto* counts = new std::unordered_map<const SnField*, int32_t>;  // outlives fields
    return *counts;
}

void putWaitingCount(const SnField* field, int32_t count)
{
    std::lock_guard<std::mutex> hold(waitingLock());
    waitingCounts()[field] = count;
}

int32_t waitingCount(const SnField* field)
{
    std::lock_guard<std::mutex> hold(waitingLock());
    const auto found = waitingCounts().find(field);
    return found == waitingCounts().end() ? 0 : found->second;
}

// Erasing matters as much as reading: the key is an address, and a later field created at the same
// address would otherwise find this count.
int32_t takeWaitingCount(const SnField* field)
{
    std::lock_guard<std::mutex> hold(waitingLock());
    const auto found = waitingCounts().find(field);
    if (found == waitingCounts().end())
        return 0;
    const int32_t count = found->second;
    waitingCounts().erase(found);
    return count;
}

}  // namespace

SnField::~SnField()
{
    // The checks sit in a member function because the constants are private. With tagBits at 7, an
    // alignment of 8 leaves exactly the three low bits free.
    static_assert(alignof(SnNode) > tagBits && alignof(SnConnectionBase) > connectionFlags,
                  "the flags live in the low bits of the owner and connection pointers");
    static_assert(sizeof(uintptr_t) == 8, "a count shares the owner's word");
    deleteConnections();
    if (ownerWord & waitingBit)
        takeWaitingCount(this);
}

void SnField::ownHeld(SnNode* node)
{
    // The count is read before anything else, since dropping the table entry and rewriting the
    // word both lose it. A field with count 2 that gains an owner puts 2 in the table and sets
    // waitingBit; a later call with a null node moves the 2 back into the word's upper half,
    // leaving ownedBit set.
    const int32_t count = getRefCount();
    if (ownerWord & waitingBit)
        takeWaitingCount(this);
    if (node) {
        ownerWord = reinterpret_cast<uintptr_t>(node) | ownedBit | ownerBit;
        if (count != 0) {
            putWaitingCount(this, count);
            ownerWord |= waitingBit;
        }
    } else {
        ownerWord = ownedBit;
        setInlineCount(count);
    }
    connectionWord |= isDefault;
}

// Undoes ownership without deleting the field, even when the restored count is 0. With no node in
// the word, only ownedBit goes and the inline count stays as it is.
void SnField::disown()
{
    if (ownerWord & ownerBit) {
        const int32_t count = (ownerWord & waitingBit) ? takeWaitingCount(this) : 0;
        // Cleared first because setInlineCount carries ownedBit over from the old word.
        ownerWord = 0;
        setInlineCount(count);
    } else {
        ownerWord &= ~ownedBit;
    }
}

int SnField::waitingRefCount() const
{
    return waitingCount(this);
}

int SnField::AddRef()
{
    return ref();
}

int SnField::Release()
{
    return unref();
}

int SnField::ref()
{
    if (SnNode* owner = getOwner())
        return owner->AddRef();
    const int32_t count = inlineCount() + 1;
    setInlineCount(count);
    return count;
}

int SnField::unref()
{
    // While a node owns the field, a reference to the field is a reference to the node, so this
    // may release the node and the field with it.
    if (SnNode* owner = getOwner())
        return owner->Release();
    const int32_t count = inlineCount() - 1;
    if (count == 0) {
        delete this;
        return 0;
    }
    setInlineCount(count);
    return count;
}

const char* SnField::GetType() const
{
    const char* name = ClassName();
    return std::strncmp(name, "Sn", 2) == 0 ? name + 2 : name;
}

int SnField::io(AStream& s, const GName& fieldName)
{
    if (s.getDirection() == AStream::reading) {
        // Cleared before the value is read, so the field no longer counts as default even when
        // reading fails.
        setDefault(false);
        s.Skip();
        if (!ioValue(s)) {
            s.Error("Couldn't read value for field \"%s\"", fieldName.getString());
            return 0;
        }
        s.Skip();
    } else {
        ioValue(s);
    }
    return 1;
}

int SnField::InterpolateFrom(SnField*, SnField*, float)
{
    return -1;
}

int SnField::ioValue(AStream&)
{
    return 0;
}

int SnField::Do(GioTraversal&)
{
    return 0;
}

bool SnField::get(GString&) const
{
    return false;
}

bool SnField::set(const char*)
{
    return false;
}

int SnField::set(const SnField* other)
{
    // Assigning a field to itself copies nothing but still notifies, as any other assignment
    // would.
    if (!other)
        return 0;
    if (other != this)
        *this = *other;
    else
        OnChanged();
    return 1;
}

SnField* SnField::copy() const
{
    RTRoot* object = Id().New();
    if (!object)
        return nullptr;
    SnField* field = static_cast<SnField*>(object);
    field->set(this);
    // Has to follow the assignment, which clears the default flag.
    field->setDefault(isDefaultValue());
    return field;
}

SnField* SnField::createInstanceFromName(const GName& typeName)
{
    static const char* const known[] = {
        "SFBitMask", "SFBlob",  "SFBool",  "SFColor",  "SFColorRGBA", "SFEnum",     "SFFloat",
        "SFImage",   "SFInt32", "SFLong",  "SFDouble", "SFMatrix",    "SFRotation", "SFString",
        "SFVec2f",   "SFVec3f", "SFVec4f", "SFVec4d",  "SFNode",      "SFTime",     "MFBool",
        "MFColor",   "MFFloat", "MFInt32", "MFLong",   "MFNode",      "MFRotation", "MFString",
        "MFTime",    "MFURL",   "MFVec2f", "MFVec3f",  "MFVec4f",     "MFDouble"};
    const char* name = typeName.getString();
    bool isKnown = false;
    for (const char* k : known)
        isKnown = isKnown || std::strcmp(k, name) == 0;
    if (!isKnown)
        return nullptr;
    // The URL list behaves exactly as the string list and shares its record.
    const std::string className =
        std::strcmp(name, "MFURL") == 0 ? "SnMFString" : std::string("Sn") + name;
    // The name alone is not enough: the record needs a factory and must derive from SnField, or
    // the cast below would be invalid. "SFFloat" is looked up as "SnSFFloat"; a listed name with
    // no such record gives null.
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (className == t->name && t->factory && t->IsA(&SnField::info))
            return static_cast<SnField*>(t->factory());
    return nullptr;
}

int SnField::OnChanged()
{
    // The owner's handler runs before the changed flag is set, so it still sees the flag's earlier
    // state.
    if (SnNode* owner = getOwner(); owner && (connectionWord & mayNotify)) {
        owner->OnFieldChanged(this);
        // the handler may have changed the flags: read them again below
    }
    connectionWord |= changed;
    if (!getConnections() || !(connectionWord & mayNotify))
        return 0;
    // Clearing the bit is what stops loops. If A routes to B and B back to A, the second OnChanged
    // on A finds the bit clear, marks A changed and returns 0. Only this one bit is touched, so
    // changes that connections make to the other flags survive.
    connectionWord &= ~uintptr_t(mayNotify);
    const int result = fireConnections();
    connectionWord |= mayNotify;
    return result;
}

// Leaves the changed flag alone, does not tell the owner and ignores mayNotify.
int SnField::OnTrigger()
{
    if (!getConnections())
        return 0;
    return fireConnections();
}

// Answers the result of the last connection run; earlier results are dropped.
int SnField::fireConnections()
{
    SnBeforeEvents::Run();
    // Keep the node, and so this field, alive while the connections run. A plain decrement
    // afterwards: a node that nobody holds yet must not be deleted by its own change.
    SnNode* node = getOwner();
    if (node)
        node->refCount++;

    int result = 0;
    ConnectionWalk walk(getConnections());
    while (SnConnectionBase* c = walk.next) {
        // The cursor moves on before the trigger, so a connection may delete itself while it runs.
        // One added during the walk goes to the head, behind the cursor, and first runs at the
        // next firing.
        walk.next = c->next;
        result = c->OnTrigger(this);
    }

    if (node)
        node->refCount--;
    return result;
}

// The list takes over the connection and deletes it on removal. It must not be in another list,
// because its link is overwritten. With trigger set, only the new connection fires.
int SnField::addConnection(SnConnectionBase* c, bool trigger)
{
    c->next = getConnections();
    setConnections(c);
    if (trigger)
        c->OnTrigger(this);
    return 1;
}

void SnField::unlink(SnConnectionBase* c)
{
    SnConnectionBase* first = getConnections();
    if (first == c) {
        setConnections(c->next);
    } else {
        for (SnConnectionBase* p = first; p; p = p->next) {
            if (p->next == c) {
                p->next = c->next;
                break;
            }
        }
    }
    // A connection is in one field's list: a walk whose cursor is on it walks that list.
    for (ConnectionWalk* w = ConnectionWalk::innermost; w; w = w->outer)
        if (w->next == c)
            w->next = c->next;
    // Reset last, since the list repair and the cursor repair above both read it. With A, B, C
    // listed and A running, the cursor stands on B; if A removes B, the cursor goes to C.
    c->next = nullptr;
}

int SnField::removeConnection(SnConnectionBase* c)
{
    // The list is searched first, so a pointer that is not in it is neither followed nor deleted.
    for (SnConnectionBase* p = getConnections(); p; p = p->next) {
        if (p == c) {
            unlink(c);
            delete c;
            return 1;
        }
    }
    return 0;
}

int SnField::removeConnection(SnConnectionPred pred, const void* data)
{
    SnConnectionBase* c = findConnection(pred, data);
    if (!c)
        return 0;
    // Taken out before deletion, so neither the list nor a cursor points at freed memory. Only the
    // newest match goes.
    unlink(c);
    delete c;
    return 1;
}

SnConnectionBase* SnField::findConnection(SnConnectionPred pred, const void* data) const
{
    for (SnConnectionBase* c = getConnections(); c; c = c->next)
        if (pred(c, data))
            return c;
    return nullptr;
}

void SnField::deleteConnections()
{
    // The head is fetched anew each round, so no pointer is held across a deletion that might
    // alter the list.
    while (SnConnectionBase* c = getConnections()) {
        unlink(c);
        delete c;
    }
}
