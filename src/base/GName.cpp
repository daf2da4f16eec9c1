#include "base/GName.h"

#include "base/AlignedMapping.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <random>

#include <sys/mman.h>

std::atomic<SnNameEntry::Table*> SnNameEntry::nameTable;
int SnNameEntry::nameTableSize;
int SnNameEntry::nameCount;
SnNameEntry::Chunk* SnNameEntry::chunk;

std::atomic<const SnNameEntry*> SnNameEntry::emptyEntry;

namespace {

// Slot arrays are mapped apart from the heap, so that a replaced one's pages can be given back
// while look-ups without the lock may still read them.
constexpr std::size_t slotAlignment = 1 << 16;

SnNameEntry::Slot* mapSlots(int n)
{
    void* p = MapAligned(sizeof(SnNameEntry::Slot) * (std::size_t)n, slotAlignment);
    if (!p)
        throw std::bad_alloc();
    return static_cast<SnNameEntry::Slot*>(p);
}

}  // namespace

SnNameEntry::Table::Table(int n, Table* replaced) : size(n), older(replaced), slots(mapSlots(n)) { }

SnNameEntry::Table::~Table()
{
    UnmapAligned(slots, sizeof(Slot) * (std::size_t)size);
}

void SnNameEntry::Table::release()
{
    // Private anonymous pages read as zero after this: free slots, never a wrong entry.
    madvise(slots, sizeof(Slot) * (std::size_t)size, MADV_DONTNEED);
}

