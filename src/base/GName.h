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
#include <cstring>
#include <mutex>

class SnNameEntry {
public:
    const char* string;  // the interned text, just after the entry unless it is very long
    uint32_t hash;
    uint32_t length;  // of the text, without its terminator

    // The entry for the text, created when it does not exist yet (null counts as "").
    static const SnNameEntry* insert(const char* text);
    // The same for the length bytes at text (no zero among them), hashed as hashOf hashes them;
    // one look-up without the lock, and one under it when that finds nothing.
    static const SnNameEntry* insert(const char* text, int length, uint32_t hash);
    // The entry for the text, or null when it has not been interned; never adds an entry.
    static const SnNameEntry* haveString(const char* text);
    // Frees every entry, the slot arrays and the text storage. Run once at shutdown; no name may
    // be used afterwards.
    static void termClass();

    // A keyed hash whose key is drawn at start: it differs from run to run, so nothing may be
    // ordered by it, and no file can make names collide.
    static uint32_t hashOf(const char* text);
    // The same of the length bytes at text.
    static uint32_t hashOf(const char* text, int length);
    // The most slots a look-up of an interned name walks.
    static int longestProbe();
    // Whether the entry's text is the length bytes at text (none of them zero).
    bool holds(const char* text, int n) const
    {
        if ((uint32_t)n != length)
            return false;
        // A word at a time, the last one overlapping the one before, so that neither text is
        // read past its n bytes.
        if (n >= 8) {
            for (int i = 0; i + 8 < n; i += 8)
                if (load<uint64_t>(string + i) != load<uint64_t>(text + i))
                    return false;
            return load<uint64_t>(string + n - 8) == load<uint64_t>(text + n - 8);
        }
        if (n >= 4)
            return load<uint32_t>(string) == load<uint32_t>(text) &&
                load<uint32_t>(string + n - 4) == load<uint32_t>(text + n - 4);
        if (n >= 2)
            return load<uint16_t>(string) == load<uint16_t>(text) && string[n - 1] == text[n - 1];
        return n == 0 || string[0] == text[0];
    }

    // The entry of the empty text, which every default-constructed name takes; null until
    // the first is asked for (and after termClass).
    static std::atomic<const SnNameEntry*> emptyEntry;
    static const SnNameEntry* insertEmpty();

    // The table's recursive lock, taken by adding only (a name already in is found without it);
    // usable from the very first interning.
    using Lock = std::recursive_mutex;
    static Lock& locker();

    enum { tableSize = 4096, chunkSize = 16000 };

    // Entry storage: each entry is carved from a chunk with its text just after it, so a look-up
    // that reaches an entry finds its text in the same cache line, and a name costs no
    // allocation of its own. A text longer than a quarter of a chunk is allocated apart.
    struct Chunk {
        alignas(8) char bytes[chunkSize];
        char* free;  // first free byte
        int freeBytes;
        Chunk* previous;
    };

    // Open addressing, probed one slot after another: the hash beside the entry, so a look-up
    // that misses reads the slots alone, most often one cache line, and growth moves slots only,
    // never touching an entry. A slot once filled never changes. The slots of an array the growth
    // replaced are given back to the system, which then reads them as free (a look-up still
    // probing there misses and takes the lock); the mapping itself is kept (older) until
    // termClass.
    struct Slot {
        std::atomic<const SnNameEntry*> entry;  // null while free
        std::atomic<uint32_t> hash;             // written before the entry
    };
    struct Table {
        Table(int n, Table* replaced);  // fresh zeroed pages: every slot free
        ~Table();
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
        // Gives the slots' pages back; they read as zero from then on.
        void release();
        const int size;  // a power of two
        Table* const older;
        Slot* const slots;
    };

    // Table state; zero-initialised, so valid before any dynamic initialiser has run.
    static std::atomic<Table*> nameTable;  // null until the first use
    static int
        nameTableSize;  // 0 until the first use, then tableSize; kept at least twice nameCount
    static int nameCount;
    static Chunk* chunk;  // newest chunk

private:
    template <class W> static W load(const char* p)
    {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    SnNameEntry(const char* s, uint32_t h, uint32_t n) : string(s), hash(h), length(n) { }
    // Where a probe stopped: the table it walked and the free slot that ended it.
    struct Probe {
        const Table* table;
        uint32_t at;
    };
    // The entry in the table, or null, from slot probe.at of probe.table on (null: the newest
    // table from the hash's slot); probe is left where it stopped. Without the lock it may miss
    // an entry added while it probes or while the table is regrown, never find a wrong one.
    static const SnNameEntry* find(const char* text, int length, uint32_t hash, Probe& probe);
    static const SnNameEntry* find(const char* text, int length, uint32_t hash)
    {
        Probe probe {nullptr, 0};
        return find(text, length, hash, probe);
    }
    static void grow();                                                        // under the lock
    static void place(Table* table, const SnNameEntry* entry, uint32_t hash);  // under the lock
    // Under the lock; the entry goes into probe's slot when that is still the newest table's.
    static const SnNameEntry* add(const char* text, int length, uint32_t hash, const Probe& probe);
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
