#include "base/TypeInfo.h"

TypeInfo* TypeInfo::root;

TypeInfo::TypeInfo(const char* name, int flags, const TypeInfo** bases, int instanceSize,
                   RTFactory factory)
    : name(name), secondName(name), flags(flags), bases(bases), next(root),
      instanceSize(instanceSize), factory(factory)
{
    root = this;
}

bool TypeInfo::IsA(const TypeInfo* other) const
{
    if (this == other)
        return true;
    if (!bases)
        return false;
    for (const TypeInfo** b = bases; *b; ++b)
        if ((*b)->IsA(other))
            return true;
    return false;
}

RTRoot* TypeId::New() const
{
    return info && info->factory ? info->factory() : nullptr;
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
