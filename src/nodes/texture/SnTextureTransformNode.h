#pragma once
// SnTextureTransformNode: the base of the nodes that move, rotate and scale texture coordinates.
// Each turns its fields into one matrix (row-vector convention) and, visited by a traversal,
// combines it into the traversal's texture matrix. Loading the matrix into the render state's
// texture units is added with the render state's texture-matrix identifiers.

#include "base/math/Matrix.h"
#include "render/GNodeRoles.h"
#include "scenegraph/SnNodeMetadata.h"

class GglRenderTraversal;
class SnFieldRegistration;

class SnTextureTransformNode : public SnAttribute, public GTextureTransformRole {
    SN_NODE_DECLARE_ABSTRACT(SnTextureTransformNode);

public:
    SnTextureTransformNode();

    // The node's current matrix; null for a node that holds one transform per texture unit.
    virtual Matrix* GetTransform() = 0;
    // Loads the node's matrix as the render state's texture matrix; answers 1 (0 without one).
    int Apply(GglRenderTraversal& t) override;
    // The same on top of base, the matrix a texture brought for itself.
    virtual int Apply(GglRenderTraversal& t, const Matrix& base);

protected:
    // "metadata" as the class declares it: X3D-only or not.
    void registerMetadata(SnFieldRegistration& registration, bool x3dOnly);
};

// The transforms with one matrix: visited by a traversal, the matrix is combined into the
// traversal's texture matrix.
class SnSingleTextureTransform : public SnTextureTransformNode {
public:
    using SnTextureTransformNode::Do;
    int Do(GTraversal& t) override;  // 0 when the traversal keeps no texture matrix
};
