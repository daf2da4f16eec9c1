#include "base/SnDict.h"

#include <algorithm>

SnDict::SnDict(int size)
    : tableSize(size > 0 ? size : 1), buckets(new SnDictEntry*[tableSize]()) { }

SnDict::~SnDict()
{
    clear();
    delete[] buckets;
}

bool SnDict::enter(uintptr_t key, void* value)
{
    SnDictEntry** link = &Bucket(key);
    for (; *link; link = &(*link)->next)
        if ((*link)->key == key) {
            (*link)->value = value;
            return false;
        }
    *link = newEntry(key, value);
    // A new key walks its whole chain, an entry a cache miss: chains average one or less.
    if (++count > tableSize)
        grow();
    return true;
}

SnDictEntry* SnDict::newEntry(uintptr_t key, void* value)
{
    SnDictEntry* e = spare;
    if (e) {
        spare = e->next;
    } else {
        if (blockRoom == 0) {
            // Blocks double up to a page's worth, so small dictionaries stay small.
            blockSize = blockSize == 0 ? 8 : std::min(blockSize * 2, 256);
            SnDictEntry* block = new SnDictEntry[blockSize];
            block->next = blocks;
            blocks = block;
            blockRoom = blockSize - 1;
        }
        e = blocks + (blockSize - blockRoom--);
    }
    *e = SnDictEntry {key, value, nullptr};
    return e;
}

void SnDict::grow()
{
    // Entries keep the order the old table's buckets and chains give them, each new chain in
    // that order: taken last first, each pushed on the front of its new chain. A chain is
    // reversed in place to be walked from its end.
    const int32_t oldSize = tableSize;
    SnDictEntry** old = buckets;
    // A big dictionary (a world's DEF names) grows fourfold, so that many entries are not
    // moved again and again: every move is a cache miss.
    tableSize = oldSize * (oldSize < bigTable ? 2 : 4) + 1;
    buckets = new SnDictEntry*[tableSize]();
    for (int32_t i = oldSize - 1; i >= 0; --i) {
        SnDictEntry* reversed = nullptr;
        for (SnDictEntry* e = old[i]; e;) {
            SnDictEntry* next = e->next;
            e->next = reversed;
            reversed = e;
            e = next;
        }
        for (SnDictEntry* e = reversed; e;) {
            SnDictEntry* next = e->next;
            SnDictEntry*& head = buckets[e->key % uintptr_t(tableSize)];
            e->next = head;
            head = e;
            e = next;
        }
    }
    delete[] old;
}

bool SnDict::find(uintptr_t key, void*& value) const
{
    for (SnDictEntry* e = Bucket(key); e; e = e->next)
        if (e->key == key) {
            value = e->value;
            return true;
        }
    value = nullptr;
    return false;
}

bool SnDict::remove(uintptr_t key)
{
    for (SnDictEntry** link = &Bucket(key); *link; link = &(*link)->next)
        if ((*link)->key == key) {
            SnDictEntry* e = *link;
            *link = e->next;
            e->next = spare;
            spare = e;
            --count;
            return true;
        }
    return false;
}

void SnDict::clear()
{
    std::fill(buckets, buckets + tableSize, nullptr);
    while (blocks) {
        SnDictEntry* next = blocks->next;
        delete[] blocks;
        blocks = next;
    }
    spare = nullptr;
    blockRoom = blockSize = 0;
    count = 0;
}

void SnDict::listAll(Array<SnDictEntry*>* out) const
{
    if (!out)
        return;
    for (int i = 0; i < tableSize; ++i)
        for (SnDictEntry* e = buckets[i]; e; e = e->next)
            out->Append(e);
}

int SnDict::longestChain() const
{
    int longest = 0;
    for (int i = 0; i < tableSize; ++i) {
        int n = 0;
        for (const SnDictEntry* e = buckets[i]; e; e = e->next)
            ++n;
        longest = std::max(longest, n);
    }
    return longest;
}
