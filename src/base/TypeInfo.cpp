#include "base/TypeInfo.h"

#include <algorithm>
#include <cstdint>
#include <vector>

TypeInfo* TypeInfo::root;

TypeInfo::TypeInfo(const char* name, int flags, const TypeInfo** bases, int instanceSize,
                   RTFactory factory, RTPlacer placer)
    : name(name), secondName(name), flags(flags), bases(bases), next(root),
      instanceSize(instanceSize), factory(factory), placer(placer)
{
    root = this;
}

bool TypeInfo::derivesFrom(const TypeInfo* other) const
{
    if (this == other)
        return true;
    if (!bases)
        return false;
    for (const TypeInfo** b = bases; *b; ++b)
        if ((*b)->derivesFrom(other))
            return true;
    return false;
}

const TypeInfo::Ancestry& TypeInfo::findAncestry() const
{
    std::vector<const TypeInfo*> up;
    bool several = false;
    for (const TypeInfo* r = this; r; r = r->bases ? r->bases[0] : nullptr) {
        up.push_back(r);
        if (r->bases && r->bases[0] && r->bases[1]) {
            several = true;
            break;
        }
    }
    const TypeInfo** chain = new const TypeInfo*[up.size()];
    std::reverse_copy(up.begin(), up.end(), chain);
    auto* made = new Ancestry {int32_t(up.size()) - 1, several, chain};
    // Threads asking first at once each find the same; the first kept, the others' let go.
    const Ancestry* expected = nullptr;
    if (knownAncestry.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return *made;
    delete[] chain;
    delete made;
    return *expected;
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
