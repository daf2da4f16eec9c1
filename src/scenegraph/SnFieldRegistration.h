#pragma once
// SnFieldRegistration: what a node class constructor does with its fields.
//
// It holds the node-registration lock for its lifetime. Under the lock it decides once whether
// this construction builds the class's field table (the table does not exist yet): only then are
// the fields declared, and the class's termination is entered in the class database. Once a
// construction under the lock has found the table built, it is complete and never written
// again: later constructions read it without the lock. In every
// construction each member field is adopted: its owner becomes the node and its owned and
// default flags are set. Two threads making the first instances of one class thus build one
// table, each field declared once. A declaring registration ends by entering the class's MPEG-4
// coding data (SnBifsCoding) in the table.

#include <mutex>

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldHandler.h"
#include "scenegraph/SnFieldType.h"

class SnNode;

class SnFieldRegistration {
public:
    // Every construction after a class's first few takes the inline road: the table is complete,
    // so nothing is declared and no lock is taken; a field is only adopted.
    SnFieldRegistration(SnNode* n, SnFieldData*& fieldData, void (*termClass)(),
                        bool& firstInstance)
        : node(n), declaring(false)
    {
        // Cleared (releasing) only under the lock, once the table is built: whoever sees it
        // clear sees the whole table, and reads the table's pointer only then.
        if (__atomic_load_n(&firstInstance, __ATOMIC_ACQUIRE))
            begin(fieldData, termClass, firstInstance);
        else
            table = fieldData;
    }
    ~SnFieldRegistration()
    {
        if (declaring)
            finish();
    }
    SnFieldRegistration(const SnFieldRegistration&) = delete;
    SnFieldRegistration& operator=(const SnFieldRegistration&) = delete;

    // Whether this construction declares the fields.
    bool declares() const { return declaring; }
    SnFieldData* data() const { return table; }

    // A member field. Fields and exposed fields take a copy of the field's value as made by the
    // constructor as their default; events have none.
    void field(const char* name, SnField& f, SnFieldType kind, int flags = 0)
    {
        if (declaring)
            declare(name, f, kind, flags);
        f.setOwner(node);
    }
    // A member field whose changes the node handles with a member function.
    void field(const char* name, SnField& f, SnFieldType kind, SnFieldHandler handler,
               int flags = 0)
    {
        if (declaring)
            declare(name, f, kind, handler, flags);
        f.setOwner(node);
    }
    // An eventIn without storage, handled by a member function.
    void eventIn(const char* name, SnFieldHandler handler, TypeId type, SnFieldClass valueClass,
                 int flags = 0)
    {
        if (declaring)
            declareEventIn(name, handler, type, valueClass, flags);
    }

private:
    void begin(SnFieldData*& fieldData, void (*termClass)(), bool& firstInstance);
    void finish();
    void declare(const char* name, SnField& f, SnFieldType kind, int flags);
    void declare(const char* name, SnField& f, SnFieldType kind, SnFieldHandler handler, int flags);
    void declareEventIn(const char* name, SnFieldHandler handler, TypeId type,
                        SnFieldClass valueClass, int flags);
    SnField* defaultFor(const SnField& f, SnFieldType kind) const;

    std::unique_lock<std::recursive_mutex> lock;  // held unless the table was found complete
    SnNode* node;
    SnFieldData* table = nullptr;
    bool declaring;
};
