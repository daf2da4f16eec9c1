#pragma once
// The name tables of the field and node factories, in the order their groups are entered.
//
// Field factory: the VRML97 types (any bit of 0x22), the X3D additions (0x18), the X3D alias
// names (0x10), the browser's extra types (0x08).
// Node factory: the base group (always), the browser's own extension nodes (0x08), the X3D
// additions (0x18), the NURBS nodes (0x0C), then the four nodes whose meaning changed in X3D:
// under their own names when bit 0x40 is set, else under the names with the suffix "X3D".

#include "scenegraph/SnFactoryTable.h"

namespace SnFactoryNames {

extern const SnFactoryGroup fieldGroups[];
extern const int fieldGroupCount;

extern const SnFactoryGroup nodeGroups[];
extern const int nodeGroupCount;

// The X3D type name of a class of the four nodes whose meaning changed ("Switch" for
// SnSwitchX3D), or null for every other class.
const char* x3dTypeName(const char* className);
// The class the X3D node set makes of one of those four type names ("SnSwitchX3D" for
// "Switch"), or null for every other name.
const char* x3dClassName(const char* typeName);

}  // namespace SnFactoryNames
