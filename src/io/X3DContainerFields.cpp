/*
 * Finds a node type name by case-sensitive search of a fixed table and returns a string literal,
 * which stays valid and must not be freed.
 */
#include "io/X3DContainerFields.h"

#include <cstring>

const char* X3DUsualContainerField(const char* nodeType)
{
    static const char* const usual[][2] = {
        {"Appearance", "appearance"},      {"Coordinate", "coord"},
        {"IndexedFaceSet", "geometry"},    {"Material", "material"},
        {"TextureCoordinate", "texCoord"}, {"ImageTexture", "texture"},
    };
    // A null name must stop here, since strcmp needs two valid strings.
    if (!nodeType)
        return nullptr;
    for (const auto& pair : usual)
        if (std::strcmp(nodeType, pair[0]) == 0)
            return pair[1];
    return nullptr;
}
