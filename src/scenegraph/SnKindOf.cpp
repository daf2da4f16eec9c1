#include "scenegraph/SnKindOf.h"

#include <cstdint>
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

namespace {

// The answers met last for a class and a name: walks of every traversal ask the same few
// questions of every node, and each uncached answer compares the name with every base's. An
// entry holds the name's text too, so a name given in a buffer that is used again is no risk.
struct KindAnswer {
    const TypeInfo* record;
    const char* className;
    char text[40];
    bool answer;
};
constexpr int kindCacheSize = 256;
thread_local KindAnswer kindCache[kindCacheSize];

}  // namespace

bool SnIsKindOf(const RTRoot* object, const char* className)
{
    if (!object || !className)
        return false;
    const TypeInfo* record = object->Id().get();
    const auto slot =
        (reinterpret_cast<uintptr_t>(record) >> 4 ^ reinterpret_cast<uintptr_t>(className) >> 2) %
        kindCacheSize;
    KindAnswer& cached = kindCache[slot];
    if (cached.record == record && cached.className == className &&
        std::strcmp(cached.text, className) == 0)
        return cached.answer;
    const bool answer = recordIsKindOf(record, className, 0);
    const size_t length = std::strlen(className);
    if (length < sizeof cached.text) {
        cached.record = record;
        cached.className = className;
        std::memcpy(cached.text, className, length + 1);
        cached.answer = answer;
    }
    return answer;
}

const TypeInfo* SnRecordNamed(const char* className)
{
    if (!className)
        return nullptr;
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (std::strcmp(t->name, className) == 0)
            return t;
    return nullptr;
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
