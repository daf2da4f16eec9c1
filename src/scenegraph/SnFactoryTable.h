#pragma once
// SnFactoryTable: the lookup shared by the field and node factories: interned type names to the
// type record of the class that a name creates, and an optional by-code table.
//
// Entries are filled from groups of names selected by a word of feature bits. A class is found
// through its type record by class name ("Sn" + type name unless the entry names another), so a
// class registers itself simply by being built into the program; a name whose class is not
// built yet is left out and creates nothing.

#include <cstdint>
#include <memory>

#include "base/SnDict.h"
#include "base/TypeInfo.h"

class GName;

// One name of a table: the type name and, when it differs from "Sn" + type name, the class.
struct SnFactoryName {
    const char* typeName;
    const char* className;  // null: "Sn" + typeName
};

// A group of names entered when the feature word selects it.
struct SnFactoryGroup {
    enum When { always, anyBitSet, bitsClear };
    When when;
    uint32_t mask;
    const SnFactoryName* names;
    int count;

    bool selected(uint32_t features) const;
};

class SnFactoryTable {
public:
    // n > 0 makes a by-code table of n empty entries.
    explicit SnFactoryTable(int n);

    // Enters every name of the selected groups, in order, whose class is built and derives from
    // base. A name entered again takes the later class.
    void enterGroups(uint32_t features, const SnFactoryGroup* groups, int count,
                     const TypeInfo& base);

    // The record registered under the name, or null.
    const TypeInfo* find(const GName& typeName) const;
    // The record of entry code, or null when code is out of range or the entry empty.
    const TypeInfo* atCode(int code) const;
    int getCodeCount() const { return codeCount; }

    SnFactoryTable(const SnFactoryTable&) = delete;
    SnFactoryTable& operator=(const SnFactoryTable&) = delete;

private:
    std::unique_ptr<const TypeInfo*[]> codes;
    int32_t codeCount;
    SnDict names {251};
};
