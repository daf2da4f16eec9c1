#include "scenegraph/SnFieldList.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnIsFieldConnection.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMField.h"
#include "scenegraph/SnProtoConnection.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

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

constexpr size_t placeSize(size_t size)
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

namespace {

// Field classes whose whole state besides the base is a value held in place: a built one,
// holding a default, is copied as bytes.
template <class S, class V> SnSFValue<S, V>* valueBase(SnSFValue<S, V>*);
template <class F>
using ValueBase = std::remove_pointer_t<decltype(valueBase(static_cast<F*>(nullptr)))>;
template <class F> constexpr bool holdsPlainValue()
{
    return std::is_trivially_copyable_v<typename F::Value> && sizeof(F) == sizeof(ValueBase<F>);
}
static_assert(holdsPlainValue<SnSFFloat>() && holdsPlainValue<SnSFDouble>() &&
                  holdsPlainValue<SnSFTime>() && holdsPlainValue<SnSFLong>() &&
                  holdsPlainValue<SnSFInt32>() && holdsPlainValue<SnSFVec2f>() &&
                  holdsPlainValue<SnSFVec3f>() && holdsPlainValue<SnSFVec4f>() &&
                  holdsPlainValue<SnSFVec2d>() && holdsPlainValue<SnSFVec3d>() &&
                  holdsPlainValue<SnSFVec4d>() && holdsPlainValue<SnSFColor>() &&
                  holdsPlainValue<SnSFColorRGBA>() && holdsPlainValue<SnSFRotation>() &&
                  holdsPlainValue<SnSFMatrix>(),
              "a field copied as bytes holds nothing but its value");
static_assert(sizeof(SnSFBool) == placeSize(sizeof(SnSField) + 1), "a boolean holds one byte");

bool copiedAsBytes(const TypeInfo* type)
{
    static const TypeInfo* const types[] = {
        &SnSFBool::info,  &SnSFFloat::info,    &SnSFDouble::info,    &SnSFTime::info,
        &SnSFLong::info,  &SnSFInt32::info,    &SnSFVec2f::info,     &SnSFVec3f::info,
        &SnSFVec4f::info, &SnSFVec2d::info,    &SnSFVec3d::info,     &SnSFVec4d::info,
        &SnSFColor::info, &SnSFRotation::info, &SnSFColorRGBA::info, &SnSFMatrix::info};
    for (const TypeInfo* t : types)
        if (t == type)
            return true;
    return false;
}

// Whether a new field of type holds the same bytes as made, a new one made elsewhere.
bool sameWhenNew(const TypeInfo* type, const SnField* made)
{
    const size_t size = (size_t)type->instanceSize;
    std::unique_ptr<char[]> other(new char[size]());
    auto* f = static_cast<SnField*>(type->placer(other.get()));
    const bool same = std::memcmp(other.get(), made, size) == 0;
    f->~SnField();
    return same;
}

}  // namespace

SnFieldList::Image::~Image()
{
    for (const uint32_t at : kept)
        reinterpret_cast<SnField*>(bytes + at)->~SnField();
    ::operator delete(bytes);
}

