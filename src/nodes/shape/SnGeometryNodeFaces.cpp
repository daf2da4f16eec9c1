// SnGeometryNode in its face-tree role: what the transparent pass sorts of a geometry node.

#include "geometry/GShell.h"
#include "nodes/shape/SnGeometryNode.h"
#include "render/GTransparentElement.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnKindOf.h"

bool SnGeometryNode::JoinsFaceTrees() const
{
    return !SnIsKindOf(this, "SnParticles");
}

// False without a shell; otherwise the answer follows the shell's generated-coordinates flag
// alone.
bool SnGeometryNode::RewrittenWhileDrawn() const
{
    return shell && (shell->flags & GShell::GeneratedTexCoordsFlag);
}

// Lays positions, and normals when usable, interleaved in one float array. Two-sided faces get a
// second copy of the vertices with negated normals, so the back of vertex i is vertex i + n. Four
// vertices with normals, two-sided, give 8 vertices of 24 bytes. record.data must arrive empty,
// because the vertex pointer starts at its beginning.
void SnGeometryNode::MakeFaces(GglRenderState* rs, bool twoSided, GFaceRecord& record,
                               std::vector<uint32_t>& triangles)
{
    if (!shell)
        return;
    const int n = shell->GetVertexCnt();
    const PointArray* normals = shell->GetVN();
    // A normal array shorter than the positions is ignored, as the loop below reads one normal per
    // vertex.
    const bool withNormals = normals && normals->getLength() >= n;
    const int copies = twoSided ? 2 : 1;
    const int floats = withNormals ? 6 : 3;
    record.data.reserve(std::size_t(n) * copies * floats);
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < n; ++i) {
            const Point3<float>& p = shell->v[i];
            record.data.insert(record.data.end(), {p.x, p.y, p.z});
            if (withNormals) {
                const float sign = c ? -1.0f : 1.0f;
                const Point3<float>& q = (*normals)[i];
                record.data.insert(record.data.end(), {sign * q.x, sign * q.y, sign * q.z});
            }
        }
    // Taken only once the array is full: growing record.data afterwards could move it and leave
    // this pointer dangling.
    record.vertices.data = record.data.data();
    record.vertices.stride = int32_t(floats * sizeof(float));
    record.vertices.flags =
        GVertexArray::POSITION | (withNormals ? uint32_t(GVertexArray::NORMAL) : 0u);
    record.vertices.vertexCount = n * copies;
    record.shellVertexCount = uint32_t(n);
    record.twoSided = twoSided;

    // The indices come from the shell, so they name the first copy only; without a list, triangles
    // stays as passed.
    if (const GIndexList* list = shell->CreateIndexList(rs, D3DPT_TRIANGLELIST, false))
        triangles = list->ToVector();
}
