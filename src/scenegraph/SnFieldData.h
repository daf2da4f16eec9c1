#pragma once
// SnFieldData: a node class's field table.
//
// Built by the class's first instance and shared by all later ones (a prototype or a Script node
// has one of its own, filled from its interface). It lists the fields, exposed fields and events
// in declaration order (the order is the field index) with their names, value types, kinds,
// defaults and handlers, the named values of enumeration fields and the MPEG-4 binary coding
// numbers. Readers, writers, routes, prototypes and scripts find a node's fields through it.
// Lookups take no lock: a class's table does not change once its first instance is built.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GName.h"
#include "base/TypeInfo.h"
#include "scenegraph/SnEnumEntry.h"
#include "scenegraph/SnFieldEntry.h"

class SnCopyContext;
class SnField;
class SnNode;
class SnParser;
class SnTextParser;

// Counts of the binary-coded DEF, IN, OUT, DYN and all fields and the bit widths that code them.
struct BifsBounds {
    enum { def = 0, in = 1, out = 2, dyn = 3, all = 4 };
    int16_t counts[5] = {0, 0, 0, 0, 0};
    uint8_t widths[5] = {0, 0, 0, 0, 0};

    // Each width becomes the number of bits of its count minus one.
    void CalculateBounds();
};

class SnFieldData {
public:
    SnFieldData();
    ~SnFieldData();
    SnFieldData(const SnFieldData&) = delete;
    SnFieldData& operator=(const SnFieldData&) = delete;

    // Declaration: node class constructors of the first instance, and interface readers.
    void addField(SnNode* node, const char* name, const SnField* field, SnFieldType kind,
                  SnField* defaultValue, int flags);
    void addField(SnNode* node, const char* name, const SnField* field, SnFieldType kind,
                  SnField* defaultValue, int flags, short defId, short inId, short outId,
                  short dynId, char bifs1, char bifs2, char bifs3, short bifsCoding, float minimum,
                  float maximum, SnFieldHandler handler);
    void addEventIn(SnNode* node, const char* name, SnFieldHandler handler, TypeId type,
                    SnFieldClass valueClass, SnFieldType kind, int flags, short defId = -1,
                    short inId = -1, short outId = -1, short dynId = -1, char bifs1 = 0,
                    char bifs2 = 0, char bifs3 = -1, short bifsCoding = -1,
                    float minimum = -3.402823466e+38F, float maximum = 3.402823466e+38F);
    void addField(SnFieldEntry* entry);  // takes the entry over
    void set(const SnFieldData& other);  // appends a copy of every entry, without defaults
    // Appends the declarations (name, type, kind, value class, flags) of other's entries from
    // first on, as a copy of a node with its own interface fields needs, and computes the ids.
    void copyDeclarations(const SnFieldData& other, int first);
    void addEnumValue(const char* fieldName, const char* valueName, int value);
    bool getEnumData(const char* fieldName, int& count, const int*& values,
                     const GName*& names) const;
    void ComputeIds();

    // Lookup.
    int getNumFields() const { return (int)entries.size(); }
    // Whether an entry bears the name of a field that reads its nodes as a volume: most tables
    // have none, and the node fields they read need not look further.
    bool mayHoldVolume() const { return volumeNames; }
    // Whether two entries bear one name: the first of them is the name's.
    bool namesRepeat() const { return repeatedNames; }
    // Inline, as every field read and written by index asks.
    SnFieldEntry* getEntry(int index) const
    {
        return index >= 0 && index < getNumFields() ? entries[index].get() : nullptr;
    }
    int getFieldIndex(const char* name) const;
    SnField* getField(const SnNode* node, short index) const
    {
        const SnFieldEntry* e = getEntry(index);
        if (!node || !e || !e->hasStorage())
            return nullptr;
        return reinterpret_cast<SnField*>(
            const_cast<char*>(reinterpret_cast<const char*>(node) + e->offset));
    }
    SnField* getField(const SnNode* node, const char* name) const;
    const char* getFieldType(const SnNode* node, short index) const;
    int getEventInIndex(SnNode* node, const char* name, bool withFields) const;
    int getEventInIndex(SnNode* node, const char* name, TypeId type) const;
    int getEventOutIndex(const SnNode* node, const char* name, bool withFields) const;
    int getEventOutIndex(const SnNode* node, const char* name, TypeId type, bool withFields) const;
    GName getEventInName(short index) const;
    GName getEventOutName(short index) const;
    // The kind of a declaration word; reports an unknown word.
    static bool mapFieldType(SnParser* parser, const GName& fieldName, const GName& kindWord,
                             SnFieldType& kind);

    // Reading in the classic encoding.
    // A node body up to its closing brace (not consumed); strict refuses unknown field names.
    bool read(SnTextParser* parser, SnNode* node, bool strict);
    // One field of the body by name; found tells whether the name belongs to the node.
    bool read(SnTextParser* parser, SnNode* node, const GName& name, bool& found);
    // One interface declaration (kind, type, name, and a value where asked) appended to this
    // table; with discard it is read and dropped.
    bool readInterfaceElement(SnTextParser* parser, bool discard, SnNode* node, bool withValue);
    // "[" declarations "]" of a PROTO or EXTERNPROTO.
    bool readProtoInterface(SnTextParser* parser, SnNode* proto, bool external);
    // The body of a Script or shader node: field values and declarations mixed.
    bool readScriptInterface(SnTextParser* parser, SnNode* node);
    // Whether a new interface declaration of that name would clash with what node has: a field
    // of the name, or an eventIn or eventOut it names ("url_changed" beside "url"). Both
    // encodings refuse such a declaration, linked to a PROTO's interface by IS or not.
    bool declaresName(SnNode* node, const char* name) const;

    // Copying for prototype instances: whether a node below must be copied per instance.
    bool computeCopyOnInstance(SnNode* node, SnCopyContext& ctx) const;
    bool computeDefaultsCopyOnInstance(SnCopyContext& ctx) const;

    // Binary coding: a class with such data sets its counts and node code and sizes the maps;
    // entries already declared are entered in them.
    void setBifsCounts(int defCount, int inCount, int outCount, int dynCount, int nodeCode);
    int getIndexOf(int map, int id) const;  // field index of a DEF/IN/OUT/DYN id, -1 for none

    BifsBounds bounds;
    int nodeCode = -1;  // answered by SnNode::GetNodeCode

    // Bits of classFlags.
    enum ClassFlags : uint32_t {
        wantsTimeSteps = 0x1,  // the player gives the class's nodes the time on every tick
    };
    uint32_t classFlags = 0;

private:
    void mapIds(const SnFieldEntry& entry, int index);
    void append(SnFieldEntry* entry);  // every entry enters here, named
    int findEventIn(const char* name, bool withFields, const TypeInfo* exactType) const;
    int findEventOut(const char* name, bool withFields, const TypeInfo* exactType) const;

    std::vector<std::unique_ptr<SnFieldEntry>> entries;
    std::vector<std::unique_ptr<SnEnumEntry>> enumerations;
    std::vector<int16_t> indexMaps[4];  // DEF, IN, OUT, DYN id to field index
    bool volumeNames = false;
    bool repeatedNames = false;
    bool statementNames = false;  // an entry is named as a statement's word (ROUTE, PROTO ...)
};
