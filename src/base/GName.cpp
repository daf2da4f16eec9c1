#include "base/GName.h"

#include <atomic>
#include <cstring>

SnNameEntry** SnNameEntry::nameTable;
int SnNameEntry::nameTableSize;
int SnNameEntry::nameCount;
SnNameEntry::Chunk* SnNameEntry::chunk;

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
    uint32_t h = 0;
    int shift = 0;
    for (const char* p = text; *p; ++p) {
        h ^= (uint32_t)(int32_t)(signed char)*p << shift;
        shift += 5;
        if (shift >= 25)
            shift -= 24;
    }
    return h;
}

SnNameEntry* SnNameEntry::find(const char* text, uint32_t h)
{
    if (nameTableSize == 0) {
        nameTable = new SnNameEntry*[tableSize]();
        nameTableSize = tableSize;
        nameCount = 0;
        chunk = nullptr;
    }
    for (SnNameEntry* e = nameTable[h % nameTableSize]; e; e = e->next)
        if (e->hash == h && e->string[0] == text[0] && strcmp(e->string, text) == 0)
            return e;
    return nullptr;
}

const char* SnNameEntry::store(const char* text)
{
    const int need = (int)strlen(text) + 1;
    if (need >= chunkSize) {
        char* own = new char[need];
        memcpy(own, text, need);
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
    memcpy(s, text, need);
    chunk->free += need;
    chunk->freeBytes -= need;
    return s;
}

const SnNameEntry* SnNameEntry::insert(const char* text)
{
    if (!text)
        text = "";
    const uint32_t h = hashOf(text);
    std::lock_guard<std::recursive_mutex> guard(locker());
    if (SnNameEntry* e = find(text, h))
        return e;
    SnNameEntry*& head = nameTable[h % nameTableSize];
    head = new SnNameEntry(store(text), h, head);
    SnNameEntry* added = head;
    if (++nameCount > 2 * nameTableSize)
        grow();
    return added;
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
    return find(text, h);
}

void SnNameEntry::termClass()
{
    for (int i = 0; i < nameTableSize; ++i) {
        SnNameEntry* e = nameTable[i];
        while (e) {
            SnNameEntry* next = e->next;
            if (strlen(e->string) + 1 >= chunkSize)
                delete[] e->string;
            delete e;
            e = next;
        }
    }
    delete[] nameTable;
    nameTable = nullptr;
    nameTableSize = 0;
    nameCount = 0;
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

bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Character classes of the "C" locale, independent of the process locale.
bool isAsciiAlnum(unsigned char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

bool GName::isIdentChar(char ch, bool rules)
{
    const unsigned char c = (unsigned char)ch;
    if (c <= 0x20)
        return false;
    if (c >= 0x80)
        return true;
    if (rules)
        return !strchr("\"#',.[\\]{}", c);
    if (c == '_' || isAsciiAlnum(c))
        return true;
    return !(strchr("'\"\\{},[]|()=", c) || isAsciiSpace(c));
}

bool GName::isIdentStartChar(char c, bool rules)
{
    if (isAsciiDigit((unsigned char)c))
        return false;
    return isIdentChar(c, rules);
}
