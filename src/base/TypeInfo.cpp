#include "base/TypeInfo.h"

#include <cstdint>

TypeInfo* TypeInfo::root;

TypeInfo::TypeInfo(const char* name, int flags, const TypeInfo** bases, int instanceSize,
                   RTFactory factory, RTPlacer placer)
    : name(name), secondName(name), flags(flags), bases(bases), next(root),
      instanceSize(instanceSize), factory(factory), placer(placer)
{
    root = this;
}

namespace {

bool derivesFrom(const TypeInfo* record, const TypeInfo* other)
{
    if (record == other)
        return true;
    if (!record->bases)
        return false;
    for (const TypeInfo** b = record->bases; *b; ++b)
        if (derivesFrom(*b, other))
            return true;
    return false;
}

// The answers met last: traversals ask the same few questions of every node, and an uncached
// "no" walks every base up to the root. Records never change once built, so answers stay true.
struct IsAAnswer {
    const TypeInfo* record;
    const TypeInfo* other;
    bool answer;
};
constexpr int isACacheSize = 1024;
thread_local IsAAnswer isACache[isACacheSize];

}  // namespace

bool TypeInfo::IsA(const TypeInfo* other) const
{
    if (this == other)
        return true;
    if (!bases)
        return false;
    const uint64_t key =
        (reinterpret_cast<uintptr_t>(this) ^ reinterpret_cast<uintptr_t>(other) << 16) *
        0x9E3779B97F4A7C15ULL;
    const auto slot = (uint32_t)(key >> 54) % isACacheSize;
    IsAAnswer& cached = isACache[slot];
    if (cached.record == this && cached.other == other)
        return cached.answer;
    const bool answer = derivesFrom(this, other);
    cached = {this, other, answer};
    return answer;
}

RTRoot* TypeId::New() const
{
    return info && info->factory ? info->factory() : nullptr;
}

RTRoot* TypeId::NewAt(void* place) const
{
    return info && info->placer && place ? info->placer(place) : nullptr;
}

TypeInfo RTRoot::info("RtRoot", 0, nullptr, (int)sizeof(RTRoot), nullptr);

TypeId RTRoot::Id() const
{
    return &info;
}

bool RTRoot::IsA(TypeId id) const
{
    return Id().get()->IsA(id.get());
}

const char* RTRoot::ClassName() const
{
    return Id().get()->name;
}
