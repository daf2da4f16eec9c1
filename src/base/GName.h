#pragma once
// Interned names.
//
// A GName is a handle on an entry of the process-wide name table: two names are equal exactly
// when they share the entry, so comparing names is a pointer comparison. Entries and their texts
// are never changed or freed before SnNameEntry::termClass at shutdown, so they may be kept
// anywhere. Interning is thread-safe from the first call on, also from static initialisers that
// run before this unit's own. A name already interned is found without the table's lock; only
// adding one takes it.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class SnNameEntry {
public:
    const char* string;  // the interned text
    uint32_t hash;
    // Next entry of the same chain; atomic, as a look-up without the lock may walk a chain while
    // the table is regrown.
    std::atomic<SnNameEntry*> next;

    // The entry for the text, created when it does not exist yet (null counts as "").
    static const SnNameEntry* insert(const char* text);
    // The same for the length bytes at text (no zero among them), hashed as hashOf hashes them;
    // one look-up without the lock, and one under it when that finds nothing.
    static const SnNameEntry* insert(const char* text, int length, uint32_t hash);
    // The entry for the text, or null when it has not been interned; never adds an entry.
    static const SnNameEntry* haveString(const char* text);
    // Frees every entry, the chain array and the text storage. Run once at shutdown; no name may
    // be used afterwards.
    static void termClass();

    // A keyed hash whose key is drawn at start: it differs from run to run, so nothing may be
    // ordered by it, and no file can make names collide.
    static uint32_t hashOf(const char* text);
    // The same of the length bytes at text.
    static uint32_t hashOf(const char* text, int length);
    // The most entries any chain of the table holds.
    static int longestChain();
    // Whether the entry's text is the length bytes at text (none of them zero). A shorter entry
    // text differs at its terminator, so nothing after it is read.
    bool holds(const char* text, int length) const
    {
        for (int i = 0; i < length; ++i)
            if (string[i] != text[i])
                return false;
        return string[length] == 0;
    }

    // The entry of the empty text, which every default-constructed name takes; null until
    // the first is asked for (and after termClass).
    static std::atomic<const SnNameEntry*> emptyEntry;
    static const SnNameEntry* insertEmpty();

    // The table's recursive lock; usable from the very first interning.
    static std::recursive_mutex& locker();

    enum { tableSize = 2999, chunkSize = 4000 };

    // Text storage: texts are packed into chunks of chunkSize bytes.
    struct Chunk {
        char text[chunkSize];
        char* free;  // first free byte
        int freeBytes;
        Chunk* previous;
    };

    // The chains. A table the growth replaced is kept (older) until termClass, as a look-up
    // without the lock may still be walking it.
    struct Table {
        explicit Table(int n, Table* replaced) : size(n), older(replaced), heads((size_t)n) { }
        const int size;
        Table* const older;
        std::vector<std::atomic<SnNameEntry*>> heads;
    };

    // Table state; zero-initialised, so valid before any dynamic initialiser has run.
    static std::atomic<Table*> nameTable;  // null until the first use
    static int nameTableSize;  // 0 until the first use, then tableSize; kept above nameCount
    static int nameCount;
    static Chunk* chunk;  // newest chunk

    // Entry storage: entries are carved from blocks, so a name costs no allocation of its own
    // and entries made together lie together.
    struct EntryBlock;
    static EntryBlock* entryBlock;  // newest block
    static int entriesUsed;         // entries carved from the newest block

private:
    SnNameEntry(const char* s, uint32_t h, SnNameEntry* n) : string(s), hash(h), next(n) { }
    // The entry in the table, or null. Without the lock it may miss an entry while the table is
    // regrown, never find a wrong one.
    static SnNameEntry* find(const char* text, int length, uint32_t hash);
    static void grow();                                                    // under the lock
    static const char* store(const char* text, int length);                // under the lock
    static SnNameEntry* add(const char* text, int length, uint32_t hash);  // under the lock
};

class GName {
public:
    // The name of the empty text: inline, as names are made empty by the thousands while reading.
    GName()
    {
        const SnNameEntry* e = SnNameEntry::emptyEntry.load(std::memory_order_acquire);
        entry = e ? e : SnNameEntry::insertEmpty();
    }
    GName(const char* text);
    explicit GName(const SnNameEntry* e) : entry(e) { }

    const char* getString() const { return entry->string; }
    const SnNameEntry* getEntry() const { return entry; }
    bool isEmpty() const { return entry->string[0] == 0; }

    bool operator==(const GName& other) const { return entry == other.entry; }
    bool operator!=(const GName& other) const { return entry != other.entry; }

    // Whether a character may start / continue an identifier of a scene file. rules selects the
    // rule set of the classic-encoding reader.
    static bool isIdentStartChar(char c, bool rules)
    {
        return identClass[(unsigned char)c] & (rules ? startsVrml97 : startsOther);
    }
    static bool isIdentChar(char c, bool rules)
    {
        return identClass[(unsigned char)c] & (rules ? continuesVrml97 : continuesOther);
    }

    // The classes of every byte, as bits: the reader scans names by this table.
    enum : unsigned char {
        continuesVrml97 = 1,
        continuesOther = 2,
        startsVrml97 = 4,
        startsOther = 8,
    };
    static const std::array<unsigned char, 256> identClass;

private:
    const SnNameEntry* entry;
};
