/*
 * Links each type record into one list as it is constructed, answers whether one class derives
 * from another, and creates objects through a record's factory or placer. An object reaches its
 * record through the virtual Id. Tests that IsA cannot settle from known depths go to slowIsA, and
 * findDepth then stores the chain of bases that later tests index.
 */
#include "base/TypeInfo.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Null before any constructor runs, so records in different source files can link themselves in
// whatever order they are built.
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

bool TypeInfo::slowIsA(const TypeInfo* other) const
{
    if (!bases || !other)
        return false;
    const int32_t mine = depth();
    if (mine == kSeveralBases)
        return derivesFrom(other);
    const int32_t theirs = other->depth();
    // A base lies at a smaller depth than the class itself. kSeveralBases as theirs is the largest
    // int32_t, so it fails the comparison and is never used as an index.
    return theirs < mine && knownChain.load(std::memory_order_relaxed)[theirs] == other;
}

int32_t TypeInfo::findDepth() const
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
    // Threads asking first at once each find the same; the first chain kept, the others' let go.
    const TypeInfo** made = new const TypeInfo*[up.size()];
    // For B from A from RTRoot the walk gives B, A, RTRoot; reversed, A sits in slot 1, its own
    // depth, and B has depth 2.
    std::reverse_copy(up.begin(), up.end(), made);
    const TypeInfo* const* expected = nullptr;
    if (!knownChain.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        delete[] made;
    const int32_t depth = several ? kSeveralBases : int32_t(up.size()) - 1;
    // Stored last with release, so a thread that reads a depth also sees the chain it will index.
    knownDepth.store(depth, std::memory_order_release);
    return depth;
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
