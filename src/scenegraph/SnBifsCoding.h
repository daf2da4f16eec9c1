#pragma once
// SnBifsCoding: the MPEG-4 binary (BIFS) coding data of the node classes that the MPEG-4 node
// coding tables define: each class's node code and, per field, its DEF, IN, OUT and DYN numbers,
// quantisation and animation categories, node data type and value bounds.
//
// The data live in one table keyed by the class's type record name. A class's field table takes
// them when its first instance has declared the fields (SnFieldRegistration), so node classes
// carry no coding numbers of their own, and the MPEG-4 writer finds them through the field table.

#include <cstdint>
#include <vector>

class SnFieldData;

struct SnBifsField {
    const char* name;
    int16_t defId, inId, outId, dynId;  // -1: not among those fields
    int8_t quantisation;                // category; 0 for none
    int8_t animation;                   // category; -1 for none (not animatable)
    int16_t nodeType;                   // node data type of a node field; -1 for none
    float minimum, maximum;
};

struct SnBifsClass {
    const char* typeName;  // the class's type record, e.g. "SnRectangle"
    int nodeCode;          // -1 for coded fields of a class without a node code
    std::vector<SnBifsField> fields;
    // The fields' numbers follow from their access kinds, in the order listed (as the coding
    // tables number them): a field takes the next DEF number, an exposedField the next DEF, IN
    // and OUT numbers, an eventIn the next IN, an eventOut the next OUT, and an animatable field
    // the next DYN number. The rows' own numbers are then not used.
    bool numberedByKind = false;
    // DEF, IN, OUT and DYN counts the class sets beyond its fields' numbers; 0 for none.
    int16_t presetCounts[4] = {0, 0, 0, 0};
};

// Every class with coding data.
const std::vector<SnBifsClass>& BifsClasses();

// The data of a class; null for a class outside the MPEG-4 node set.
const SnBifsClass* FindBifsClass(const char* typeName);

// Enters the class's coding data into its freshly declared table: each listed field's entry, the
// DEF, IN, OUT and DYN counts, the node code and the index widths. Fields the data do not list
// keep no coding data. False (and nothing changed) for a class without data.
bool ApplyBifsCoding(SnFieldData& table, const char* typeName);
