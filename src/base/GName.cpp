#include "base/GName.h"

#include "base/AlignedMapping.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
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
// From this size on an array is mapped on huge-page bounds and asked for huge pages: a world of
// many DEF names fills its slots all over, one fault a small page otherwise.
constexpr std::size_t hugeSlots = 1 << 21;

SnNameEntry::Slot* mapSlots(int n)
{
    const std::size_t bytes = sizeof(SnNameEntry::Slot) * (std::size_t)n;
    void* p = MapAligned(bytes, bytes >= hugeSlots ? hugeSlots : slotAlignment);
    if (!p)
        throw std::bad_alloc();
    if (bytes >= hugeSlots)
        madvise(p, bytes, MADV_HUGEPAGE);  // a hint: small pages serve as well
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

SnNameEntry::Lock& SnNameEntry::locker()
{
    // Built on first use (thread-safe) and never destroyed, so names may be interned before this
    // unit's initialisers have run and after other units' destructors have started.
    static Lock* lock = new Lock;
    return *lock;
}

uint32_t SnNameEntry::hashOf(const char* text)
{
    return hashOf(text, (int)strlen(text));
}

namespace {

// Keys drawn when the program starts: no file can choose names whose probes run into each
// other, and nothing but the slots depends on them.
struct HashKey {
    uint64_t k0, k1, k2, k3, k4;
};

const HashKey& hashKey()
{
    static const HashKey key = [] {
        HashKey k {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, 0x243f6a8885a308d3ULL,
                   0x13198a2e03707344ULL, 0xa4093822299f31d0ULL};
        uint64_t* words[] = {&k.k0, &k.k1, &k.k2, &k.k3, &k.k4};
        try {
            std::random_device device;
            for (uint64_t* w : words)
                *w ^= (uint64_t)device() << 32 ^ device();
        } catch (...) {
        }
        // Also where a random device gives the same numbers every run.
        const auto now = (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count();
        uint64_t stir = now ^ (uint64_t) reinterpret_cast<uintptr_t>(&k);
        for (uint64_t* w : words) {
            stir = stir * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
            *w ^= stir ^ stir >> 29;
        }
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

namespace {

template <class W> inline W loadWord(const unsigned char* p)
{
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A strong mix of every bit of x into every other, a bijection.
inline uint64_t mixBits(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ x >> 33;
}

// SipHash-1-3, for texts longer than the short road takes.
uint64_t sipHash(const HashKey& key, const unsigned char* p, int length)
{
    SipState s {key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
                key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
    const int whole = length & ~7;
    for (int i = 0; i < whole; i += 8)
        s.add(loadWord<uint64_t>(p + i));
    uint64_t last = (uint64_t)(length & 0xff) << 56;
    for (int i = whole; i < length; ++i)
        last |= (uint64_t)p[i] << (8 * (i - whole));
    s.add(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

uint32_t SnNameEntry::hashOf(const char* text, int length)
{
    // Names are short: up to 32 bytes they are taken as four words at most (loads that
    // overlap, so no byte past the text is read and every byte is in one), summed in pairs
    // each under its keys, (w0 + k0)(w1 + k1) in 128 bits; two different texts of one length
    // give one sum under a key drawn at random with a chance of 2^-64 at most. The length is
    // keyed in too, and the sum mixed, so that every bit of it moves the slot.
    const HashKey& key = hashKey();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    using Wide = unsigned __int128;
    Wide sum;
    if (length <= 16) {
        uint64_t w0 = 0, w1 = 0;
        if (length > 8) {
            w0 = loadWord<uint64_t>(p);
            w1 = loadWord<uint64_t>(p + length - 8);
        } else if (length >= 4) {
            w0 = loadWord<uint32_t>(p) | (uint64_t)loadWord<uint32_t>(p + length - 4) << 32;
        } else if (length > 0) {
            w0 = p[0] | (uint64_t)p[length >> 1] << 8 | (uint64_t)p[length - 1] << 16;
        }
        sum = (Wide)(w0 + key.k0) * (w1 + key.k1);
    } else if (length <= 32) {
        sum = (Wide)(loadWord<uint64_t>(p) + key.k0) * (loadWord<uint64_t>(p + 8) + key.k1) +
            (Wide)(loadWord<uint64_t>(p + length - 16) + key.k2) *
                (loadWord<uint64_t>(p + length - 8) + key.k3);
    } else {
        const uint64_t h = sipHash(key, p, length);
        return (uint32_t)(h ^ h >> 32);
    }
    sum += (Wide)(uint64_t)length * key.k4;
    const uint64_t h = mixBits((uint64_t)sum ^ (uint64_t)(sum >> 64));
    return (uint32_t)h;
}

int SnNameEntry::longestProbe()
{
    std::lock_guard<Lock> guard(locker());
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

const SnNameEntry* SnNameEntry::find(const char* text, int length, uint32_t h, Probe& probe)
{
    // An entry and its slot's hash are complete before the store that fills the slot (release),
    // so whoever reads the entry there (acquire) reads both whole. A free slot ends the probe.
    const Table* table = nameTable.load(std::memory_order_acquire);
    if (!table)
        return nullptr;
    const uint32_t mask = (uint32_t)table->size - 1;
    // A slot once filled never changes, so a probe of the same table goes on where it stopped.
    uint32_t i = probe.table == table ? probe.at : h & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& slot = table->slots[i];
        const SnNameEntry* e = slot.entry.load(std::memory_order_acquire);
        if (!e) {
            probe = {table, i};
            return nullptr;
        }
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

const SnNameEntry* SnNameEntry::add(const char* text, int length, uint32_t h, const Probe& probe)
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
    Table* table = nameTable.load(std::memory_order_relaxed);
    if (++nameCount > nameTableSize / 2) {
        grow();
        place(nameTable.load(std::memory_order_relaxed), added, h);
    } else if (probe.table == table) {
        // The free slot the look-up under the lock stopped at, where place would put it too.
        Slot& slot = table->slots[probe.at];
        slot.hash.store(h, std::memory_order_relaxed);
        slot.entry.store(added, std::memory_order_release);
    } else {
        place(table, added, h);
    }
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
    Probe probe {nullptr, 0};
    if (const SnNameEntry* e = find(text, length, h, probe))
        return e;
    std::lock_guard<Lock> guard(locker());
    // Only the slots from where the look-up stopped can have been filled since; most often
    // none was, and the free slot it met takes the name.
    const Table* table = nameTable.load(std::memory_order_relaxed);
    if (!(table && probe.table == table &&
          !table->slots[probe.at].entry.load(std::memory_order_relaxed)))
        if (const SnNameEntry* e = find(text, length, h, probe))
            return e;
    return add(text, length, h, probe);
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
    Probe probe {nullptr, 0};
    if (const SnNameEntry* e = find(text, length, h, probe))
        return e;
    std::lock_guard<Lock> guard(locker());
    return find(text, length, h, probe);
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
