#pragma once
// EdgeInfo: one undirected edge of a shell with the faces that use it, for
// silhouettes.

#include <cstdint>

struct EdgeInfo {
    int32_t vertexA;  // vertexA < vertexB
    int32_t vertexB;
    int32_t faceA;  // the first face using the edge
    int32_t faceB;  // the second one; -1 for a border edge
};
