#pragma once
// The flag word of the field-table entries of this folder's nodes: fields that VRML97 defines
// carry the VRML97 mark, fields that only X3D defines the X3D-only mark (left out of VRML97 and
// MPEG-4 text output).

#include "scenegraph/SnFieldEntry.h"

enum ShapeFieldFlags : int {
    kVrml97Field = 4,
    kX3dOnlyField = SnFieldEntry::x3dOnly,
};