bool SnFieldList::Image::prepare(const SnFieldData& table)
{
    size = blockSize(table);
    if (size == 0)
        return false;
    count = table.getNumFields();
    bytes = static_cast<char*>(::operator new(size));
    std::memset(bytes, 0, size);
    size_t used = placeSize(sizeof(SnField*) * size_t(count));
    for (int i = 0; i < count; i++) {
        const SnFieldEntry* entry = table.getEntry(i);
        const TypeInfo* type = entry->type;
        const SnField* value = entry->defaultValue;
        offsets.push_back(uint32_t(used));
        auto* f = static_cast<SnField*>(type->placer(bytes + used));
        bool copied = false;
        Make make = Make::later;
        if (!value || value->Id() != TypeId(type)) {
        } else if (copiedAsBytes(type)) {
            copied = true;
        } else if (type == &SnSFString::info) {
            if (static_cast<const SnSFString*>(value)->getValue().getLength() == 0)
                make = Make::empty;
        } else if (type == &SnSFNode::info) {
            if (!static_cast<const SnSFNode*>(value)->getValue())
                make = Make::empty;
        } else if (value->IsA(SnMField::info)) {
            if (static_cast<const SnMField*>(value)->getNum() == 0 &&
                static_cast<const SnMField*>(f)->getNum() == 0)
                make = Make::empty;
            // An empty list of values that points nowhere (two new ones alike to the byte, at
            // different places) is copied as bytes too.
            copied = make == Make::empty && type != &SnMFNode::info && sameWhenNew(type, f);
        }
        if (make == Make::later && value && copiedAtOnce(entry))
            make = Make::copiedNow;
        if (copied) {
            // As takeDefaults leaves a field the read did not name.
            if (make != Make::empty) {
                SnSilentAssignment silent(*f);
                *f = *value;
            }
            f->setFlags(SnField::changed);
            f->setDefault(true);
            kept.push_back(uint32_t(used));
        } else {
            f->~SnField();
            built.push_back({type->placer, uint32_t(used), i, make});
            if (make == Make::later)  // a node default copied at once leaves nothing for later
                later.push_back(i);
        }
        used += placeSize((size_t)type->instanceSize);
    }
    return true;
}

void SnFieldList::makeFields(const Image& image, const SnFieldData& table, SnNode* owner,
                             void* place)
{
    if (count > 0 || block || items)
        DeleteFields();
    if (!inBlock(items))
        delete[] items;
    char* const at = static_cast<char*>(place);
    const int n = image.count;
    const size_t listBytes = placeSize(sizeof(SnField*) * size_t(n));
    std::memcpy(at + listBytes, image.bytes + listBytes, image.size - listBytes);
    for (const Image::Built& b : image.built) {
        auto* f = static_cast<SnField*>(b.placer(at + b.offset));
        if (b.make == Image::Make::empty)
            f->setFlags(SnField::changed);  // the default copied into a new field changes nothing
        else if (b.make == Image::Make::copiedNow)
            *f = *table.getEntry(b.index)->defaultValue;
    }
    SnField** const list = reinterpret_cast<SnField**>(at);
    const uint32_t* offset = image.offsets.data();
    for (int i = 0; i < n; i++) {
        auto* f = reinterpret_cast<SnField*>(at + offset[i]);
        f->setOwner(owner);
        list[i] = f;
    }
    block = at;
    blockBytes = (uint32_t)image.size;
    ownsBlock = false;
    items = list;
    count = capacity = n;
}

namespace {

void takeDefault(SnField* f, const SnFieldEntry* entry)
{
    // Most fields of a read instance were named with a value (so they have a default) and are
    // linked to nothing: they keep it, changed as the early copy left them.
    const bool unnamed = f->isDefaultValue();
    if (!unnamed && !f->getConnections()) {
        f->setFlags(SnField::changed);
        return;
    }
    if (!entry->defaultValue || copiedAtOnce(entry))
        return;
    if (!unnamed && !linkedAlone(f)) {
        f->setFlags(SnField::changed);
        return;  // the read gave it its value
    }
    SnSilentAssignment silent(*f);
    *f = *entry->defaultValue;
    f->setDefault(unnamed);
}

}  // namespace

void SnFieldList::takeDefaults(const SnFieldData& table)
{
    const int n = count < table.getNumFields() ? count : table.getNumFields();
    for (int i = 0; i < n; i++)
        if (SnField* f = items[i])
            takeDefault(f, table.getEntry(i));
}

void SnFieldList::takeDefaults(const SnFieldData& table, const Image& image)
{
    const int n = count < table.getNumFields() ? count : table.getNumFields();
    for (const int32_t i : image.later)
        if (i < n)
            if (SnField* f = items[i])
                takeDefault(f, table.getEntry(i));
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
