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
        owned = 0x1,      // the owner is the containing node; counting and notification go there
        isDefault = 0x2,  // the value is the declaration's default; every assignment clears it
        changed = 0x4,    // set by every change notification
        mayNotify = 0x20  // set while idle; clear while propagating or while assigning silently
    };

    SnField();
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
    SnNode* getOwner() const { return (flags & owned) ? owner : nullptr; }
    void setOwner(SnNode* node)  // makes the field owned by node, default set
    {
        owner = node;
        flags |= owned | isDefault;
    }
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t f) { flags |= f; }
    void clearFlags(uint32_t f) { flags &= ~f; }
    bool isDefaultValue() const { return (flags & isDefault) != 0; }
    void setDefault(bool on) { on ? setFlags(isDefault) : clearFlags(isDefault); }
    bool hasChanged() const { return (flags & changed) != 0; }
    int getRefCount() const { return refCount; }

    // Connections; the newest is at the head.
    int addConnection(SnConnectionBase* c, bool trigger);
    int removeConnection(SnConnectionBase* c);
    int removeConnection(SnConnectionPred pred, const void* data);
    SnConnectionBase* findConnection(SnConnectionPred pred, const void* data) const;
    void deleteConnections();
    SnConnectionBase* getConnections() const { return connections; }

    SnField(const SnField&) = delete;

private:
    int fireConnections();
    void unlink(SnConnectionBase* c);

    // The owner and the own reference count are kept apart: on 64-bit a pointer does not fit the
    // count's word. The two 32-bit words share one 8-byte slot: every node holds many fields.
    uint32_t flags;
    int32_t refCount;
    SnNode* owner;
    SnConnectionBase* connections;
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
