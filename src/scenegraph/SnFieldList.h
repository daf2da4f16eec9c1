#pragma once
// SnFieldList: an owned list of field objects (the interface fields that prototypes and Script
// nodes keep).

#include <cstddef>
#include <cstdint>
#include <vector>

class RTRoot;
class SnField;
class SnFieldData;
class SnNode;

class SnFieldList {
public:
    // The fields of a table as a new instance's read starts from them, prepared once for many
    // instances (see makeFields(const Image&...)). A field of a plain value type (numbers,
    // vectors, colours, rotations, matrices, booleans) is kept built, holding its default, and
    // copied as bytes; one whose default is what a new field holds (an empty string or list, a
    // NULL node) is built new; the rest are built and take their defaults as makeFields' later
    // defaults do.
    class Image {
    public:
        Image() = default;
        ~Image();
        Image(const Image&) = delete;
        Image& operator=(const Image&) = delete;

        // For table, when every type of it can be built in place (blockSize); else false.
        bool prepare(const SnFieldData& table);
        int getLength() const { return count; }
        size_t getSize() const { return size; }
        // Whether some field takes its default only once the read is over (takeDefaults).
        bool hasLaterDefaults() const { return !later.empty(); }

    private:
        friend class SnFieldList;
        enum class Make : uint8_t { empty, later, copiedNow };  // copiedNow: a node default
        struct Built {
            RTRoot* (*placer)(void* place);
            uint32_t offset;
            int32_t index;
            Make make;
        };
        char* bytes = nullptr;  // the fields (copied ones built), after room for the list
        size_t size = 0;
        int count = 0;
        std::vector<uint32_t> offsets;  // of each field in the block
        std::vector<Built> built;       // the fields built for each instance
        std::vector<int32_t> later;     // the fields takeDefaults visits
        std::vector<uint32_t> kept;     // offsets of the fields built in the image
    };

    SnFieldList() = default;
    ~SnFieldList();
    SnFieldList(const SnFieldList&) = delete;
    SnFieldList& operator=(const SnFieldList&) = delete;

    int getLength() const { return count; }
    // No bounds check: callers keep i below the count.
    SnField* get(int i) const { return items[i]; }
    // Takes field (which may be null) at the end.
    void append(SnField* field);
    // Deletes the fields from the last to the first and empties the list.
    void DeleteFields();
    // Replaces the fields by one of each entry of the table, holding the entry's default and
    // owned by owner (a hole for a type without a class, so indexes stay those of the table).
    // Where every type can be built in place, the fields and the list of them are one
    // allocation: place when given (placeBytes, which blockSize(table) gave, that stay the
    // caller's), else one the list makes. laterDefaults: plain values are left as a new field
    // holds them, for takeDefaults to fill once a read has given what it gives (node-valued
    // defaults are copied at once, as their copies take owners).
    void makeFields(const SnFieldData& table, SnNode* owner, void* place = nullptr,
                    size_t placeBytes = 0, bool laterDefaults = false);
    // The same from a prepared image of table: place holds image.getSize() bytes (at placeAlign)
    // that stay the caller's. The fields are those makeFields(table, owner, place, size, true)
    // makes, with the flags and values takeDefaults would leave on a field a read does not name
    // already given to all but the image's later ones.
    void makeFields(const Image& image, const SnFieldData& table, SnNode* owner, void* place);
    // The table's defaults into the fields makeFields left without: a field the read did not
    // name, and one only linked (IS, or "=" to a field that gave no value), take it silently,
    // with the flags an early copy leaves.
    void takeDefaults(const SnFieldData& table);
    // Only for the fields the image left for later.
    void takeDefaults(const SnFieldData& table, const Image& image);
    // The bytes of that one allocation for table; 0 when its fields are not built together (also
    // past 4 GB).
    static size_t blockSize(const SnFieldData& table);
    // The alignment of a place given to makeFields, which a plain allocation and a node pool
    // slot have: field values are pointers, numbers and strings, none aligned beyond a pointer.
    static constexpr size_t placeAlign = alignof(void*);
    // The field at index of a node's own table, made on first use: the entry's read default is
    // taken over, else a new field of the entry's type (none for a type without a class, so
    // indexes stay those of the table), owned by owner.
    SnField* adopt(SnFieldData& table, SnNode* owner, int index);

private:
    // Room for n fields in the list, the list moving out of the block if it is there.
    void reserve(int n);
    bool inBlock(const void* p) const;

    SnField** items = nullptr;
    int count = 0;
    int capacity = 0;
    char* block = nullptr;    // the storage of the fields made together, and of the list, if any
    uint32_t blockBytes = 0;  // 32 bits, beside the flag: a list is in every PROTO instance
    bool ownsBlock = false;
};
