#pragma once
// SnField: the base of every field value and event.
//
// A field knows whether it belongs to a node, whether it still holds its default value and
// whether it has changed, and keeps the list of connections (routes, prototype links, script
// bindings) fired when it changes. Change notification is synchronous and depth first: the owning
// node hears of the change first, then each connection runs, newest first, and each may set
// further fields before the next one runs. A field reached again while it propagates is only
// marked changed, which ends route loops.

#include <cstdint>

#include "base/GName.h"
#include "base/GString.h"
#include "base/TypeInfo.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnFieldType.h"

class AStream;
class GioTraversal;
class SnNode;
class SnTextParser;

class SnField : public RTRoot {
    RT_DECLARE_ABSTRACT_TYPE(SnField);

public:
    enum Flags : uint32_t {
        mayNotify = 0x1,  // set while idle; clear while propagating or while assigning silently
        isDefault = 0x2,  // the value is the declaration's default; every assignment clears it
        changed = 0x4,    // set by every change notification
        owned = 0x8       // the owner is the containing node; counting and notification go there
    };

    // Inline: every node's construction makes a dozen fields or more.
    SnField() : ownerWord(0), connectionWord(isDefault | mayNotify) { }
    ~SnField() override;  // deletes every connection, newest first

    // Reference counting: forwarded to the owning node, else the field's own count.
    virtual int AddRef();
    virtual int Release();
    int ref();
    int unref();  // an unowned field deletes itself at 0

    // The class's type name without its "Sn" prefix, e.g. "SFFloat".
    virtual const char* GetType() const;
    virtual SnFieldClass getSFFieldType() const = 0;
    virtual SnFieldClass getFieldType() const = 0;  // the SnFieldClass code

    // Value transfer.
    virtual int io(AStream& s, const GName& fieldName);
    virtual int InterpolateFrom(SnField* a, SnField* b, float t);  // -1: not interpolable
    virtual bool readValue(SnTextParser* parser) = 0;
    // One value after the field's name in a node body: a value, "IS" and an interface name
    // inside a PROTO body, or "=" and a DEF name, "." and a field name.
    bool read(SnTextParser* parser, const GName& fieldName);
    virtual int ioValue(AStream& s);
    virtual int Do(GioTraversal& t);
    virtual bool get(GString& text) const;
    virtual bool set(const char* text);
    virtual SnField& operator=(const SnField& other) = 0;  // copies, clears default, notifies
    virtual int set(const SnField* other);
    virtual SnField* copy() const;  // same class and value, default flag carried over

    // A new, unowned field of the built-in class of that type name ("SFFloat", "MFURL" ...),
    // or none.
    static SnField* createInstanceFromName(const GName& typeName);

    // Change notification.
    int OnChanged();
    int OnTrigger();  // fires the connections alone

    // Owner and flags.
    SnNode* getOwner() const
    {
        return (ownerWord & (ownedBit | ownerBit)) == (ownedBit | ownerBit)
            ? reinterpret_cast<SnNode*>(ownerWord & ~tagBits)
            : nullptr;
    }
    void setOwner(SnNode* node)  // makes the field owned by node, default set
    {
        // A field nobody held yet, or one its node holds (each class of a node adopts its fields).
        const uintptr_t word = reinterpret_cast<uintptr_t>(node) | ownedBit | ownerBit;
        if (node && (ownerWord == 0 || ownerWord == word)) {
            ownerWord = word;
            connectionWord |= isDefault;
        } else {
            ownHeld(node);
        }
    }
    uint32_t getFlags() const
    {
        return uint32_t(connectionWord & connectionFlags) |
            ((ownerWord & ownedBit) ? uint32_t(owned) : 0u);
    }
    void setFlags(uint32_t f)
    {
        connectionWord |= f & connectionFlags;
        if (f & owned)
            ownerWord |= ownedBit;
    }
    void clearFlags(uint32_t f)
    {
        connectionWord &= ~uintptr_t(f & connectionFlags);
        if (f & owned)
            disown();
    }
    bool isDefaultValue() const { return (connectionWord & isDefault) != 0; }
    void setDefault(bool on) { on ? setFlags(isDefault) : clearFlags(isDefault); }
    bool hasChanged() const { return (connectionWord & changed) != 0; }
    // The field's own count, kept while an owner counts for it.
    int getRefCount() const
    {
        if (!(ownerWord & ownerBit))
            return inlineCount();
        return (ownerWord & waitingBit) ? waitingRefCount() : 0;
    }

    // Connections; the newest is at the head.
    int addConnection(SnConnectionBase* c, bool trigger);
    int removeConnection(SnConnectionBase* c);
    int removeConnection(SnConnectionPred pred, const void* data);
    SnConnectionBase* findConnection(SnConnectionPred pred, const void* data) const;
    void deleteConnections();
    SnConnectionBase* getConnections() const
    {
        return reinterpret_cast<SnConnectionBase*>(connectionWord & ~connectionFlags);
    }

    SnField(const SnField&) = delete;

private:
    int fireConnections();
    void unlink(SnConnectionBase* c);

    void setConnections(SnConnectionBase* c)
    {
        connectionWord = reinterpret_cast<uintptr_t>(c) | (connectionWord & connectionFlags);
    }
    // The own count while no owner takes it, in the word's upper half.
    int32_t inlineCount() const { return int32_t(uint32_t(ownerWord >> 32)); }
    void setInlineCount(int32_t count)
    {
        ownerWord = (uintptr_t(uint32_t(count)) << 32) | (ownerWord & ownedBit);
    }
    void ownHeld(SnNode* node);  // setOwner for a field held or owned already
    void disown();
    int waitingRefCount() const;

    // Every node holds many fields, so a field is three words: the flags live in the low bits of
    // the pointers (nodes and connections are aligned to at least 8). The first word holds the
    // owner, or while there is none the field's own count; a count a field had when it was owned
    // (as a Script owns a value it reads into) waits in a side table until it is let go.
    static constexpr uintptr_t ownedBit = 0x1;    // owned
    static constexpr uintptr_t ownerBit = 0x2;    // the word holds the owner
    static constexpr uintptr_t waitingBit = 0x4;  // an own count waits in the side table
    static constexpr uintptr_t tagBits = ownedBit | ownerBit | waitingBit;
    static constexpr uintptr_t connectionFlags = mayNotify | isDefault | changed;
    uintptr_t ownerWord;
    uintptr_t connectionWord;  // the newest connection, and the other flags
};

// A field that assigns without notifying: may notify is cleared for the lifetime of the guard
// and restored afterwards.
class SnSilentAssignment {
public:
    explicit SnSilentAssignment(SnField& f) : field(f), wasSet(f.getFlags() & SnField::mayNotify)
    {
        field.clearFlags(SnField::mayNotify);
    }
    ~SnSilentAssignment()
    {
        if (wasSet)
            field.setFlags(SnField::mayNotify);
    }
    SnSilentAssignment(const SnSilentAssignment&) = delete;
    SnSilentAssignment& operator=(const SnSilentAssignment&) = delete;

private:
    SnField& field;
    uint32_t wasSet;
};

// Stores a value in a field without notifying it (its default flag is cleared as by setValue).
template <class F, class V> void SnSetSilently(F& field, const V& value)
{
    SnSilentAssignment quiet(field);
    field.setValue(value);
}
