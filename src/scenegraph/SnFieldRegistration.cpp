/*
 * Does the locked part of a node class's field registration. begin takes the lock and makes the
 * table if none exists, the declare calls then add entries, and finish adds the coding data last.
 * The caller's table pointer is set before any entry is in, so a non-null pointer does not prove a
 * complete table.
 */
#include "scenegraph/SnFieldRegistration.h"

#include <cfloat>

#include "scenegraph/SnBifsCoding.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"

void SnFieldRegistration::begin(SnFieldData*& fieldData, void (*termClass)(), bool& firstInstance)
{
    lock = std::unique_lock<std::recursive_mutex>(SnNode::nodeLocker());
    table = fieldData;
    if (!fieldData) {
        fieldData = table = new SnFieldData;
        declaring = true;
        SnDB::addClassTermFunc(termClass);
    } else {
        // The declaring construction leaves the flag set, as its entries come only after begin
        // returns; a later one clears it.
        __atomic_store_n(&firstInstance, false, __ATOMIC_RELEASE);
    }
}

void SnFieldRegistration::finish()
{
    // The constructor that declared the fields is still running, so Id() names its class.
    ApplyBifsCoding(*table, node->Id().getName());
}

SnField* SnFieldRegistration::defaultFor(const SnField& f, SnFieldType kind) const
{
    if (kind != SnFieldKindField && kind != SnFieldKindExposedField)
        return nullptr;
    // Copied at declaration, so the constructor must give f its value first.
    return f.copy();
}

void SnFieldRegistration::declare(const char* name, SnField& f, SnFieldType kind, int flags)
{
    table->addField(node, name, &f, kind, defaultFor(f, kind), flags);
}

void SnFieldRegistration::declare(const char* name, SnField& f, SnFieldType kind,
                                  SnFieldHandler handler, int flags)
{
    table->addField(node, name, &f, kind, defaultFor(f, kind), flags, -1, -1, -1, -1, 0, 0, -1, -1,
                    -FLT_MAX, FLT_MAX, handler);
}

void SnFieldRegistration::declareEventIn(const char* name, SnFieldHandler handler, TypeId type,
                                         SnFieldClass valueClass, int flags)
{
    table->addEventIn(node, name, handler, type, valueClass, SnFieldKindEventInHandler, flags);
}
