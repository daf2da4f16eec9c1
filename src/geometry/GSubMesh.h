#pragma once
// GSubMesh: one piece of a shell cut into parts of at most
// GShell::maxSubMeshVertices vertices, in a chain that lists the pieces
// last first.

#include "base/Array.h"
#include "base/Ref.h"

#include <cstdint>
#include <memory>

class GShell;

class GSubMesh {
public:
    GSubMesh() = default;
    ~GSubMesh();
    GSubMesh(GSubMesh const&) = delete;
    GSubMesh& operator=(GSubMesh const&) = delete;

    // The source vertex of piece vertex i.
    int SourceVertex(int i) const { return vertexMap.getLength() ? vertexMap[i] : i; }

    Ref<GShell> shell;  // the piece
    // Per piece vertex, its source vertex; empty where piece vertex i is source vertex i, as in
    // a shell that fits one piece.
    IntArray vertexMap;
    int32_t firstFace = -1;  // source faces the piece covers; -1 when none
    int32_t lastFace = -1;
    int32_t vertexLimit = 0;  // the vertex bound the shell was cut with
    std::unique_ptr<GSubMesh> next;
};
