#include "scenegraph/SnFieldList.h"

#include <cstddef>
#include <new>

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnIsFieldConnection.h"
#include "scenegraph/SnProtoConnection.h"

SnFieldList::~SnFieldList()
{
    DeleteFields();
    if (!inBlock(items))
        delete[] items;
}

namespace {

// Places in a shared block are aligned as a field needs, which a plain allocation gives.
static_assert(SnFieldList::placeAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "the block is a plain allocation");

size_t placeSize(size_t size)
{
    return (size + SnFieldList::placeAlign - 1) / SnFieldList::placeAlign * SnFieldList::placeAlign;
}

}  // namespace

bool SnFieldList::inBlock(const void* p) const
{
    const char* at = static_cast<const char*>(p);
    return block && at >= block && at < block + blockBytes;
}

void SnFieldList::reserve(int n)
{
    if (n <= capacity && !inBlock(items))
        return;
    int newCapacity = capacity > 0 ? capacity : 1;
    while (newCapacity < n)
        newCapacity *= 2;
    auto** grown = new SnField*[newCapacity];
    for (int i = 0; i < count; i++)
        grown[i] = items[i];
    if (!inBlock(items))
        delete[] items;
    items = grown;
    capacity = newCapacity;
}

void SnFieldList::append(SnField* field)
{
    if (count == capacity || inBlock(items))
        reserve(count + 1);
    items[count++] = field;
}

void SnFieldList::DeleteFields()
{
    for (int i = count - 1; i >= 0; i--) {
        SnField* f = items[i];
        if (inBlock(f))
            f->~SnField();
        else
            delete f;
    }
    count = 0;
    if (inBlock(items)) {
        items = nullptr;
        capacity = 0;
    }
    if (ownsBlock)
        ::operator delete(block);
    block = nullptr;
    blockBytes = 0;
    ownsBlock = false;
}

size_t SnFieldList::blockSize(const SnFieldData& table)
{
    const int n = table.getNumFields();
    if (n <= 0)
        return 0;
    size_t size = placeSize(sizeof(SnField*) * size_t(n));
    for (int i = 0; i < n; i++) {
        const TypeInfo* type = table.getEntry(i)->type;
        if (!type || !type->placer)
            return 0;
        size += placeSize((size_t)type->instanceSize);
    }
    return size <= UINT32_MAX ? size : 0;
}

namespace {

// A default whose copy hands nodes an owner is copied before the field has one, as always.
bool copiedAtOnce(const SnFieldEntry* entry)
{
    return entry->valueClass == SnSFNodeClass || entry->valueClass == SnMFNodeClass;
}

// Whether the field was named only to be linked (IS, or "=" to a field that gave no value), which
// leaves the value as it was.
bool linkedAlone(const SnField* field)
{
    const SnConnectionBase* c = field->getConnections();
    if (!c || field->hasChanged())
        return false;
    for (; c; c = c->next)
        if (!c->IsA(SnProtoIsConnection::info) && !c->IsA(SnIsFieldConnection::info))
            return false;
    return true;
}

}  // namespace

void SnFieldList::makeFields(const SnFieldData& table, SnNode* owner, void* place,
                             size_t placeBytes, bool laterDefaults)
{
    if (count > 0 || block || items)
        DeleteFields();
    const int n = table.getNumFields();
    // One allocation for the list and the fields when every type can be built in place; else
    // one each.
    const size_t size = place ? placeBytes : blockSize(table);
    size_t used = 0;
    if (size > 0) {
        ownsBlock = !place;
        block = static_cast<char*>(place ? place : ::operator new(size));
        blockBytes = (uint32_t)size;
        if (!inBlock(items))
            delete[] items;
        items = reinterpret_cast<SnField**>(block);
        capacity = n;
        used = placeSize(sizeof(SnField*) * size_t(n));
    } else {
        reserve(n);
    }
    for (int i = 0; i < n; i++) {
        const SnFieldEntry* entry = table.getEntry(i);
        SnField* f = nullptr;
        if (block) {
            const TypeInfo* type = entry->type;  // blockSize saw a placer for every type
            f = static_cast<SnField*>(type->placer(block + used));
            used += placeSize((size_t)type->instanceSize);
            if (entry->defaultValue && (!laterDefaults || copiedAtOnce(entry)))
                *f = *entry->defaultValue;
        } else if (laterDefaults && !copiedAtOnce(entry)) {
            f = static_cast<SnField*>(TypeId(entry->type).New());
        } else {
            f = entry->createInstance();
        }
        if (f)
            f->setOwner(owner);
        items[count++] = f;
    }
}

void SnFieldList::takeDefaults(const SnFieldData& table)
{
    const int n = count < table.getNumFields() ? count : table.getNumFields();
    for (int i = 0; i < n; i++) {
        SnField* f = items[i];
        if (!f)
            continue;
        // Most fields of a read instance were named with a value (so they have a default) and
        // are linked to nothing: they keep it, changed as the early copy left them.
        const bool unnamed = f->isDefaultValue();
        if (!unnamed && !f->getConnections()) {
            f->setFlags(SnField::changed);
            continue;
        }
        const SnFieldEntry* entry = table.getEntry(i);
        if (!entry->defaultValue || copiedAtOnce(entry))
            continue;
        if (!unnamed && !linkedAlone(f)) {
            f->setFlags(SnField::changed);
            continue;  // the read gave it its value
        }
        SnSilentAssignment silent(*f);
        *f = *entry->defaultValue;
        f->setDefault(unnamed);
    }
}

SnField* SnFieldList::adopt(SnFieldData& table, SnNode* owner, int index)
{
    while (count <= index)
        append(nullptr);
    SnField*& slot = items[index];
    if (!slot) {
        SnFieldEntry* entry = table.getEntry(index);
        if (entry->defaultValue) {
            slot = entry->defaultValue;
            entry->defaultValue = nullptr;
        } else {
            slot = entry->createInstance();
        }
        if (slot) {
            // Owning marks a field default; a value read for the declaration stays written.
            const bool wasDefault = slot->isDefaultValue();
            slot->setOwner(owner);
            slot->setDefault(wasDefault);
        }
    }
    return slot;
}
