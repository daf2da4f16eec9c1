#pragma once
// SnDict: a hash dictionary from integer keys (addresses of interned name entries or of objects)
// to untyped values. Chains keep their entries in the order they were entered. The dictionary
// owns its entries, not the values. The table grows with its entries (to about twice as many
// buckets once chains average more than two), so entering and finding stay constant-time.

#include "base/Array.h"

#include <cstdint>

struct SnDictEntry {
    uintptr_t key;
    void* value;
    SnDictEntry* next;
};

class SnDict {
public:
    explicit SnDict(int tableSize = 251);
    SnDict(const SnDict&) = delete;
    SnDict& operator=(const SnDict&) = delete;
    ~SnDict();

    // Replaces the value of a present key and answers false; adds a new entry and answers true.
    bool enter(uintptr_t key, void* value);
    // Sets value (null when the key is missing) and answers whether the key is present.
    bool find(uintptr_t key, void*& value) const;
    // Removes the key's entry; answers whether it was present.
    bool remove(uintptr_t key);
    void clear();
    // Appends every entry to out, bucket by bucket, each chain from its head.
    void listAll(Array<SnDictEntry*>* out) const;
    void listAll(Array<SnDictEntry*>& out) const { listAll(&out); }

    // Keys from pointers.
    static uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    int getTableSize() const { return tableSize; }

private:
    SnDictEntry*& Bucket(uintptr_t key) const { return buckets[key % uintptr_t(tableSize)]; }
    void grow();

    int32_t tableSize;
    int32_t count = 0;
    SnDictEntry** buckets;
};
