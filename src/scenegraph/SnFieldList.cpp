#include "scenegraph/SnFieldList.h"

#include <cstddef>
#include <new>

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"

SnFieldList::~SnFieldList()
{
    DeleteFields();
}

namespace {

// Places in a shared block are aligned for any type.
constexpr size_t placeAlign = alignof(std::max_align_t);

size_t placeSize(const TypeInfo* type)
{
    return ((size_t)type->instanceSize + placeAlign - 1) / placeAlign * placeAlign;
}

}  // namespace

void SnFieldList::DeleteFields()
{
    for (int i = getLength() - 1; i >= 0; i--) {
        SnField* f = get(i);
        const char* at = reinterpret_cast<const char*>(f);
        if (block && at >= block && at < block + blockSize)
            f->~SnField();
        else
            delete f;
    }
    truncate(0);
    ::operator delete(block, std::align_val_t(placeAlign));
    block = nullptr;
    blockSize = 0;
}

void SnFieldList::makeFields(const SnFieldData& table, SnNode* owner)
{
    DeleteFields();
    const int n = table.getNumFields();
    expand(n);  // the room the appends would grow to, taken at once
    // One allocation for them all when every type can be built in place; else one each.
    size_t size = 0;
    for (int i = 0; i < n && size != (size_t)-1; i++) {
        const TypeInfo* type = table.getEntry(i)->type;
        size = type && type->placer ? size + placeSize(type) : (size_t)-1;
    }
    if (size != (size_t)-1 && size > 0) {
        block = static_cast<char*>(::operator new(size, std::align_val_t(placeAlign)));
        blockSize = size;
    }
    size_t used = 0;
    for (int i = 0; i < n; i++) {
        const SnFieldEntry* entry = table.getEntry(i);
        SnField* f = nullptr;
        if (block) {
            f = static_cast<SnField*>(TypeId(entry->type).NewAt(block + used));
            used += placeSize(entry->type);
            if (entry->defaultValue)
                *f = *entry->defaultValue;
        } else {
            f = entry->createInstance();
        }
        if (f)
            f->setOwner(owner);
        append(f);
    }
}

SnField* SnFieldList::adopt(SnFieldData& table, SnNode* owner, int index)
{
    while (getLength() <= index)
        append(nullptr);
    SnField*& slot = reinterpret_cast<SnField*&>((*this)[index]);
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
