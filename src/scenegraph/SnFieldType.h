#pragma once
// The two enumerations every field shares: how a field-table entry takes part in events, and the
// code of a field's value type.

// How a field-table entry takes part in events.
enum SnFieldType {
    SnFieldKindField = 0,          // "field" / "initializeOnly": set at creation only
    SnFieldKindExposedField = 1,   // "exposedField" / "inputOutput"
    SnFieldKindEventIn = 2,        // "eventIn" / "inputOnly"
    SnFieldKindEventOut = 3,       // "eventOut" / "outputOnly"
    SnFieldKindEventInHandler = 4  // "eventIn" handled by a member function; no storage in the node
};

// The words of the kinds, indexed by SnFieldType; the sixth entry is empty.
extern const char* const SnFieldTypeNames[6];
extern const char* const SnFieldTypeNamesX3D[6];

// The value type code that each concrete field class answers from getFieldType.
enum SnFieldClass {
    SnNoFieldClass = 0,
    SnSFBoolClass = 1,
    SnSFImageClass = 2,
    SnSFTimeClass = 3,
    SnSFColorClass = 4,
    SnMFColorClass = 5,
    SnSFFloatClass = 6,
    SnMFFloatClass = 7,
    SnSFInt32Class = 8,
    SnMFInt32Class = 9,
    SnSFNodeClass = 10,
    SnMFNodeClass = 11,
    SnSFRotationClass = 12,
    SnMFRotationClass = 13,
    SnSFStringClass = 14,
    SnMFStringClass = 15,
    SnSFVec2fClass = 16,
    SnMFVec2fClass = 17,
    SnSFVec3fClass = 18,
    SnMFVec3fClass = 19,
    SnSFEnumClass = 20,
    SnSFBitMaskClass = 21,
    SnSFMatrixClass = 22,
    SnSFLongClass = 23,
    SnMFLongClass = 24,
    SnMFTimeClass = 25,
    SnSFVec4fClass = 29,
    SnMFVec4fClass = 30,
    SnMFBoolClass = 31,
    SnSFDoubleClass = 33,
    SnMFDoubleClass = 34,
    SnSFVec2dClass = 35,
    SnMFVec2dClass = 36,
    SnSFVec3dClass = 37,
    SnMFVec3dClass = 38,
    SnSFColorRGBAClass = 39,
    SnMFColorRGBAClass = 40,
    SnScriptDateClass = 41,
    SnScriptArrayClass = 42,
    SnSFPathClass = 43,
    SnSFBlobClass = 44,
    SnSFVec4dClass = 45
};
