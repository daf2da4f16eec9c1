#pragma once
// Shells back into scene nodes: IndexedFaceSet nodes with their own Coordinate, Color and
// TextureCoordinate nodes made from a plain or an indexed shell, and the split of an indexed
// shell by face colour into Shapes with one Material per colour. Every node made is new; the
// shells stay the caller's (a grid mesh without a face list gets one).

#include "base/math/Matrix.h"
#include "base/math/PointArray.h"

class GShell;
class GShellI;
class SnColor;
class SnCoordinate;
class SnIndexedFaceSet;
class SnMaterial;
class SnMFNode;
class SnNode;
class SnTextureCoordinate;

// A face set from a plain shell: coordinates (placed by coordMatrix when given), RGB vertex or
// face colours, unit-0 texture coordinates (placed by texMatrix), coordIndex with every run,
// holes included, reversed when asked. A shell with smooth normals gives creaseAngle 3.16.
SnIndexedFaceSet* CreateIndexedFaceSet(GShell* shell, bool reverse, const Matrix* coordMatrix,
                                       const Matrix* texMatrix, bool solid);
// The same from an indexed shell, with colorIndex, texCoordIndex and normalIndex written where a
// tuple's index differs from its coordinate index. geometryOnly leaves colours and normal
// indices out.
SnIndexedFaceSet* CreateIndexedFaceSet(GShellI* shell, bool reverse, const Matrix* coordMatrix,
                                       const Matrix* texMatrix, bool solid, bool geometryOnly);

SnCoordinate* CreateCoordinate(const PointArray& points, const Matrix* matrix);
SnColor* CreateColor(const PointArray& colours);
// The x and y of the points, placed by the matrix when given.
SnTextureCoordinate* CreateTextureCoordinate(const PointArray& points, const Matrix* matrix);
// A material with the fields of source that are set (none or the not-applied mark: defaults).
SnMaterial* NewMaterial(SnMaterial* source);

// Adds one Shape per face colour to shapes, the faces of one colour in one face set under a
// Material of that colour (diffuse, or emissive when asked) with the given texture and texture
// transform. Shapes come in the reverse order of their colours' first faces; faces beyond the
// shell's colours form one more Shape with the material as given. Answers whether shapes holds
// any node afterwards.
bool ExpandFaceColors(GShellI* shell, SnMaterial* material, SnNode* texture,
                      SnNode* textureTransform, bool solid, bool reverse, bool emissive,
                      SnMFNode& shapes);
