#include "base/GName.h"

#include <atomic>
#include <cstring>
#include <new>

SnNameEntry** SnNameEntry::nameTable;
int SnNameEntry::nameTableSize;
int SnNameEntry::nameCount;
SnNameEntry::Chunk* SnNameEntry::chunk;
struct SnNameEntry::EntryBlock {
    enum { size = 170 };  // about 4 KB
    alignas(SnNameEntry) char bytes[size * sizeof(SnNameEntry)];
    EntryBlock* previous;
};
SnNameEntry::EntryBlock* SnNameEntry::entryBlock;
int SnNameEntry::entriesUsed;

namespace {
// The empty name, asked for by every default-constructed GName.
std::atomic<const SnNameEntry*> emptyEntry;
}  // namespace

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

uint32_t SnNameEntry::hashOf(const char* text, int length)
{
    // Five places in a row shift by 0, 5, 10, 15, 20 plus the block's own shift (0 to 4, then
    // round again): a block is combined first and shifted once.
    const auto at = [text](int i) { return (uint32_t)(int32_t)(signed char)text[i]; };
    uint32_t h = 0;
    int i = 0, shift = 0;
    for (; i + 5 <= length; i += 5) {
        h ^= (at(i) ^ at(i + 1) << 5 ^ at(i + 2) << 10 ^ at(i + 3) << 15 ^ at(i + 4) << 20)
            << shift;
        shift = shift == 4 ? 0 : shift + 1;
    }
    for (; i < length; ++i, shift += 5)
        h ^= at(i) << shift;
    return h;
}

SnNameEntry* SnNameEntry::find(const char* text, int length, uint32_t h)
{
    if (nameTableSize == 0) {
        nameTable = new SnNameEntry*[tableSize]();
        nameTableSize = tableSize;
        nameCount = 0;
        chunk = nullptr;
    }
    for (SnNameEntry* e = nameTable[h % nameTableSize]; e; e = e->next)
        if (e->hash == h && e->holds(text, length))
            return e;
    return nullptr;
}

const char* SnNameEntry::store(const char* text, int length)
{
    const int need = length + 1;
    if (need >= chunkSize) {
        char* own = new char[need];
        memcpy(own, text, length);
        own[length] = 0;
        return own;
    }
    if (!chunk || chunk->freeBytes < need) {
        // The rest of the previous chunk stays unused.
        Chunk* fresh = new Chunk;
        fresh->free = fresh->text;
        fresh->freeBytes = chunkSize;
        fresh->previous = chunk;
        chunk = fresh;
    }
    char* s = chunk->free;
    memcpy(s, text, length);
    s[length] = 0;
    chunk->free += need;
    chunk->freeBytes -= need;
    return s;
}

SnNameEntry* SnNameEntry::add(const char* text, int length, uint32_t h)
{
    if (!entryBlock || entriesUsed == EntryBlock::size) {
        EntryBlock* fresh = new EntryBlock;
        fresh->previous = entryBlock;
        entryBlock = fresh;
        entriesUsed = 0;
    }
    void* place = entryBlock->bytes + entriesUsed++ * sizeof(SnNameEntry);
    SnNameEntry*& head = nameTable[h % nameTableSize];
    head = new (place) SnNameEntry(store(text, length), h, head);
    SnNameEntry* added = head;
    // A missed look-up walks its whole chain, an entry a cache miss: chains average one or less.
    if (++nameCount > nameTableSize)
        grow();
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
    std::lock_guard<std::recursive_mutex> guard(locker());
    if (SnNameEntry* e = find(text, length, h))
        return e;
    return add(text, length, h);
}

void SnNameEntry::grow()
{
    // Chains stay short however many names a world brings; entries keep their addresses.
    const int oldSize = nameTableSize;
    SnNameEntry** old = nameTable;
    nameTableSize = oldSize * 2 + 1;
    nameTable = new SnNameEntry*[nameTableSize]();
    for (int i = 0; i < oldSize; ++i)
        for (SnNameEntry* e = old[i]; e;) {
            SnNameEntry* next = e->next;
            SnNameEntry*& head = nameTable[e->hash % nameTableSize];
            e->next = head;
            head = e;
            e = next;
        }
    delete[] old;
}

const SnNameEntry* SnNameEntry::haveString(const char* text)
{
    if (!text)
        text = "";
    const uint32_t h = hashOf(text);
    std::lock_guard<std::recursive_mutex> guard(locker());
    return find(text, (int)strlen(text), h);
}

void SnNameEntry::termClass()
{
    for (int i = 0; i < nameTableSize; ++i) {
        SnNameEntry* e = nameTable[i];
        while (e) {
            SnNameEntry* next = e->next;
            if (strlen(e->string) + 1 >= chunkSize)
                delete[] e->string;
            e = next;
        }
    }
    delete[] nameTable;
    nameTable = nullptr;
    nameTableSize = 0;
    nameCount = 0;
    while (entryBlock) {
        EntryBlock* previous = entryBlock->previous;
        delete entryBlock;
        entryBlock = previous;
    }
    entriesUsed = 0;
    while (chunk) {
        Chunk* previous = chunk->previous;
        delete chunk;
        chunk = previous;
    }
    emptyEntry.store(nullptr);
}

GName::GName()
{
    const SnNameEntry* e = emptyEntry.load(std::memory_order_acquire);
    if (!e) {
        e = SnNameEntry::insert("");
        emptyEntry.store(e, std::memory_order_release);
    }
    entry = e;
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
