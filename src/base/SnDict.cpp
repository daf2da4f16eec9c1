#include "base/SnDict.h"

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
    return true;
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
}

void SnDict::listAll(Array<SnDictEntry*>* out) const
{
    if (!out)
        return;
    for (int i = 0; i < tableSize; ++i)
        for (SnDictEntry* e = buckets[i]; e; e = e->next)
            out->Append(e);
}
