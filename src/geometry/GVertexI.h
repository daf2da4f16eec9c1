#pragma once
// GVertexI: the indices of one corner tuple of an indexed shell (position,
// normal, colour, unit-0 texture coordinate). A plain shell answers the
// vertex index itself for each array long enough to hold it.

#include <cstdint>

struct GVertexI {
    int32_t vertex = 0;
    int32_t normal = 0;
    int32_t color = 0;
    int32_t texCoord = 0;
};