std::recursive_mutex& SnNameEntry::locker()
{
    // Built on first use (thread-safe) and never destroyed, so names may be interned before this
    // unit's initialisers have run and after other units' destructors have started.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

uint32_t SnNameEntry::hashOf(const char* text)
{
    return hashOf(text, (int)strlen(text));
}

namespace {

// SipHash-1-3 under a key drawn when the program starts: no file can choose names whose probes
// run into each other, and nothing but the slots depends on the key.
struct HashKey {
    uint64_t k0, k1;
};

const HashKey& hashKey()
{
    static const HashKey key = [] {
        HashKey k {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
        try {
            std::random_device device;
            k.k0 ^= (uint64_t)device() << 32 ^ device();
            k.k1 ^= (uint64_t)device() << 32 ^ device();
        } catch (...) {
        }
        // Also where a random device gives the same numbers every run.
        k.k0 ^= (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count();
        k.k1 ^= (uint64_t) reinterpret_cast<uintptr_t>(&k);
        return k;
    }();
    return key;
}

inline uint64_t rotl(uint64_t x, int b)
{
    return x << b | x >> (64 - b);
}

struct SipState {
    uint64_t v0, v1, v2, v3;
    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13) ^ v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = rotl(v1, 17) ^ v2;
        v2 = rotl(v2, 32);
    }
    void add(uint64_t m)
    {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

uint32_t SnNameEntry::hashOf(const char* text, int length)
{
    const HashKey& key = hashKey();
    SipState s {key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const int whole = length & ~7;
    for (int i = 0; i < whole; i += 8) {
        uint64_t m = 0;
        for (int b = 0; b < 8; ++b)
            m |= (uint64_t)p[i + b] << (8 * b);
        s.add(m);
    }
    uint64_t last = (uint64_t)(length & 0xff) << 56;
    for (int i = whole; i < length; ++i)
        last |= (uint64_t)p[i] << (8 * (i - whole));
    s.add(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    const uint64_t h = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return (uint32_t)(h ^ h >> 32);
}

int SnNameEntry::longestProbe()
{
    std::lock_guard<std::recursive_mutex> guard(locker());
    int longest = 0;
    if (const Table* table = nameTable.load(std::memory_order_relaxed)) {
        const uint32_t mask = (uint32_t)table->size - 1;
        for (uint32_t i = 0; i <= mask; ++i)
            if (const SnNameEntry* e = table->slots[i].entry.load(std::memory_order_relaxed)) {
                const int walked = (int)((i - e->hash) & mask) + 1;
                longest = walked > longest ? walked : longest;
            }
    }
    return longest;
}

const SnNameEntry* SnNameEntry::find(const char* text, int length, uint32_t h)
{
    // An entry and its slot's hash are complete before the store that fills the slot (release),
    // so whoever reads the entry there (acquire) reads both whole. A free slot ends the probe.
    const Table* table = nameTable.load(std::memory_order_acquire);
    if (!table)
        return nullptr;
    const uint32_t mask = (uint32_t)table->size - 1;
    for (uint32_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = table->slots[i];
        const SnNameEntry* e = slot.entry.load(std::memory_order_acquire);
        if (!e)
            return nullptr;
        if (slot.hash.load(std::memory_order_relaxed) == h && e->holds(text, length))
            return e;
    }
}

void SnNameEntry::place(Table* table, const SnNameEntry* e, uint32_t h)
{
    const uint32_t mask = (uint32_t)table->size - 1;
    uint32_t i = h & mask;
    while (table->slots[i].entry.load(std::memory_order_relaxed))
        i = (i + 1) & mask;
    table->slots[i].hash.store(h, std::memory_order_relaxed);
    table->slots[i].entry.store(e, std::memory_order_release);
}

const SnNameEntry* SnNameEntry::add(const char* text, int length, uint32_t h)
{
    if (!nameTable.load(std::memory_order_relaxed)) {
        nameTable.store(new Table(tableSize, nullptr), std::memory_order_release);
        nameTableSize = tableSize;
        nameCount = 0;
        chunk = nullptr;
    }
    // The entry and its text, rounded so that the next entry is aligned.
    const size_t align = alignof(SnNameEntry);
    const size_t beside = (sizeof(SnNameEntry) + (size_t)length + 1 + align - 1) & ~(align - 1);
    const bool apart = beside > (size_t)chunkSize / 4;
    const size_t need = apart ? sizeof(SnNameEntry) : beside;
    if (!chunk || (size_t)chunk->freeBytes < need) {
        // The rest of the previous chunk stays unused.
        Chunk* fresh = new Chunk;
        fresh->free = fresh->bytes;
        fresh->freeBytes = chunkSize;
        fresh->previous = chunk;
        chunk = fresh;
    }
    char* at = chunk->free;
    chunk->free += need;
    chunk->freeBytes -= (int)need;
    char* s = apart ? new char[(size_t)length + 1] : at + sizeof(SnNameEntry);
    memcpy(s, text, (size_t)length);
    s[length] = 0;
    const SnNameEntry* added = new (at) SnNameEntry(s, h, (uint32_t)length);
    // A missed look-up probes up to the next free slot: at most half of them are taken.
    if (++nameCount > nameTableSize / 2)
        grow();
    place(nameTable.load(std::memory_order_relaxed), added, h);
    return added;
}

const SnNameEntry* SnNameEntry::insert(const char* text)
{
    if (!text)
        text = "";
    const int length = (int)strlen(text);
    return insert(text, length, hashOf(text, length));
}

const SnNameEntry* SnNameEntry::insert(const char* text, int length, uint32_t h)
{
    if (const SnNameEntry* e = find(text, length, h))
        return e;
    std::lock_guard<std::recursive_mutex> guard(locker());
    if (const SnNameEntry* e = find(text, length, h))
        return e;
    return add(text, length, h);
}

void SnNameEntry::grow()
{
    // Probes stay short however many names a world brings; only the slots move, the entries
    // keep their addresses and are not read.
    Table* old = nameTable.load(std::memory_order_relaxed);
    nameTableSize = old->size * 2;
    auto* table = new Table(nameTableSize, old);
    for (int k = 0; k < old->size; ++k)
        if (const SnNameEntry* e = old->slots[k].entry.load(std::memory_order_relaxed))
            place(table, e, old->slots[k].hash.load(std::memory_order_relaxed));
    nameTable.store(table, std::memory_order_release);
    old->release();
}

const SnNameEntry* SnNameEntry::haveString(const char* text)
{
    if (!text)
        text = "";
    const int length = (int)strlen(text);
    const uint32_t h = hashOf(text, length);
    if (const SnNameEntry* e = find(text, length, h))
        return e;
    std::lock_guard<std::recursive_mutex> guard(locker());
    return find(text, length, h);
}

void SnNameEntry::termClass()
{
    Table* table = nameTable.exchange(nullptr);
    if (table)
        for (int i = 0; i < table->size; ++i)
            if (const SnNameEntry* e = table->slots[i].entry.load())
                if (e->string != reinterpret_cast<const char*>(e + 1))
                    delete[] e->string;
    while (table) {
        Table* older = table->older;
        delete table;
        table = older;
    }
    nameTableSize = 0;
    nameCount = 0;
    while (chunk) {
        Chunk* previous = chunk->previous;
        delete chunk;
        chunk = previous;
    }
    emptyEntry.store(nullptr);
}

const SnNameEntry* SnNameEntry::insertEmpty()
{
    const SnNameEntry* e = insert("");
    emptyEntry.store(e, std::memory_order_release);
    return e;
}

GName::GName(const char* text) : entry(SnNameEntry::insert(text)) { }

namespace {

constexpr bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Character classes of the "C" locale, independent of the process locale.
constexpr bool isAsciiAlnum(unsigned char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool isOneOf(const char* set, unsigned char c)
{
    for (; *set; ++set)
        if ((unsigned char)*set == c)
            return true;
    return false;
}

constexpr bool continuesIdentifier(unsigned char c, bool rules)
{
    if (c <= 0x20)
        return false;
    if (c >= 0x80)
        return true;
    if (rules)
        return !isOneOf("\"#',.[\\]{}", c);
    if (c == '_' || isAsciiAlnum(c))
        return true;
    return !(isOneOf("'\"\\{},[]|()=", c) || isAsciiSpace(c));
}

constexpr std::array<unsigned char, 256> identClasses()
{
    std::array<unsigned char, 256> classes {};
    for (int i = 0; i < 256; ++i) {
        const auto c = (unsigned char)i;
        const bool vrml97 = continuesIdentifier(c, true), other = continuesIdentifier(c, false);
        classes[(size_t)i] =
            (unsigned char)((vrml97 ? GName::continuesVrml97 : 0) |
                            (other ? GName::continuesOther : 0) |
                            (vrml97 && !isAsciiDigit(c) ? GName::startsVrml97 : 0) |
                            (other && !isAsciiDigit(c) ? GName::startsOther : 0));
    }
    return classes;
}

}  // namespace

// A constant, so it is in place before any initialiser that interns or reads a name.
const std::array<unsigned char, 256> GName::identClass = identClasses();
