#pragma once
// SnDict: a hash dictionary from integer keys (addresses of interned name entries or of objects)
// to untyped values. Chains keep their entries in the order they were entered. The dictionary
// owns its entries, not the values. The table grows with its entries (to about twice as many
// buckets once chains average more than one, four times from bigTable on), so entering and
// finding stay constant-time.
// Entries are carved from blocks that grow with the dictionary, and a removed entry is reused.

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

    bool isEmpty() const { return count == 0; }
    int getTableSize() const { return tableSize; }
    enum { bigTable = 4000 };
    // The most entries any chain holds.
    int longestChain() const;

private:
    SnDictEntry*& Bucket(uintptr_t key) const { return buckets[key % uintptr_t(tableSize)]; }
    void grow();
    SnDictEntry* newEntry(uintptr_t key, void* value);

    int32_t tableSize;
    int32_t count = 0;
    SnDictEntry** buckets;
    // Entry storage: blocks chained through their first entry's next; spare entries chained.
    SnDictEntry* blocks = nullptr;
    SnDictEntry* spare = nullptr;
    int32_t blockRoom = 0;  // entries left in the newest block
    int32_t blockSize = 0;  // the newest block's entries, the first one its link
};
