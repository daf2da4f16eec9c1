#pragma once
// The usual containers of X3D XML: the field a node of one of six types goes into when its
// element names no containerField. The writer leaves these implicit; the reader falls back on
// them where the parent does not take the node as a child by its type.

// "appearance" for Appearance, "coord" for Coordinate, "geometry" for IndexedFaceSet, "material"
// for Material, "texCoord" for TextureCoordinate, "texture" for ImageTexture; null otherwise.
const char* X3DUsualContainerField(const char* nodeType);
