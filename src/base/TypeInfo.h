#pragma once
// Run-time type records.
//
// Every class whose objects must be asked for their class at run time derives from RTRoot and
// carries a static TypeInfo record: its name, its direct bases and a factory. TypeId is the
// by-value handle on a record (for IsA tests, choosing an action, creating an object by class).
//
// A class declares its record with RT_DECLARE_TYPE(Class) (RT_DECLARE_ABSTRACT_TYPE when it has
// no factory) inside its body and defines it in its source file with
// RT_IMPLEMENT_TYPE(Class, Base) (RT_IMPLEMENT_ABSTRACT_TYPE). Several bases:
// RT_IMPLEMENT_TYPE_BASES(Class, factory, &Base1::info, &Base2::info).

#include <atomic>
#include <cstdint>
#include <new>

class RTRoot;
class TypeInfo;

typedef RTRoot* (*RTFactory)();
// Builds an object of the class at place (instanceSize bytes, aligned for any type).
typedef RTRoot* (*RTPlacer)(void* place);

class TypeInfo {
public:
    TypeInfo(const char* name, int flags, const TypeInfo** bases, int instanceSize,
             RTFactory factory, RTPlacer placer = nullptr);

    // True when this record is other or derives from it at any depth.
    bool IsA(const TypeInfo* other) const;

    const char* name;
    const char* secondName;  // same text as name
    int32_t flags;           // 0 for every class
    const TypeInfo** bases;  // null-terminated; null for a class without bases
    TypeInfo* next;          // next record of the list from root
    int32_t instanceSize;
    RTFactory factory;  // null for abstract classes
    // Builds in place, so that several objects can share one allocation; null where the class
    // is abstract or made by a factory of its own. The object is destroyed by calling its
    // destructor, its storage freed by whoever owns the place.
    RTPlacer placer;

    // The most recently constructed record; the list of all records runs from here.
    static TypeInfo* root;

    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

private:
    // The record's bases up to the root, found at its first IsA (records are built in no set
    // order before main, so not in the constructor) and kept: chain[depth] is the record itself
    // and chain[i] its base at depth i, so that "derives from other" asks one slot, other's
    // depth. A record with several bases on its way up is answered by walking them.
    static constexpr int32_t kSeveralBases = INT32_MAX;
    int32_t depth() const
    {
        const int32_t known = knownDepth.load(std::memory_order_acquire);
        return known >= 0 ? known : findDepth();
    }
    int32_t findDepth() const;
    bool slowIsA(const TypeInfo* other) const;  // a depth not found yet, or several bases
    bool derivesFrom(const TypeInfo* other) const;
    mutable std::atomic<const TypeInfo* const*> knownChain {nullptr};
    mutable std::atomic<int32_t> knownDepth {-1};  // set after knownChain
};

inline bool TypeInfo::IsA(const TypeInfo* other) const
{
    if (this == other)
        return true;
    // Both depths known and one chain: one slot. A record with several bases has no depth of its
    // own, and no single chain leads to it.
    const int32_t mine = knownDepth.load(std::memory_order_acquire);
    const int32_t theirs = other ? other->knownDepth.load(std::memory_order_acquire) : -1;
    if (mine >= 0 && theirs >= 0 && mine != kSeveralBases)
        return theirs < mine && knownChain.load(std::memory_order_relaxed)[theirs] == other;
    return slowIsA(other);
}

class TypeId {
public:
    TypeId(const TypeInfo* record = nullptr) : info(record) { }
    TypeId(const TypeInfo& record) : info(&record) { }

    // A new object of the class; null for an abstract class.
    RTRoot* New() const;
    // An object of the class built at place (see TypeInfo::placer); null when it cannot be.
    RTRoot* NewAt(void* place) const;

    bool IsA(TypeId other) const { return info && other.info && info->IsA(other.info); }
    const char* getName() const { return info ? info->name : ""; }
    const TypeInfo* get() const { return info; }
    const TypeInfo* operator->() const { return info; }

private:
    const TypeInfo* info;
};

inline bool operator==(TypeId a, TypeId b)
{
    return a.get() == b.get();
}
inline bool operator!=(TypeId a, TypeId b)
{
    return a.get() != b.get();
}

class RTRoot {
public:
    static TypeInfo info;  // "RtRoot", no bases, no factory

    virtual TypeId Id() const;
    virtual ~RTRoot() = default;

    // True when the object's class is id's class or derives from it.
    bool IsA(TypeId id) const;
    // The name of the object's most derived class.
    const char* ClassName() const;
};

// The object as a T when its class is T's or derives from it, else null: dynamic_cast's answer
// from the type records, whose answers are remembered where dynamic_cast searches the class
// tree every time.
template <class T, class From> T* RTCast(From* object)
{
    return object && object->IsA(T::info) ? static_cast<T*>(object) : nullptr;
}

#define RT_DECLARE_ABSTRACT_TYPE(Class)                                                            \
public:                                                                                            \
    static TypeInfo info;                                                                          \
    static const TypeInfo* baseInfo[];                                                             \
    TypeId Id() const override

#define RT_DECLARE_TYPE(Class)                                                                     \
    RT_DECLARE_ABSTRACT_TYPE(Class);                                                               \
    static RTRoot* New();                                                                          \
    static RTRoot* NewAt(void* place)

#define RT_IMPLEMENT_TYPE_RECORD(Class, factory, placer, ...)                                      \
    const TypeInfo* Class::baseInfo[] = {__VA_ARGS__, nullptr};                                    \
    TypeInfo Class::info(#Class, 0, Class::baseInfo, (int)sizeof(Class), factory, placer);         \
    TypeId Class::Id() const                                                                       \
    {                                                                                              \
        return &info;                                                                              \
    }

#define RT_IMPLEMENT_TYPE_BASES(Class, factory, ...)                                               \
    RT_IMPLEMENT_TYPE_RECORD(Class, factory, nullptr, __VA_ARGS__)

#define RT_IMPLEMENT_ABSTRACT_TYPE(Class, Base) RT_IMPLEMENT_TYPE_BASES(Class, nullptr, &Base::info)

#define RT_IMPLEMENT_TYPE(Class, Base)                                                             \
    RT_IMPLEMENT_TYPE_RECORD(Class, &Class::New, &Class::NewAt, &Base::info)                       \
    RTRoot* Class::New()                                                                           \
    {                                                                                              \
        return new Class;                                                                          \
    }                                                                                              \
    RTRoot* Class::NewAt(void* place)                                                              \
    {                                                                                              \
        return ::new (place) Class;                                                                \
    }
