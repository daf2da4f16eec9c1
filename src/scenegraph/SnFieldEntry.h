#pragma once
// SnFieldEntry: one declaration of a node class's field table.

#include <cstdint>

#include "base/GName.h"
#include "base/TypeInfo.h"
#include "scenegraph/SnFieldHandler.h"
#include "scenegraph/SnFieldType.h"

class SnField;

class SnFieldEntry {
public:
    enum Flags { x3dOnly = 2 };  // added by X3D; left out when VRML97 is written

    SnFieldEntry();
    ~SnFieldEntry();  // deletes the default
    SnFieldEntry(const SnFieldEntry&) = delete;
    SnFieldEntry& operator=(const SnFieldEntry&) = delete;

    // The kind word, from the X3D or the VRML97 table.
    const char* getFieldType(bool x3d) const;
    // The type record's name without its "Sn" prefix, e.g. "SFVec3f".
    const char* getType() const;
    // A new field of the entry's type holding the default when there is one.
    SnField* createInstance() const;
    // Whether the field is of the entry's type or derives from it.
    bool matchFieldType(const SnField* field) const;
    bool hasStorage() const { return offset != 0; }

    GName name;
    int offset = 0;  // of the field inside the node; 0: no storage
    const TypeInfo* type = nullptr;
    SnFieldType kind = SnFieldKindField;
    SnFieldClass valueClass = SnNoFieldClass;
    SnField* defaultValue = nullptr;  // owned
    int flags = 0;
    SnFieldHandler handler = nullptr;
    // Numbers among the MPEG-4 binary DEF, IN, OUT and DYN fields of the class; -1 for none.
    int16_t defId = -1, inId = -1, outId = -1, dynId = -1;
    // Binary coding data; a third byte that is not negative makes the field animatable.
    int16_t bifsCoding = -1;
    int8_t bifsByte1 = 0, bifsByte2 = 0, bifsByte3 = -1;
    float minimum, maximum;
};
