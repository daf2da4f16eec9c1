#include "scenegraph/SnFieldRegistration.h"

#include <cfloat>

#include "scenegraph/SnBifsCoding.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"

SnFieldRegistration::SnFieldRegistration(SnNode* n, SnFieldData*& fieldData, void (*termClass)(),
                                         bool& firstInstance)
    : node(n), table(nullptr), declaring(false)
{
    // Cleared (releasing) only under the lock, once the table is built: whoever sees it clear
    // sees the whole table.
    if (!__atomic_load_n(&firstInstance, __ATOMIC_ACQUIRE)) {
        table = fieldData;
        return;
    }
    lock = std::unique_lock<std::recursive_mutex>(SnNode::nodeLocker());
    table = fieldData;
    if (!fieldData) {
        fieldData = table = new SnFieldData;
        declaring = true;
        SnDB::addClassTermFunc(termClass);
    } else {
        __atomic_store_n(&firstInstance, false, __ATOMIC_RELEASE);
    }
}

SnFieldRegistration::~SnFieldRegistration()
{
    // The constructor that declared the fields is still running, so Id() names its class.
    if (declaring)
        ApplyBifsCoding(*table, node->Id().getName());
}

SnField* SnFieldRegistration::defaultFor(const SnField& f, SnFieldType kind) const
{
    if (kind != SnFieldKindField && kind != SnFieldKindExposedField)
        return nullptr;
    return f.copy();
}

void SnFieldRegistration::field(const char* name, SnField& f, SnFieldType kind, int flags)
{
    if (declaring)
        table->addField(node, name, &f, kind, defaultFor(f, kind), flags);
    f.setOwner(node);
}

void SnFieldRegistration::field(const char* name, SnField& f, SnFieldType kind,
                                SnFieldHandler handler, int flags)
{
    if (declaring)
        table->addField(node, name, &f, kind, defaultFor(f, kind), flags, -1, -1, -1, -1, 0, 0, -1,
                        -1, -FLT_MAX, FLT_MAX, handler);
    f.setOwner(node);
}

void SnFieldRegistration::eventIn(const char* name, SnFieldHandler handler, TypeId type,
                                  SnFieldClass valueClass, int flags)
{
    if (declaring)
        table->addEventIn(node, name, handler, type, valueClass, SnFieldKindEventInHandler, flags);
}
