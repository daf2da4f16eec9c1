#include "scenegraph/SnKindOf.h"

#include <cstring>

static bool recordIsKindOf(const TypeInfo* record, const char* className, int depth)
{
    if (!record || depth > 64)
        return false;
    if (std::strcmp(record->name, className) == 0)
        return true;
    if (record->bases)
        for (const TypeInfo** base = record->bases; *base; base++)
            if (recordIsKindOf(*base, className, depth + 1))
                return true;
    return false;
}

bool SnIsKindOf(const RTRoot* object, const char* className)
{
    return object && className && recordIsKindOf(object->Id().get(), className, 0);
}

RTRoot* SnNewOfClass(const char* className)
{
    if (!className)
        return nullptr;
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (t->factory && std::strcmp(t->name, className) == 0)
            return TypeId(t).New();
    return nullptr;
}
