#pragma once
// BuildIndexedShell: fills the tuples and face list of an indexed shell whose positions are
// already set, from a coordIndex list and optional colour, normal and texture-coordinate index
// lists. Identical corner tuples are merged. The caller decides the bindings and supplies
// attributes that cover the indices; it sets attributes and flags itself afterwards. Answers 0.

#include <cstdint>

#include "base/Array.h"

class GReporter;
class GShellI;

int BuildIndexedShell(GShellI* shell, bool faceNormals, bool faceColours, bool useColorIndex,
                      bool useNormalIndex, bool ccw, bool creaseNormals, float creaseAngle,
                      const Array<int32_t>& coordIndex, const Array<int32_t>& colorIndex,
                      const Array<int32_t>& normalIndex, const Array<int32_t>& texCoordIndex,
                      GReporter* reporter);
