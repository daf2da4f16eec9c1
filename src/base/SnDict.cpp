#include "base/SnDict.h"

#include <vector>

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
    *link = new SnDictEntry {key, value, nullptr};
    if (++count > 2 * tableSize)
        grow();
    return true;
}

void SnDict::grow()
{
    // Entries move in bucket and chain order, each to the end of its new chain.
    const int32_t oldSize = tableSize;
    SnDictEntry** old = buckets;
    tableSize = oldSize * 2 + 1;
    buckets = new SnDictEntry*[tableSize]();
    std::vector<SnDictEntry**> tails(tableSize);
    for (int32_t i = 0; i < tableSize; ++i)
        tails[i] = &buckets[i];
    for (int32_t i = 0; i < oldSize; ++i) {
        for (SnDictEntry* e = old[i]; e;) {
            SnDictEntry* next = e->next;
            const size_t b = e->key % uintptr_t(tableSize);
            e->next = nullptr;
            *tails[b] = e;
            tails[b] = &e->next;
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
            delete e;
            --count;
            return true;
        }
    return false;
}

void SnDict::clear()
{
    for (int i = 0; i < tableSize; ++i) {
        SnDictEntry* e = buckets[i];
        buckets[i] = nullptr;
        while (e) {
            SnDictEntry* next = e->next;
            delete e;
            e = next;
        }
    }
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
