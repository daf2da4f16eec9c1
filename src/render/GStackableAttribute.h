#pragma once
// Stackable attributes: the traversal state that grouping and property nodes push while a walk
// descends (transformation, texture transformation, bounding box, saved render settings, lights,
// anchors, inlines). One element per attribute kind is current, in a table indexed by the kind's
// process-wide attribute id; elements are pooled per class for the life of the program.

#include <cstdint>

#include "base/TypeInfo.h"

class GTraversal;

class GStackableAttribute : public RTRoot {
    RT_DECLARE_ABSTRACT_TYPE(GStackableAttribute);

public:
    virtual int AttrId() const = 0;
    virtual void SetAttrId(int id) = 0;
    // Applies the element's value to the traversal or its render state.
    virtual void Set(GTraversal& t) { }
    // A fresh element of the same class from its pool, reset to the class's initial value.
    virtual GStackableAttribute* NewInstance() = 0;
    // Returns the element to its class's pool.
    virtual void FreeInstance() = 0;
    // Whether a generic unwind hands the element down to the enclosing level instead of
    // dropping it: a saved value that a group further out still has to write back.
    virtual bool OutlivesUnwind() const { return false; }

    int32_t level = 0;                        // traversal level it was pushed at; 0 for a base
    GStackableAttribute* next = nullptr;      // pushed before it, or next in the pool
    GStackableAttribute* previous = nullptr;  // current for the same id before the push

    // The last attribute id handed out; ids are 1, 2, 3 ... in first-install order.
    static int32_t attrIdCounter;
};

// An attribute kind with a table slot of its own.
template <class D, class Base = GStackableAttribute> class GAttributeKind : public Base {
public:
    int AttrId() const override { return attrId; }
    void SetAttrId(int id) override { attrId = id; }
    static int32_t attrId;
};
template <class D, class Base> int32_t GAttributeKind<D, Base>::attrId = 0;

// The pool of one element class. A class derived for another render back end has a pool of its
// own but keeps its base's attribute id, so it replaces the base in the same table slot.
// D provides Reset(), which gives a pooled element its initial value.
template <class D, class Base> class GAttributePool : public Base {
public:
    GStackableAttribute* NewInstance() override { return NewElement(); }
    void FreeInstance() override
    {
        this->next = freeList;
        freeList = this;
    }

    static D* NewElement()
    {
        D* e;
        if (freeList) {
            e = static_cast<D*>(freeList);
            freeList = e->next;
        } else {
            e = new D;
        }
        e->level = 0;
        e->next = e->previous = nullptr;
        e->Reset();
        return e;
    }
    // Deletes every pooled element.
    static void FreePool()
    {
        while (GStackableAttribute* e = freeList) {
            freeList = e->next;
            delete e;
        }
    }
    static int PoolSize()
    {
        int n = 0;
        for (GStackableAttribute* e = freeList; e; e = e->next)
            ++n;
        return n;
    }

    static GStackableAttribute* freeList;
};
template <class D, class Base> GStackableAttribute* GAttributePool<D, Base>::freeList = nullptr;

// Deletes every pooled element of the attribute classes; run once at program end.
void GClassFreeAttributeClasses();
